/*
 * Turns a terminal's file records into the text the tool prints, as a table with totals or as one
 * record's labelled lines. Both printers send names through RecordName, which bounds, escapes and
 * then converts the bytes for the target stream. Lines are written as they are built, and nothing
 * is kept between calls.
 */
#include "file_format.h"

#include <cstring>

#include "date_time.h"
#include "terminal_names.h"
#include "text_encoding.h"

namespace termlink::cli {

std::string RecordName(const FileInfoRecord& record, std::FILE* stream) {
    // The terminal's bytes need not be terminated: never read past the field.
    std::string name(record.name, strnlen(record.name, sizeof record.name));
    return GbkForDisplay(EscapeForDisplay(name), stream);
}

void PrintFileTable(const FileInfoRecord* records, std::size_t count, bool deleted,
                    std::FILE* stream) {
    if (count == 0) {
        Print(stream, "%s", deleted ? "No deleted files.\n" : "No files.\n");
        return;
    }
    // The widths 6, 10 and 19 must match the row format below. The name comes last because its
    // length varies.
    Print(stream, "%6s %10s  %-19s  %s\n", "NUMBER", "SIZE", "DATE", "NAME");
    // At least 64 bits wide, so two files of 3,000,000,000 bytes add up to 6,000,000,000 without
    // wrapping.
    unsigned long long total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const FileInfoRecord& record = records[i];
        Print(stream, "%6u %10lu  %-19s  %s\n", static_cast<unsigned>(record.number),
              static_cast<unsigned long>(record.size), FormatDateTime(record.dateTime).c_str(),
              RecordName(record, stream).c_str());
        total += record.size;
    }
    // One deleted record of 1 byte gives "1 deleted file, 1 byte".
    Print(stream, "%u %s, %llu %s\n", static_cast<unsigned>(count),
          count == 1 ? (deleted ? "deleted file" : "file") : (deleted ? "deleted files" : "files"),
          total, total == 1 ? "byte" : "bytes");
}

void PrintFileDetails(const FileInfoRecord& record, std::FILE* stream) {
    Print(stream, "name:    %s\n", RecordName(record, stream).c_str());
    Print(stream, "number:  %u\n", static_cast<unsigned>(record.number));
    Print(stream, "size:    %lu %s\n", static_cast<unsigned long>(record.size),
          record.size == 1 ? "byte" : "bytes");
    Print(stream, "date:    %s\n", FormatDateTime(record.dateTime).c_str());
    // The whole field is dumped, zero bytes included, whereas the name stops at its first zero.
    Print(stream, "aux:     %s\n", HexBytes(record.aux, sizeof record.aux).c_str());
}

std::string HexBytes(const std::uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        // The space goes before each byte except the first, so nothing trails and a count of 0
        // gives empty text.
        if (i > 0) {
            text.push_back(' ');
        }
        // High half first: 0x1f gives '1', then 'f'.
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

}  // namespace termlink::cli
