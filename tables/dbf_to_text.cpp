// DBF to text form: the field list, a blank line, one delimited line per record.
#include <cstdint>

#include "base/pc_file.h"
#include "base/pc_path.h"
#include "tables/conversion.h"
#include "tables/dbf_table.h"
#include "tables/record_line.h"
#include "tables/text_form.h"
#include "tables/text_sink.h"

namespace termlink {
namespace {

// About the size of the text form: the records, room for longer numbers and delimiters.
std::size_t ExpectedTextBytes(const DbfTable& table) {
    const std::uint64_t perRecord = table.Header().recordLength + 8u * table.FieldCount();
    const std::uint64_t bytes = std::uint64_t{table.StoredRecords()} * perRecord + 4096;
    return bytes < SIZE_MAX ? static_cast<std::size_t>(bytes) : SIZE_MAX;
}

ResultCode WriteTextForm(DbfTable& table, char delimiter, TextSink& sink) {
    const std::int16_t fieldCount = table.FieldCount();
    char line[kFieldLineBytes];
    for (std::int16_t field = 0; field < fieldCount; ++field) {
        sink.Append(line, FormatFieldLine(table.Field(field), line));
    }
    sink.Append("\r\n", 2);

    const RecordLayout layout = LayoutOf(table);
    const std::uint32_t recordCount = table.Header().recordCount;
    for (std::uint32_t record = 0; record < recordCount; ++record) {
        // A header that counts more records than the file holds ends here, after the last
        // complete record.
        if (table.SelectRecord(static_cast<std::int32_t>(record)) != DbfResult::Ok) {
            return FileOpenError;
        }
        // A table without fields has empty lines, and nothing of its records is read.
        const char* bytes = fieldCount > 0 ? table.CurrentRecordBytes() : "";
        if (bytes == nullptr) return FileOpenError;
        // The line is written straight into the output buffer.
        char* text = sink.Claim(layout.longestLine);
        if (text == nullptr) return FileOpenError;
        sink.Commit(FormatRecordLine(layout, bytes, delimiter, text));
    }
    return Ok;
}

}  // namespace

ResultCode DbfToText(const char* dbfPath, const char* textPath, char delimiter) {
    if (!PcPathAcceptable(dbfPath) || !PcPathAcceptable(textPath)) return FileOpenError;
    MakeFolderOfFile(textPath);

    DbfTable table;
    const DbfResult opened = table.Open(dbfPath);
    if (opened == DbfResult::BadLayout) return FileFormatError;
    if (opened != DbfResult::Ok) return FileOpenError;

    PcFile text(std::fopen(textPath, "wb"));
    if (!text) return FileOpenError;
    TextSink sink(text.get(), ExpectedTextBytes(table));
    ResultCode result = WriteTextForm(table, delimiter, sink);
    // Lines written so far stay in the file, also when a record could not be read; a text
    // that could not be written in full is no success.
    if (!sink.Flush() && result == Ok) result = FileOpenError;
    if (std::fclose(text.release()) != 0 && result == Ok) result = FileOpenError;
    return result;
}

}  // namespace termlink
