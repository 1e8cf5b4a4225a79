// Fuzzes the DBF reader: any bytes as a DBF file, opened, read field by field, edited, and
// converted to text. Nothing may crash, overrun or run without end.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scratch_file.h"
#include "tables/dbf_table.h"
#include "termlink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dbfPath = fuzzing::ScratchPath("in.dbf");
    static const std::string textPath = fuzzing::ScratchPath("out.txt");
    fuzzing::WriteScratch(dbfPath, data, size);

    const ResultCode converted = tlDbfToTxt(dbfPath.c_str(), textPath.c_str(), ',');
    if (converted != TL_OK && converted != TL_FILE_OPEN_ERROR && converted != TL_FILE_FORMAT_ERROR) {
        std::abort();
    }

    termlink::DbfTable table;
    if (termlink::DbfOpen(dbfPath.c_str(), table) != termlink::DbfOk) return 0;
    char text[termlink::kDbfFieldTextBytes];
    // The last record and the place after it, where every field must be refused.
    const std::int64_t count = table.header.recordCount;
    for (const std::int64_t record : {std::int64_t{0}, count - 1, count}) {
        if (record < 0 || record > INT32_MAX) continue;
        if (termlink::DbfSelectRecord(static_cast<std::int32_t>(record), table) != termlink::DbfOk) {
            continue;
        }
        for (std::int16_t field = -1; field <= table.fieldCount; ++field) {
            std::size_t length = 0;
            if (termlink::DbfReadField(field, text, table, &length) == termlink::DbfOk &&
                length >= termlink::kDbfFieldTextBytes) {
                std::abort();
            }
            termlink::DbfWriteField(field, " -12345678901234567890 text ", table);
        }
    }
    termlink::DbfAppendBlankRecord(table);
    termlink::DbfWriteField(0, "appended", table);
    termlink::DbfClose(table);
    return 0;
}
