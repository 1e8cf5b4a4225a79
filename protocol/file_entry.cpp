// Conversion of terminal file entries and the two name-field rules of the file commands.
#include "protocol/file_entry.h"

#include <cstring>

#include "base/bounded_text.h"
#include "base/wire_bytes.h"

namespace termlink {
namespace {

// Copies at most limit characters of name into field and zero-fills the rest of fieldLength.
void CopyNameIntoField(const char* name, std::size_t limit, std::uint32_t fieldLength,
                       std::uint8_t* field) {
    std::memset(field, 0, fieldLength);
    std::memcpy(field, name, FieldTextLength(name, limit));
}

}  // namespace

void FillFileInfoRecord(const TerminalFileEntry& entry, FileInfoRecord& record) {
    std::memset(&record, 0, sizeof record);
    record.size = ReadLittle32(entry.size);
    record.number = ReadLittle16(entry.number);
    std::memcpy(record.name, entry.name, FieldTextLength(entry.name, sizeof record.name - 1));
    std::memcpy(record.aux, entry.aux, sizeof record.aux);
    std::memcpy(record.dateTime, entry.dateTime, sizeof record.dateTime);
}

ResultCode ReduceTerminalName(const char* terminalName, char (&name)[kPathBufferBytes]) {
    std::memset(name, 0, sizeof name);
    return SplitPath(terminalName, name, nullptr, nullptr) ? Ok : InvalidParameter;
}

void BuildTerminatedNameField(const char* name, std::uint32_t fieldLength, std::uint8_t* field) {
    if (fieldLength == 0) return;
    CopyNameIntoField(name, fieldLength - 1, fieldLength, field);
}

void BuildFilledNameField(const char* name, std::uint32_t fieldLength, std::uint8_t* field) {
    CopyNameIntoField(name, fieldLength, fieldLength, field);
}

}  // namespace termlink
