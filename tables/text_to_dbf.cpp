// Text form to DBF: the field list makes the table, every data line one record.
#include <array>
#include <cstdint>
#include <cstdio>

#include "tables/conversion.h"
#include "tables/dbf_table.h"
#include "tables/output_folder.h"
#include "tables/stdio_file.h"
#include "tables/text_form.h"
#include "tables/text_lines.h"

namespace termlink {
namespace {

// Size of an open file, or SIZE_MAX when it cannot be told; the file is left at its start.
std::size_t FileBytes(std::FILE* file) {
    std::size_t bytes = SIZE_MAX;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        if (end >= 0) bytes = static_cast<std::size_t>(end);
    }
    std::rewind(file);
    return bytes;
}

// The status of a line read as the result that ends the conversion.
ResultCode ReadFailure(TextLineReader::Status status) {
    return status == TextLineReader::Status::ReadError ? FileOpenError : FileFormatError;
}

// Reads the field list up to its closing blank line into fields and *count.
ResultCode ReadFieldList(TextLineReader& reader, std::array<DbfFieldDescriptor, kDbfMaxFields>& fields,
                         int* count) {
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
    for (;;) {
        std::string_view line;
        const TextLineReader::Status status = reader.Next(&line);
        if (status == TextLineReader::Status::End) return Ok;
        // A line too long for the line buffer is refused whole, never split into two records.
        if (status != TextLineReader::Status::Line) return ReadFailure(status);
        if (DbfAppendBlankRecord(table) != DbfOk) return FileOpenError;
        if (!StoreDelimitedLine(line, delimiter, table)) return FileFormatError;
    }
}

}  // namespace

ResultCode TextToDbf(const char* textPath, const char* dbfPath, char delimiter) {
    if (!UsablePath(textPath) || !UsablePath(dbfPath)) return FileOpenError;
    // Binary: the reader itself treats CR LF and Ctrl-Z as the Windows text mode does.
    StdioFile text(std::fopen(textPath, "rb"));
    if (!text) return FileOpenError;
    MakeFolderOfFile(dbfPath);

    TextLineReader reader(text.get(), FileBytes(text.get()));
    std::array<DbfFieldDescriptor, kDbfMaxFields> fields{};
    int fieldCount = 0;
    if (const ResultCode listed = ReadFieldList(reader, fields, &fieldCount); listed != Ok) {
        return listed;
    }

    DbfTable table;
    if (DbfCreate(dbfPath, table) != DbfOk) return FileOpenError;
    ResultCode result = DbfWriteFields(fields.data(), fieldCount, table) == DbfOk
                            ? StoreRecords(reader, delimiter, table)
                            : FileOpenError;
    // The records collected last reach the file here; a table cut short is still complete.
    if (DbfClose(table) != DbfOk && result == Ok) result = FileOpenError;
    return result;
}

}  // namespace termlink
