#include "legacy/file_records.h"

#include <cstdint>
#include <cstring>

namespace termlink::legacy {
namespace {

constexpr std::size_t kListNameChars = 19;

// The record's name ends at its first zero or at its 32nd byte, whichever comes first.
std::size_t NameLength(const FileInfoRecord& file) {
    std::size_t length = 0;
    while (length < sizeof file.name && file.name[length] != '\0') ++length;
    return length;
}

void StoreBigEndian16(std::uint32_t value, void* destination) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value)};
    std::memcpy(destination, bytes, sizeof bytes);
}

void StoreLittleEndian16(std::uint32_t value, void* destination) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value),
                                   static_cast<std::uint8_t>(value >> 8)};
    std::memcpy(destination, bytes, sizeof bytes);
}

void StoreLittleEndian32(std::uint32_t value, void* destination) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value),
                                   static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16),
                                   static_cast<std::uint8_t>(value >> 24)};
    std::memcpy(destination, bytes, sizeof bytes);
}

// The first 19 characters of the name and zeros up to 20 bytes.
void CopyListName(const FileInfoRecord& file, char (&name)[20]) {
    std::memset(name, 0, sizeof name);
    const std::size_t length = NameLength(file);
    std::memcpy(name, file.name, length < kListNameChars ? length : kListNameChars);
}

}  // namespace

void StoreBigEndian32(std::uint32_t value, void* destination) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24),
                                   static_cast<std::uint8_t>(value >> 16),
                                   static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value)};
    std::memcpy(destination, bytes, sizeof bytes);
}

void FillHcFileRecord(const FileInfoRecord& file, HcFileRecord& record) {
    std::memset(&record, 0, sizeof record);
    record.one = 1;
    const std::uint8_t* const clock = file.dateTime;
    const std::uint32_t date = (clock[0] + 20u) * 512u + clock[1] * 32u + clock[2];
    const std::uint32_t time = clock[3] * 2048u + clock[4] * 32u + clock[5] / 2u;
    std::memcpy(record.name, file.name, sizeof record.name);
    StoreLittleEndian32(file.size, &record.size);
    StoreLittleEndian16(date, &record.date);
    StoreLittleEndian16(time, &record.time);
}

void FillLegacyListRecord(const FileInfoRecord& file, LegacyListRecord& record) {
    StoreBigEndian32(file.size, &record.size);
    CopyListName(file, record.name);
}

void FillLegacyDeletedRecord(const FileInfoRecord& file, LegacyDeletedRecord& record) {
    StoreBigEndian32(file.size, &record.size);
    StoreBigEndian16(file.number & 0xFFFFu, &record.number);
    CopyListName(file, record.name);
    record.day = file.dateTime[2];
    record.month = file.dateTime[1];
    record.year = file.dateTime[0];
    record.second = file.dateTime[5];
    record.minute = file.dateTime[4];
    record.hour = file.dateTime[3];
}

}  // namespace termlink::legacy
