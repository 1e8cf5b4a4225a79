// Files for the table tests: DBF images built byte by byte; whole files are read and written
// as byte strings with testing/peer/test_files.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

namespace termlink::testing {

namespace fs = std::filesystem;

using termlink::testing::NothingAt;
using termlink::testing::ReadWholeFileAsString;
using termlink::testing::TemporaryFolder;
using termlink::testing::WriteWholeFileFromString;

inline void PutLittle(std::string& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::uint32_t GetLittle(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
    }
    return value;
}

struct FieldLayout {
    std::string name;
    char type;
    int length;
    int decimals;
};

// A DBF file as another program writes it: header (date 24-01-15), descriptors with zero
// offsets, terminator, records, end marker. Counts and lengths can be overridden to make
// damaged files.
struct DbfImage {
    std::uint8_t version = 3;
    std::vector<FieldLayout> fields;
    std::vector<std::string> records;  // each with its deletion flag
    std::int64_t recordCountOverride = -1;
    std::int64_t headerLengthOverride = -1;
    std::int64_t recordLengthOverride = -1;
    bool endMarker = true;

    int HeaderLength() const {
        return headerLengthOverride >= 0 ? static_cast<int>(headerLengthOverride)
                                         : 32 + 32 * static_cast<int>(fields.size()) + 1;
    }
    int RecordLength() const {
        if (recordLengthOverride >= 0) return static_cast<int>(recordLengthOverride);
        int length = 1;
        for (const FieldLayout& f : fields)
            length += f.length;
        return length;
    }

    std::string Bytes() const {
        std::string bytes(32, '\0');
        bytes[0] = static_cast<char>(version);
        bytes[1] = 24;
        bytes[2] = 1;
        bytes[3] = 15;
        PutLittle(bytes, 4,
                  recordCountOverride >= 0 ? static_cast<std::uint32_t>(recordCountOverride)
                                           : static_cast<std::uint32_t>(records.size()),
                  4);
        PutLittle(bytes, 8, static_cast<std::uint32_t>(HeaderLength()), 2);
        PutLittle(bytes, 10, static_cast<std::uint32_t>(RecordLength()), 2);
        for (const FieldLayout& f : fields) {
            std::string descriptor(32, '\0');
            descriptor.replace(0, std::min<std::size_t>(f.name.size(), 11), f.name.substr(0, 11));
            descriptor[11] = f.type;
            descriptor[16] = static_cast<char>(f.length);
            descriptor[17] = static_cast<char>(f.decimals);
            bytes += descriptor;
        }
        bytes += '\x0D';
        if (static_cast<int>(bytes.size()) < HeaderLength()) bytes.resize(HeaderLength(), '\0');
        bytes.resize(HeaderLength());
        for (const std::string& record : records)
            bytes += record;
        if (endMarker) bytes += '\x1A';
        return bytes;
    }
};

// Little-endian bytes of a 32-bit integer, as an 'I' field stores it.
inline std::string IntegerBytes(std::int32_t value) {
    std::string bytes(4, '\0');
    PutLittle(bytes, 0, static_cast<std::uint32_t>(value), 4);
    return bytes;
}

}  // namespace termlink::testing
