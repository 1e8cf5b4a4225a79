#include "legacy/file_records.h"

#include <cstdint>
#include <cstring>

#include "base/bounded_text.h"
#include "base/wire_bytes.h"

namespace termlink::legacy {
namespace {

constexpr std::size_t kListNameChars = 19;

// The bytes of a field of a packed record, which the wire-byte writers fill in order.
std::uint8_t* BytesOf(void* field) { return static_cast<std::uint8_t*>(field); }

// The first 19 characters of the name and zeros up to 20 bytes.
void CopyListName(const FileInfoRecord& file, char (&name)[20]) {
    std::memset(name, 0, sizeof name);
    // The record's name ends at its first zero or at its 32nd byte, whichever comes first.
    const std::size_t length = FieldTextLength(file.name, sizeof file.name);
    std::memcpy(name, file.name, length < kListNameChars ? length : kListNameChars);
}

}  // namespace

void FillHcFileRecord(const FileInfoRecord& file, HcFileRecord& record) {
    std::memset(&record, 0, sizeof record);
    record.one = 1;
    const std::uint8_t* const clock = file.dateTime;
    const std::uint32_t date = (clock[0] + 20u) * 512u + clock[1] * 32u + clock[2];
    const std::uint32_t time = clock[3] * 2048u + clock[4] * 32u + clock[5] / 2u;
    std::memcpy(record.name, file.name, sizeof record.name);
    WriteLittle32(file.size, BytesOf(&record.size));
    // The FAT words keep their low 16 bits.
    WriteLittle16(static_cast<std::uint16_t>(date), BytesOf(&record.date));
    WriteLittle16(static_cast<std::uint16_t>(time), BytesOf(&record.time));
}

void FillLegacyListRecord(const FileInfoRecord& file, LegacyListRecord& record) {
    WriteBig32(file.size, BytesOf(&record.size));
    CopyListName(file, record.name);
}

void FillLegacyDeletedRecord(const FileInfoRecord& file, LegacyDeletedRecord& record) {
    WriteBig32(file.size, BytesOf(&record.size));
    WriteBig16(static_cast<std::uint16_t>(file.number), BytesOf(&record.number));  // low 16 bits
    CopyListName(file, record.name);
    record.day = file.dateTime[2];
    record.month = file.dateTime[1];
    record.year = file.dateTime[0];
    record.second = file.dateTime[5];
    record.minute = file.dateTime[4];
    record.hour = file.dateTime[3];
}

}  // namespace termlink::legacy
