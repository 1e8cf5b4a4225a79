#include "file_format.h"

#include <cstring>

#include "date_time.h"
#include "text_encoding.h"

namespace termlink::cli {

std::string RecordName(const FileInfoRecord& record, std::FILE* stream) {
    // The terminal's bytes need not be terminated: never read past the field.
    std::string name(record.name, strnlen(record.name, sizeof record.name));
    return GbkForDisplay(name, stream);
}

void PrintFileTable(const FileInfoRecord* records, std::size_t count, bool deleted, std::FILE* stream) {
    if (count == 0) {
        std::fprintf(stream, deleted ? "No deleted files.\n" : "No files.\n");
        return;
    }
    std::fprintf(stream, "%6s %10s  %-19s  %s\n", "NUMBER", "SIZE", "DATE", "NAME");
    unsigned long long total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const FileInfoRecord& record = records[i];
        std::fprintf(stream, "%6u %10lu  %-19s  %s\n", static_cast<unsigned>(record.number),
                     static_cast<unsigned long>(record.size), FormatDateTime(record.dateTime).c_str(),
                     RecordName(record, stream).c_str());
        total += record.size;
    }
    std::fprintf(stream, "%u %s, %llu bytes\n", static_cast<unsigned>(count),
                 count == 1 ? (deleted ? "deleted file" : "file") : (deleted ? "deleted files" : "files"), total);
}

void PrintFileDetails(const FileInfoRecord& record, std::FILE* stream) {
    std::fprintf(stream, "name:    %s\n", RecordName(record, stream).c_str());
    std::fprintf(stream, "number:  %u\n", static_cast<unsigned>(record.number));
    std::fprintf(stream, "size:    %lu bytes\n", static_cast<unsigned long>(record.size));
    std::fprintf(stream, "date:    %s\n", FormatDateTime(record.dateTime).c_str());
    std::fprintf(stream, "aux:     %s\n", HexBytes(record.aux, sizeof record.aux).c_str());
}

std::string HexBytes(const std::uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            text.push_back(' ');
        }
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

}  // namespace termlink::cli
