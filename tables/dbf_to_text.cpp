// DBF to text form: the field list, a blank line, one delimited line per record.
#include <cstdint>

#include "base/pc_file.h"
#include "base/pc_path.h"
#include "tables/conversion.h"
#include "tables/dbf_table.h"
#include "tables/text_form.h"
#include "tables/text_sink.h"

namespace termlink {
namespace {

// About the size of the text form: the records, room for longer numbers and delimiters.
std::size_t ExpectedTextBytes(const DbfTable& table) {
    const std::uint64_t perRecord = table.header.recordLength + 8u * table.fieldCount;
    const std::uint64_t bytes = std::uint64_t{table.storedRecords} * perRecord + 4096;
    return bytes < SIZE_MAX ? static_cast<std::size_t>(bytes) : SIZE_MAX;
}

ResultCode WriteTextForm(DbfTable& table, char delimiter, TextSink& sink) {
    char line[kFieldLineBytes];
    for (std::int16_t field = 0; field < table.fieldCount; ++field) {
        sink.Append(line, FormatFieldLine(table.fields[field], line));
    }
    sink.Append("\r\n", 2);

    const std::uint32_t recordCount = table.header.recordCount;
    for (std::uint32_t record = 0; record < recordCount; ++record) {
        // A header that counts more records than the file holds ends here, after the last
        // complete record.
        if (DbfSelectRecord(static_cast<std::int32_t>(record), table) != DbfOk) return FileOpenError;
        for (std::int16_t field = 0; field < table.fieldCount; ++field) {
            if (field > 0) sink.Append(delimiter);
            // The value is read straight into the output buffer.
            std::size_t length = 0;
            char* value = sink.Claim(kDbfFieldTextBytes);
            if (DbfReadField(field, value, table, &length) != DbfOk) return FileOpenError;
            sink.Commit(length);
        }
        sink.Append("\r\n", 2);
    }
    return Ok;
}

}  // namespace

ResultCode DbfToText(const char* dbfPath, const char* textPath, char delimiter) {
    if (!PcPathAcceptable(dbfPath) || !PcPathAcceptable(textPath)) return FileOpenError;
    MakeFolderOfFile(textPath);

    DbfTable table;
    const int opened = DbfOpen(dbfPath, table);
    if (opened == DbfBadLayout) return FileFormatError;
    if (opened != DbfOk) return FileOpenError;

    PcFile text(std::fopen(textPath, "wb"));
    if (!text) {
        DbfClose(table);
        return FileOpenError;
    }
    TextSink sink(text.get(), ExpectedTextBytes(table));
    ResultCode result = WriteTextForm(table, delimiter, sink);
    // Lines written so far stay in the file, also when a record could not be read; a text
    // that could not be written in full is no success.
    if (!sink.Flush() && result == Ok) result = FileOpenError;
    if (std::fclose(text.release()) != 0 && result == Ok) result = FileOpenError;
    DbfClose(table);
    return result;
}

}  // namespace termlink
