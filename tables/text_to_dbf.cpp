// Text form to DBF: the field list makes the table, every data line one record.
#include <array>
#include <cstdint>
#include <cstdio>

#include "base/pc_file.h"
#include "base/pc_path.h"
#include "tables/conversion.h"
#include "tables/dbf_table.h"
#include "tables/record_line.h"
#include "tables/text_form.h"
#include "tables/text_lines.h"

namespace termlink {
namespace {

// The status of a line read as the result that ends the conversion.
ResultCode ReadFailure(TextLineReader::Status status) {
    return status == TextLineReader::Status::ReadError ? FileOpenError : FileFormatError;
}

// Reads the field list up to its closing blank line into fields and *count.
ResultCode ReadFieldList(TextLineReader& reader,
                         std::array<DbfFieldDescriptor, kDbfMaxFields>& fields, int* count) {
    *count = 0;
    for (;;) {
        std::string_view line;
        const TextLineReader::Status status = reader.Next(&line);
        // A text that ends inside its field list is incomplete: no table is made of it.
        if (status == TextLineReader::Status::End) return FileFormatError;
        if (status != TextLineReader::Status::Line) return ReadFailure(status);
        if (IsFieldListEnd(line)) return Ok;
        if (*count == kDbfMaxFields) return FileFormatError;
        if (!ParseFieldLine(line, fields[*count])) return FileFormatError;
        ++*count;
    }
}

ResultCode StoreRecords(TextLineReader& reader, char delimiter, DbfTable& table) {
    const RecordLayout layout = LayoutOf(table);
    for (;;) {
        std::string_view line;
        const TextLineReader::Status status = reader.Next(&line);
        if (status == TextLineReader::Status::End) return Ok;
        // A line too long for the line buffer is refused whole, never split into two records.
        if (status != TextLineReader::Status::Line) return ReadFailure(status);
        if (table.AppendBlankRecord() != DbfResult::Ok) return FileOpenError;
        // The new record is collected in memory: its fields are stored there in place.
        char* record = table.PendingRecordBytes();
        const bool stored = record != nullptr ? StoreRecordLine(layout, line, delimiter, record)
                                              : StoreDelimitedLine(line, delimiter, table);
        if (!stored) return FileFormatError;
    }
}

}  // namespace

ResultCode TextToDbf(const char* textPath, const char* dbfPath, char delimiter) {
    if (!PcPathAcceptable(textPath) || !PcPathAcceptable(dbfPath)) return FileOpenError;
    // Binary: the reader itself treats CR LF and Ctrl-Z as the Windows text mode does.
    PcFile text(std::fopen(textPath, "rb"));
    if (!text) return FileOpenError;
    // The reader's own buffer is the only one: its large reads go straight into it.
    std::setvbuf(text.get(), nullptr, _IONBF, 0);
    MakeFolderOfFile(dbfPath);

    // The file's size keeps the reader's buffer of a small text small.
    std::uint32_t textBytes = 0;
    TextLineReader reader(text.get(), PcFileLength(text.get(), &textBytes) ? textBytes : SIZE_MAX);
    std::array<DbfFieldDescriptor, kDbfMaxFields> fields{};
    int fieldCount = 0;
    if (const ResultCode listed = ReadFieldList(reader, fields, &fieldCount); listed != Ok) {
        return listed;
    }

    DbfTable table;
    if (table.Create(dbfPath) != DbfResult::Ok) return FileOpenError;
    ResultCode result = table.WriteFields(fields.data(), fieldCount) == DbfResult::Ok
                            ? StoreRecords(reader, delimiter, table)
                            : FileOpenError;
    // The records collected last reach the file here; a table cut short is still complete.
    if (table.Close() != DbfResult::Ok && result == Ok) result = FileOpenError;
    return result;
}

}  // namespace termlink
