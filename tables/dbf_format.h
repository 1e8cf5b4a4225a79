// The DBF file layout as the table layer reads and writes it: a 32-byte header, one 32-byte
// descriptor per field, the terminator 0x0D, fixed-length records, 0x1A after the last one.
// All numbers are little-endian; the structs below are the on-disk bytes on the little-endian
// hosts this library is built for.
#pragma once

#include <cstdint>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "The DBF structs are copied to and from disk as they lie in memory (little-endian)."
#endif

namespace termlink {

struct DbfHeader {
    std::uint8_t version;     // written as 3; 0x30 announces the 263-byte extension block
    std::uint8_t updateYear;  // year of creation modulo 100
    std::uint8_t updateMonth;
    std::uint8_t updateDay;
    std::uint32_t recordCount;
    std::uint16_t headerLength;  // position of record 0
    std::uint16_t recordLength;  // deletion flag + every field
    std::uint8_t reserved[20];
};
static_assert(sizeof(DbfHeader) == 32, "the header is 32 bytes on disk");

struct DbfFieldDescriptor {
    char fieldName[11];         // at most 10 characters, zero-padded
    char fieldType;             // 'C', 'N', 'D', 'I', ...; only 'I' is stored differently
    std::uint32_t fieldOffset;  // first byte within the record; recomputed on reading
    std::uint8_t fieldLength;
    std::uint8_t decimalCount;  // carried along, never computed with
    std::uint8_t reserved[14];
};
static_assert(sizeof(DbfFieldDescriptor) == 32, "a field descriptor is 32 bytes on disk");

constexpr int kDbfMaxFields = 256;
constexpr int kDbfLongestFieldName = 10;
constexpr std::uint8_t kDbfVersion = 3;
constexpr std::uint8_t kDbfVersionWithExtension = 0x30;
constexpr std::uint32_t kDbfExtensionBytes = 263;
constexpr std::uint8_t kDbfHeaderTerminator = 0x0D;
constexpr std::uint8_t kDbfEndMarker = 0x1A;
constexpr char kDbfBlank = ' ';
constexpr char kDbfIntegerType = 'I';
constexpr std::uint8_t kDbfIntegerLength = 4;
// A file shorter than this holds no table.
constexpr long kDbfShortestFile = 64;
// Positions are 32-bit signed throughout (the platform's stdio positions): no table grows
// past this size.
constexpr std::int64_t kDbfLargestFile = 0x7FFFFFFF;

// Results of the table operations; internal, mapped onto ResultCode by the conversions.
enum class [[nodiscard]] DbfResult : int{
    Ok = 0,
    FileTooShort = -1,  // shorter than 64 bytes
    FileFailed = -2,    // cannot be opened or created; a positioning, read or write failed
    NoSuchRecord = -3,
    NoSuchField = -4,
    BadLayout = -5,  // header or descriptors that describe no table this layer can hold
};

}  // namespace termlink
