// Field description lines, delimited record lines and the line reader.
#include <doctest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "table_files.h"
#include "tables/text_form.h"
#include "tables/text_lines.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

// What TextLineReader hands out for a file that holds text: its lines, and how it ended.
struct LinesRead {
    std::vector<std::string> lines;
    // Holds the last status from Next, which is End or TooLong depending on why reading stopped.
    TextLineReader::Status end = TextLineReader::Status::End;
};

// Sends the text through a real file, so the reader is tested with its own buffering and not on a
// string in memory.
LinesRead ReadLines(const std::string& text) {
    TemporaryFolder scratch("termlink-tables");
    const std::string path = scratch.Path("lines.txt");
    REQUIRE(WriteWholeFileFromString(path, text));
    // Binary mode keeps the C library on Windows from translating CR LF or acting on Ctrl-Z before
    // the reader sees the bytes.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    REQUIRE(file != nullptr);
    LinesRead read;
    {
        // The inner block ends the reader's life before the file it reads from is closed.
        TextLineReader reader(file);
        std::string_view line;
        // The status is stored inside the condition, so the value that ends the loop stays in
        // read.end. Each view is copied into a string, and the result does not depend on the
        // reader's memory.
        while ((read.end = reader.Next(&line)) == TextLineReader::Status::Line)
            read.lines.emplace_back(line);
    }
    std::fclose(file);
    return read;
}

}  // namespace

TEST_CASE("ParseFieldLine reads name, type, length and decimals") {
    struct Case {
        std::string line;
        // When this is false, the members below are only fillers and are not compared.
        bool accepted;
        const char* name;
        char type;
        int length;
        int decimals;
    };
    const Case cases[] = {
        {"NAME:C 10", true, "NAME", 'C', 10, 0},
        {" NAM E :N10.2", true, "NAME", 'N', 10, 2},
        {"QTY:N 5 2", true, "QTY", 'N', 5, 2},
        {"a:c", true, "a", 'c', 0, 0},
        {"X:Cabc", true, "X", 'C', 0, 0},
        {"A:B:C 5", true, "A", 'B', 5, 0},
        {":C 3", true, "", 'C', 3, 0},
        {"ABCDEFGHIJ:C 1", true, "ABCDEFGHIJ", 'C', 1, 0},
        {"W:C 255 255", true, "W", 'C', 255, 255},
        {"I:I 4", true, "I", 'I', 4, 0},
        {"T:\tC 1", true, "T", '\t', 1, 0},
        {"no colon here", false, "", 0, 0, 0},
        {"A:", false, "", 0, 0, 0},
        {"A:   ", false, "", 0, 0, 0},
        // Cases that do not fit the descriptor are refused rather than cut or wrapped.
        {"ABCDEFGHIJK:C 1", false, "", 0, 0, 0},
        {"A:C 256", false, "", 0, 0, 0},
        {"A:C 10 256", false, "", 0, 0, 0},
        {"A:C 99999999999999999999999", false, "", 0, 0, 0},
        {"I:I 5", false, "", 0, 0, 0},
        {"I:I", false, "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.line);
        DbfFieldDescriptor descriptor;
        // The pattern makes bytes the parser leaves alone visible: the offset and the 14 reserved
        // bytes can only compare as zero if ParseFieldLine clears them.
        std::memset(&descriptor, 0x55, sizeof descriptor);
        REQUIRE(ParseFieldLine(c.line, descriptor) == c.accepted);
        if (!c.accepted) continue;
        CHECK(std::string(descriptor.fieldName) == c.name);
        CHECK(descriptor.fieldType == c.type);
        CHECK(descriptor.fieldLength == c.length);
        CHECK(descriptor.decimalCount == c.decimals);
        CHECK(descriptor.fieldOffset == 0);
        CHECK(std::string(reinterpret_cast<const char*>(descriptor.reserved), 14) ==
              std::string(14, '\0'));
    }
}

// Only spaces count as blank here. A single tab makes the line an ordinary one, unlike the
// trimming of values, which removes tabs too.
TEST_CASE("A line that is empty or spaces only ends the field list") {
    CHECK(IsFieldListEnd(""));
    CHECK(IsFieldListEnd("    "));
    CHECK_FALSE(IsFieldListEnd(" \t "));
    CHECK_FALSE(IsFieldListEnd("A:C 1"));
}

TEST_CASE("FormatFieldLine writes the description line of a field") {
    DbfFieldDescriptor descriptor{};
    std::strcpy(descriptor.fieldName, "QTY");
    descriptor.fieldType = 'N';
    descriptor.fieldLength = 5;
    descriptor.decimalCount = 2;
    char line[kFieldLineBytes];
    // The arguments are evaluated before the string is built, so the buffer is already filled when
    // its bytes are copied. The returned length decides how many are taken.
    CHECK(std::string(line, FormatFieldLine(descriptor, line)) == "QTY:N 5 2\r\n");

    // A name that fills all 11 bytes is written whole and nothing after it.
    std::memcpy(descriptor.fieldName, "ELEVENCHARS", 11);
    // A zero type byte is written like any other character. The line is then 11 name bytes, the
    // colon, the type, " 255 255" and CR LF, 23 bytes together, hence the explicit length below.
    descriptor.fieldType = '\0';
    descriptor.fieldLength = 255;
    descriptor.decimalCount = 255;
    CHECK(std::string(line, FormatFieldLine(descriptor, line)) ==
          std::string("ELEVENCHARS:\0 255 255\r\n", 23));
}

// Pieces are trimmed, and fields without a piece stay blank. The result is false as soon as there
// are more pieces than fields, even if the extra one is empty: "a,b,c," has a fourth piece after
// its last comma. The first three are stored all the same.
TEST_CASE("StoreDelimitedLine puts the pieces into fields 0, 1, 2, ...") {
    struct Case {
        const char* line;
        char delimiter;
        bool stored;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"a,,c", ',', true, {"a", "", "c"}},
        {"a", ',', true, {"a", "", ""}},
        {"", ',', true, {"", "", ""}},
        {"   ", ',', true, {"", "", ""}},
        {" x , y ,z ", ',', true, {"x", "y", "z"}},
        {"a,b,", ',', true, {"a", "b", ""}},
        {"a,b,c,", ',', false, {"a", "b", "c"}},
        {"a,b,c,d", ',', false, {"a", "b", "c"}},
        {"a,b;c", ';', true, {"a,b", "c", ""}},
        {"a,b;c", '\0', true, {"a,b;c", "", ""}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.line);
        TemporaryFolder scratch("termlink-tables");
        DbfTable table;
        REQUIRE(table.Create(scratch.Path("s.dbf").c_str()) == DbfResult::Ok);
        std::vector<DbfFieldDescriptor> fields(3);
        // All three fields share the name F, which does no harm here because they are written and
        // read by number.
        for (auto& f : fields)
            REQUIRE(ParseFieldLine("F:C 8", f));
        REQUIRE(table.WriteFields(fields.data(), 3) == DbfResult::Ok);
        REQUIRE(table.AppendBlankRecord() == DbfResult::Ok);
        CHECK(StoreDelimitedLine(c.line, c.delimiter, table) == c.stored);
        for (std::int16_t field = 0; field < 3; ++field) {
            char text[kDbfFieldTextBytes];
            REQUIRE(table.ReadField(field, text) == DbfResult::Ok);
            CHECK(std::string(text) == c.values[field]);
        }
    }
}

// A line runs to its LF, and all CRs directly before that are removed. A zero byte cuts the line,
// and the rest up to the LF is dropped, so "ab\0cd\nef\n" gives "ab" and "ef". Ctrl-Z ends the
// whole text wherever it stands, and the bytes before it on its line still form a line.
TEST_CASE("TextLineReader splits lines as the Windows text mode presents them") {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    // The Ctrl-Z texts are split into adjacent literals because a hex escape takes every hex digit
    // after it, and the "b" would become part of the number.
    const Case cases[] = {
        {"CR LF and LF", "a\r\nb\n", {"a", "b"}},
        {"last line without line end", "a\nb", {"a", "b"}},
        {"empty last line", "a\n\n", {"a", ""}},
        {"empty file", "", {}},
        {"line-end bytes at the end are removed", "a\r\r\n", {"a"}},
        {"a CR inside a line stays", "a\rb\n", {"a\rb"}},
        {"Ctrl-Z ends the text",
         "a\n\x1A"
         "b\nc\n",
         {"a"}},
        {"Ctrl-Z inside a line",
         "a\x1A"
         "b\nc\n",
         {"a"}},
        {"a line ends at a zero byte", std::string("ab\0cd\nef\n", 9), {"ab", "ef"}},
        {"zero bytes in lines one after another",
         std::string("a\0b\n\0\nc\0\0d\r\ne\n", 14),
         {"a", "", "c", "e"}},
        {"a zero byte before the CR LF", std::string("ab\0\r\ncd", 8), {"ab", "cd"}},
        {"a zero byte in a last line without line end", std::string("x\ny\0z", 5), {"x", "y"}},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.what));
        const LinesRead read = ReadLines(c.text);
        CHECK(read.end == TextLineReader::Status::End);
        CHECK(read.lines == c.lines);
    }
}

// The closing CR LF does not count towards the limit, but a further CR does: 5119 bytes with CR CR
// LF is refused, although that CR would be trimmed from a shorter line.
TEST_CASE("TextLineReader takes lines of 5119 bytes and refuses longer ones whole") {
    const std::string longest(kLongestTextLine, 'x');
    struct Case {
        const char* what;
        std::string text;
        // Lines handed out before the reader stopped. After "a" and a line of 5120 bytes this is
        // 1: no part of the long line is returned, and ReadLines does not go on to "z".
        std::size_t linesBefore;
        TextLineReader::Status last;
    };
    const Case cases[] = {
        {"5119 bytes and CR LF", longest + "\r\nz\n", 2, TextLineReader::Status::End},
        {"5119 bytes, no line end", longest, 1, TextLineReader::Status::End},
        {"5120 bytes", "a\n" + longest + "y\r\nz\n", 1, TextLineReader::Status::TooLong},
        {"5120 bytes, no line end", longest + "y", 0, TextLineReader::Status::TooLong},
        {"5119 bytes and CR CR LF", longest + "\r\r\n", 0, TextLineReader::Status::TooLong},
        {"a huge line", std::string(1 << 20, 'h') + "\n", 0, TextLineReader::Status::TooLong},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.what));
        const LinesRead read = ReadLines(c.text);
        CHECK(read.lines.size() == c.linesBefore);
        CHECK(read.end == c.last);
    }
}

TEST_CASE("TextLineReader keeps lines whole across its reads") {
    std::string text;
    std::vector<std::string> expected;
    // The lengths climb by 37 and wrap at 5000, so line ends fall at many different places in the
    // reads. With up to three digits in front, a line has at most 5002 bytes and stays below the
    // limit.
    for (int i = 0; i < 400; ++i) {
        expected.push_back(std::to_string(i) +
                           std::string(static_cast<std::size_t>(i * 37 % 5000), 'k'));
        text += expected.back() + (i % 2 ? "\r\n" : "\n");
    }
    const LinesRead read = ReadLines(text);
    CHECK(read.end == TextLineReader::Status::End);
    CHECK(read.lines == expected);
}

TEST_CASE("TextLineReader ends lines at their zero bytes across its reads") {
    std::string text;
    std::vector<std::string> expected;
    // Lines of up to 5000 bytes over many reads; two of three hold a zero byte near their
    // start, so that a line cut by the end of a read mostly has its zero before that end.
    for (int i = 0; i < 400; ++i) {
        std::string line =
            std::to_string(i) + std::string(static_cast<std::size_t>(i * 37 % 5000), 'k');
        if (i % 3 != 0) {
            // For i = 1 the zero goes in at position 2 and the expected line is "1k". The minimum
            // keeps the position inside the line, since insert throws beyond its end.
            const std::size_t zero = std::min<std::size_t>(1 + i % 5, line.size());
            // Taken before the insert, while the line still holds only its visible characters.
            expected.push_back(line.substr(0, zero));
            line.insert(zero, 1, '\0');
        } else {
            expected.push_back(line);
        }
        text += line + (i % 2 ? "\r\n" : "\n");
    }
    const LinesRead read = ReadLines(text);
    CHECK(read.end == TextLineReader::Status::End);
    CHECK(read.lines == expected);
}
