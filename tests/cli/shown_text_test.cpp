// What the tool shows: terminal file names escaped in the list and in a file's details, and
// progress lines that fit the user's terminal.
#include <doctest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "file_format.h"
#include "progress_bar.h"

using namespace termlink::cli;

namespace {

// Copies the bytes without adding a zero: a shorter name is ended by the cleared record, while one
// of 32 bytes fills the field and has no end mark. length must not exceed the field.
FileInfoRecord RecordNamed(const char* name, std::size_t length) {
    FileInfoRecord record{};
    std::memcpy(record.name, name, length);
    record.size = 1;
    record.number = 7;
    return record;
}

// Everything a print function wrote to a scratch stream.
template <typename Print>
std::string Written(Print print) {
    // tmpfile opens in binary mode, so line ends come back as written, and the file vanishes when
    // it is closed.
    std::FILE* stream = std::tmpfile();
    REQUIRE(stream != nullptr);
    print(stream);
    std::string text;
    // C requires a repositioning call between writing to a stream and reading from it; this one
    // also goes back to the start.
    std::rewind(stream);
    // c stays an int so that a 0xFF byte is not taken for EOF.
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        text.push_back(static_cast<char>(c));
    }
    std::fclose(stream);
    return text;
}

}  // namespace

TEST_CASE("Names from the terminal reach the screen escaped, in the list and in the details") {
    // A clear-screen sequence, a carriage return and DEL; the name fills its 32 bytes with no zero.
    const char hostile[] = "\x1b[2J\rx\x7fyyyyyyyyyyyyyyyyyyyyyyyyyy";
    FileInfoRecord record = RecordNamed(hostile, 32);
    std::string list =
        Written([&](std::FILE* stream) { PrintFileTable(&record, 1, false, stream); });
    std::string details = Written([&](std::FILE* stream) { PrintFileDetails(record, stream); });
    // The newline demanded right after the last y shows that printing stops at the end of the
    // field; code that waited for a zero would run on into the rest of the record.
    for (const std::string& text : {list, details}) {
        CHECK(text.find('\x1b') == std::string::npos);
        CHECK(text.find('\r') == std::string::npos);
        CHECK(text.find('\x7f') == std::string::npos);
        // The field's 32 bytes, the last 25 of them 'y'.
        CHECK(text.find("\\033[2J\\rx\\177" + std::string(25, 'y') + "\n") != std::string::npos);
    }
    CHECK(list.find("1 file, 1 byte\n") != std::string::npos);
    CHECK(details.find("size:    1 byte\n") != std::string::npos);
}

TEST_CASE("A progress line fits the terminal, dropping the bar first and the sizes last") {
    // The expected texts follow from these numbers: 45% of 204800 bytes is 92160, or 90.0 KiB;
    // over 10 seconds that makes 9216 bytes/s; the remaining 112640 bytes need about 12 seconds.
    ProgressState state{"get meters.dbf", 45, 204800, 10.0};
    struct Case {
        std::size_t columns;
        const char* line;
    };
    // At 60 columns the text without a bar would take 66, so the time left goes too and 55 remain.
    // At 12 even the label is cut, to "get...", because the percentage must stay.
    const Case cases[] = {
        {120,
         "get meters.dbf  45% [#############-----------------]  90.0 KiB / 200.0 KiB  9216 bytes/s "
         " 0:12 left"},
        {80, "get meters.dbf  45% [####------]  90.0 KiB / 200.0 KiB  9216 bytes/s  0:12 left"},
        {60, "get meters.dbf  45%  90.0 KiB / 200.0 KiB  9216 bytes/s"},
        {45, "get meters.dbf  45%  90.0 KiB / 200.0 KiB"},
        {25, "get meters.dbf  45%"},
        {12, "get...  45%"},
    };
    for (const Case& c : cases) {
        INFO("columns: ", c.columns);
        std::string line = RenderProgressLine(state, c.columns);
        CHECK(line == c.line);
        // The limit is strict, so the last column stays free: at 12 columns the line takes 11.
        CHECK(DisplayColumns(line) < c.columns);
    }
}

TEST_CASE("A progress line without a known size shows the share; one at the end no time left") {
    // Without a total there are no sizes, speed or time to work out, only the share: half of the
    // 30 cells.
    CHECK(RenderProgressLine({"listing files", 50, std::nullopt, 3.0}, 60) ==
          "listing files  50% [###############---------------]");
    CHECK(RenderProgressLine({"put a", 100, 2048, 2.0}, 200).find("left") == std::string::npos);
    // Chinese text takes two columns a character.
    CHECK(DisplayColumns("get \xe6\x8a\x84\xe8\xa1\xa8") == 8);
}

TEST_CASE("Sizes and summaries read as people write them") {
    CHECK(ByteCount(1) == "1 byte");
    CHECK(ByteCount(5000) == "5000 bytes");
    CHECK(ByteCount(20 * 1024 * 1024) == "20.0 MiB");
    // No time has passed, so there is no rate to show and nothing is divided by zero.
    CHECK(TransferSummary(1, 0.0) == "1 byte in 0.0 s");
    // The count stays in exact bytes while the rate is scaled: 11520 bytes/s is 11.25 KiB/s, a tie
    // that is shown as 11.2.
    CHECK(TransferSummary(23040, 2.0) == "23040 bytes in 2.0 s, 11.2 KiB/s");
}
