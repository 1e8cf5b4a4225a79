// Fuzzes the DBF reader: any bytes as a DBF file, opened, read field by field, edited, and
// converted to text. Nothing may crash, overrun or run without end.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scratch_file.h"
#include "tables/dbf_table.h"
#include "termlink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dbfPath = termlink::testing::ScratchPath("in.dbf");
    static const std::string textPath = termlink::testing::ScratchPath("out.txt");
    termlink::testing::WriteScratch(dbfPath, data, size);

    const ResultCode converted = tlDbfToTxt(dbfPath.c_str(), textPath.c_str(), ',');
    if (converted != TL_OK && converted != TL_FILE_OPEN_ERROR &&
        converted != TL_FILE_FORMAT_ERROR) {
        std::abort();
    }

    termlink::DbfTable table;
    if (table.Open(dbfPath.c_str()) != termlink::DbfResult::Ok) return 0;
    char text[termlink::kDbfFieldTextBytes];
    // The last record and the place after it, where every field must be refused.
    const std::int64_t count = table.Header().recordCount;
    for (const std::int64_t record : {std::int64_t{0}, count - 1, count}) {
        if (record < 0 || record > INT32_MAX) continue;
        if (table.SelectRecord(static_cast<std::int32_t>(record)) != termlink::DbfResult::Ok) {
            continue;
        }
        for (std::int16_t field = -1; field <= table.FieldCount(); ++field) {
            std::size_t length = 0;
            if (table.ReadField(field, text, &length) == termlink::DbfResult::Ok &&
                length >= termlink::kDbfFieldTextBytes) {
                std::abort();
            }
            (void)table.WriteField(field, " -12345678901234567890 text ");
        }
    }
    (void)table.AppendBlankRecord();
    (void)table.WriteField(0, "appended");
    // Closed on the way out, the appended record written.
    return 0;
}
