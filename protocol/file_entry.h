// The terminal's description of one file (TerminalFileEntry, 64 bytes on the wire), its
// conversion into the caller's FileInfoRecord, and the name fields of the file commands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/pc_path.h"
#include "termlink.h"

namespace termlink {

constexpr std::uint32_t kTerminalFileEntryBytes = 64;

// Wire layout of one entry; numbers little-endian, kept as bytes and read with
// base/wire_bytes.h, so that neither alignment nor the host's byte order matters.
#pragma pack(push, 1)
struct TerminalFileEntry {
    std::uint8_t unused0[6];
    char name[36];           // zero-terminated unless the terminal misbehaves
    std::uint8_t number[2];  // 16-bit file number
    std::uint8_t unused1[4];
    std::uint8_t size[4];      // file size, 32-bit
    std::uint8_t aux[6];       // passed on unchanged
    std::uint8_t dateTime[6];  // year - 2000, month, day, hour, minute, second
};
#pragma pack(pop)
static_assert(sizeof(TerminalFileEntry) == kTerminalFileEntryBytes, "entry is 64 bytes");

// Zeroes the whole record, then copies size, number, name, aux and date from the entry.
// A name of more than 31 characters (or one without a zero in its 36 bytes) is cut to 31
// characters, so the record's name is always zero-terminated.
void FillFileInfoRecord(const TerminalFileEntry& entry, FileInfoRecord& record);

// The name the terminal knows a file by (SplitPath's name output: last component, A to Z
// lowered) into name, zero-filled after the name. InvalidParameter when terminalName is
// absent or longer than 259 characters (a longer path would be cut, naming another file).
ResultCode ReduceTerminalName(const char* terminalName, char (&name)[kPathBufferBytes]);

// The name field of the download header: the name cut to fieldLength - 1 characters, then
// zeros up to fieldLength, so its last byte is always 0. field holds fieldLength bytes;
// fieldLength must be at least 1.
void BuildTerminatedNameField(const char* name, std::uint32_t fieldLength, std::uint8_t* field);

// The name field of upload, file information and delete: the name's first fieldLength
// characters, then zeros up to fieldLength; a name of fieldLength characters or more fills
// the field without a zero. field holds fieldLength bytes.
void BuildFilledNameField(const char* name, std::uint32_t fieldLength, std::uint8_t* field);

}  // namespace termlink
