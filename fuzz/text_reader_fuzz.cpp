// Fuzzes the text reader: the first byte is the delimiter, the rest a text file converted to
// a DBF file. Nothing may crash, overrun or run without end, and a table that the conversion
// wrote must convert back to text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scratch_file.h"
#include "termlink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const std::string textPath = termlink::testing::ScratchPath("in.txt");
    static const std::string dbfPath = termlink::testing::ScratchPath("out.dbf");
    static const std::string backPath = termlink::testing::ScratchPath("back.txt");
    const std::int32_t delimiter = data[0];
    termlink::testing::WriteScratch(textPath, data + 1, size - 1);
    std::remove(dbfPath.c_str());

    const ResultCode converted = tlTxtToDbf(textPath.c_str(), dbfPath.c_str(), delimiter);
    if (converted != TL_OK && converted != TL_FILE_FORMAT_ERROR) std::abort();
    // Whatever table was left, cut short or complete, is a table.
    std::FILE* left = std::fopen(dbfPath.c_str(), "rb");
    if (left == nullptr) return 0;
    std::fseek(left, 0, SEEK_END);
    const long length = std::ftell(left);
    std::fclose(left);
    if (length >= 64 && tlDbfToTxt(dbfPath.c_str(), backPath.c_str(), delimiter) != TL_OK) {
        std::abort();
    }
    return 0;
}
