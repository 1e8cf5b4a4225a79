// tlTxtToDbf and tlDbfToTxt: the files they write, the files they refuse, what they leave.
#include <doctest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/local_clock.h"
#include "table_files.h"
#include "termlink.h"

using namespace termlink::testing;

namespace {

// The DBF image that tlTxtToDbf writes: dated today, offsets filled in.
std::string CreatedImage(const std::vector<FieldLayout>& fields,
                         const std::vector<std::string>& records) {
    DbfImage image;
    image.fields = fields;
    image.records = records;
    // A table that has received no record ends right after its header, without the 0x1A byte, so
    // the marker depends on the records.
    image.endMarker = !records.empty();
    std::string bytes = image.Bytes();
    const termlink::platform::LocalDateTime today = termlink::platform::LocalClock();
    // One byte holds the year without its century: 2031 is stored as 31.
    bytes[1] = static_cast<char>(today.year % 100);
    bytes[2] = static_cast<char>(today.month);
    bytes[3] = static_cast<char>(today.day);
    // Byte 0 of a record is the deletion flag, so the first field starts at 1. Lengths of 10, 5
    // and 4 give the offsets 1, 11 and 16.
    std::uint32_t offset = 1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Descriptors follow the 32-byte header, 32 bytes each, with the offset at byte 12 of the
        // descriptor. For the second field that is 32 + 32 + 12 = 76.
        PutLittle(bytes, 32 + 32 * i + 12, offset, 4);
        offset += static_cast<std::uint32_t>(fields[i].length);
    }
    return bytes;
}

// The date bytes of a file written around midnight may differ from the expected image.
void CheckSameTable(const std::string& written, std::string expected) {
    // Sizes must match before the date is copied, so that bytes 1 to 3 exist in both strings and a
    // missing record shows up as a size difference.
    REQUIRE(written.size() == expected.size());
    expected.replace(1, 3, written.substr(1, 3));
    CHECK(written == expected);
}

}  // namespace

TEST_CASE("tlTxtToDbf writes the table byte for byte") {
    TemporaryFolder scratch("termlink-tables");
    const std::string text = scratch.Path("in.txt");
    const std::string dbf = scratch.Path("out.dbf");
    // The lines cover the ways a value is fitted to its field. Blanks around "  Bernd  " go;
    // "Carla-Cornelia" is cut to its 10 bytes and 123456 to its 5; "x" in the integer field
    // becomes 0; empty pieces give blanks, or 0 for the integer.
    REQUIRE(WriteWholeFileFromString(text,
                                     "NAME:C 10 0\r\n"
                                     "QTY:N 5 2\r\n"
                                     "ID:I 4 0\r\n"
                                     "\r\n"
                                     "Anna,1.5,7\r\n"
                                     "  Bernd  ,  12.25 ,  -17 \r\n"
                                     "Carla-Cornelia,123456,x\r\n"
                                     ",,\r\n"));
    REQUIRE(tlTxtToDbf(text.c_str(), dbf.c_str(), ',') == TL_OK);
    const std::vector<FieldLayout> fields = {
        {"NAME", 'C', 10, 0}, {"QTY", 'N', 5, 2}, {"ID", 'I', 4, 0}};
    // Each record is 1 + 10 + 5 + 4 = 20 bytes. Numbers keep the text they came with: 1.5 is
    // padded to "1.5  " and not rewritten as 1.50, although the field has two decimals.
    CheckSameTable(ReadWholeFileAsString(dbf),
                   CreatedImage(fields, {
                                            " Anna      1.5  " + IntegerBytes(7),
                                            " Bernd     12.25" + IntegerBytes(-17),
                                            " Carla-Corn12345" + IntegerBytes(0),
                                            "                " + IntegerBytes(0),
                                        }));
}

TEST_CASE("tlDbfToTxt writes field list, blank line and one line per record, deleted ones too") {
    TemporaryFolder scratch("termlink-tables");
    const std::string dbf = scratch.Path("in.dbf");
    const std::string text = scratch.Path("out.txt");
    DbfImage image;
    image.fields = {{"NAME", 'C', 10, 0}, {"QTY", 'N', 8, 2}, {"ID", 'I', 4, 0}, {"D", 'D', 8, 0}};
    // The second record carries the deletion flag '*' and still gets its line, with nothing in the
    // text to tell it apart. Padding disappears on either side of a value, so the blank date and
    // the blank number become empty pieces, while an integer field always has a value and gives 0.
    image.records = {
        std::string(" ") + "Anna      " + "    1.50" + IntegerBytes(100000) + "20240115",
        std::string("*") + "Bernd     " + "   -0.25" + IntegerBytes(INT32_MIN) + "        ",
        std::string(" ") + "          " + "        " + IntegerBytes(0) + "19991231",
    };
    REQUIRE(WriteWholeFileFromString(dbf, image.Bytes()));
    REQUIRE(tlDbfToTxt(dbf.c_str(), text.c_str(), ';') == TL_OK);
    CHECK(ReadWholeFileAsString(text) ==
          "NAME:C 10 0\r\n"
          "QTY:N 8 2\r\n"
          "ID:I 4 0\r\n"
          "D:D 8 0\r\n"
          "\r\n"
          "Anna;1.50;100000;20240115\r\n"
          "Bernd;-0.25;-2147483648;\r\n"
          ";;0;19991231\r\n");
}

TEST_CASE("Text to DBF to text gives the same text back") {
    TemporaryFolder scratch("termlink-tables");
    // The text can come back unchanged because it is already in the form tlDbfToTxt writes: CR LF
    // line ends, a decimal count in each field line, and values without blanks around them. The
    // last two fields test the edges of a descriptor, with a length of 0, an empty name, an
    // unfamiliar type letter and a decimal count of 255.
    std::string original =
        "NAME:C 12 0\r\n"
        "AMOUNT:N 12 2\r\n"
        "COUNT:N 5 0\r\n"
        "DAY:D 8 0\r\n"
        "PAID:L 1 0\r\n"
        "ID:I 4 0\r\n"
        "NOTE:C 200 0\r\n"
        "EMPTY:C 0 0\r\n"
        ":X 3 255\r\n"
        "\r\n";
    // This fills the 200-byte field to its last byte; the 199-byte piece further down leaves one
    // byte of padding to be trimmed again.
    const std::string note(200, 'n');
    original += "Anna Schmidt|1234567.89|12|20240115|T|2147483647|" + note + "||abc\r\n";
    // The integer has to be written as 0 here. An empty piece would be stored as 0 too and come
    // back as "0", so the texts would differ.
    original += "|||||0|||\r\n";
    original +=
        "M\xFC"
        "ller \xD5\xFD|-0.01|0|19950101|F|-2147483648|a b\tc||\r\n";
    // Letters in the numeric, date and logical fields return as they were, which shows that their
    // text is stored without a check of its meaning. The integer field is the exception, as it is
    // converted to binary.
    original += "x|y|z|w|?|-17|" + note.substr(0, 199) + "||z\r\n";
    const std::string text = scratch.Path("a.txt");
    const std::string dbf = scratch.Path("t.dbf");
    const std::string back = scratch.Path("b.txt");
    REQUIRE(WriteWholeFileFromString(text, original));
    REQUIRE(tlTxtToDbf(text.c_str(), dbf.c_str(), '|') == TL_OK);
    REQUIRE(tlDbfToTxt(dbf.c_str(), back.c_str(), '|') == TL_OK);
    CHECK(ReadWholeFileAsString(back) == original);
}

TEST_CASE("The delimiter is the low byte of its argument; 0 works both ways") {
    TemporaryFolder scratch("termlink-tables");
    const std::string dbf = scratch.Path("t.dbf");
    DbfImage image;
    image.fields = {{"A", 'C', 3, 0}, {"B", 'C', 3, 0}};
    image.records = {" abcdef"};
    REQUIRE(WriteWholeFileFromString(dbf, image.Bytes()));

    const std::string zero = scratch.Path("zero.txt");
    REQUIRE(tlDbfToTxt(dbf.c_str(), zero.c_str(), 0) == TL_OK);
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    // It is made up of two field lines of 9, the blank line of 2, seven bytes of data and the line
    // end: 29.
    CHECK(ReadWholeFileAsString(zero) == std::string("A:C 3 0\r\nB:C 3 0\r\n\r\nabc\0def\r\n", 29));
    const std::string wide = scratch.Path("wide.txt");
    // The argument is 0x1234562C, and its low byte 0x2C is the comma; the upper three bytes have
    // no effect.
    REQUIRE(tlDbfToTxt(dbf.c_str(), wide.c_str(), 0x12345600 | ',') == TL_OK);
    CHECK(ReadWholeFileAsString(wide) == "A:C 3 0\r\nB:C 3 0\r\n\r\nabc,def\r\n");

    // With delimiter 0 the whole line is the first field's value.
    const std::string text = scratch.Path("in.txt");
    REQUIRE(WriteWholeFileFromString(text, "L:C 8 0\r\nR:C 2 0\r\n\r\nab,cd\r\n"));
    const std::string whole = scratch.Path("whole.dbf");
    REQUIRE(tlTxtToDbf(text.c_str(), whole.c_str(), 0) == TL_OK);
    const std::string bytes = ReadWholeFileAsString(whole);
    // The last 12 bytes are one record and the end marker: the flag, "ab,cd" padded to 8, two
    // blanks for the field that got no piece, and 0x1A.
    CHECK(bytes.substr(bytes.size() - 12) == " ab,cd     \x1A");
    // This value is not 0 as a whole, but its low byte is, so the line must again stay in one
    // piece. The check below reuses the first file's size, which holds because both tables have
    // the same layout and one record.
    REQUIRE(tlTxtToDbf(text.c_str(), whole.c_str(), static_cast<std::int32_t>(0xFFFFFF00u)) ==
            TL_OK);
    CHECK(ReadWholeFileAsString(whole).substr(bytes.size() - 12) == " ab,cd     \x1A");
}

TEST_CASE("Text forms that convert: edge cases of sections and lines") {
    struct Case {
        const char* what;
        std::string text;
        std::vector<FieldLayout> fields;
        std::vector<std::string> records;
    };
    // Both fields are 2 bytes wide, so a record in the cases below has 5 bytes with its flag. The
    // field lines there leave out the decimal count, which is then 0.
    const std::vector<FieldLayout> two = {{"A", 'C', 2, 0}, {"B", 'C', 2, 0}};
    // The blank line belongs to the field list and ends it; a blank line after that is data. So
    // "\r\n" alone gives a table with no fields and no records, while the same two bytes after the
    // separator add a record of blanks. Line ends may be LF or CR LF.
    const Case cases[] = {
        {"no data lines", "A:C 2\r\nB:C 2\r\n\r\n", two, {}},
        {"spaces end the field list", "A:C 2\nB:C 2\n   \nx,y\n", two, {" x y "}},
        {"no fields, no data", "\r\n", {}, {}},
        {"a data line of spaces is a blank record",
         "A:C 2\r\nB:C 2\r\n\r\n    \r\n",
         two,
         {"     "}},
        {"an empty data line is a blank record",
         "A:C 2\r\nB:C 2\r\n\r\n\r\nq\r\n",
         two,
         {"     ", " q   "}},
        {"a last line without line end is a record",
         "A:C 2\nB:C 2\n\na,b\nc,d",
         two,
         {" a b ", " c d "}},
        {"Ctrl-Z ends the text", "A:C 2\nB:C 2\n\na,b\n\x1A", two, {" a b "}},
        {"right-aligned numbers go in left-aligned",
         "N:N 6 2\r\n\r\n  1.50\r\n",
         {{"N", 'N', 6, 2}},
         {" 1.50  "}},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.what));
        // A new folder for each case keeps an output file of an earlier one from standing in for a
        // table that was not written.
        TemporaryFolder scratch("termlink-tables");
        const std::string text = scratch.Path("in.txt");
        const std::string dbf = scratch.Path("out.dbf");
        REQUIRE(WriteWholeFileFromString(text, c.text));
        REQUIRE(tlTxtToDbf(text.c_str(), dbf.c_str(), ',') == TL_OK);
        CheckSameTable(ReadWholeFileAsString(dbf), CreatedImage(c.fields, c.records));
    }
}

TEST_CASE("Text forms that do not convert, and what they leave") {
    struct Case {
        const char* what;
        std::string text;
        ResultCode result;
        // The two groups of cases differ here. An error in the field list leaves no table at all,
        // while an error in a data line leaves a table with the records taken up to that point.
        bool dbfLeft;
        std::vector<std::string> records;  // of the fields A:C 2 and B:C 2, when left
    };
    const std::string fieldList = "A:C 2\r\nB:C 2\r\n\r\n";
    std::string tooManyFields;
    // One more than the 256 fields a table can have.
    for (int i = 0; i < 257; ++i)
        tooManyFields += "F:C 1\r\n";
    // In "more pieces than fields" the line c,d,e has already filled its record with c and d when
    // the third piece finds no field, so that record stays and f,g is not reached. The overlong
    // data line, by contrast, adds no record of its own. A name of 11 characters fails because the
    // name's 11 bytes in a descriptor include a closing zero.
    const Case cases[] = {
        {"a field line without ':'", "A:C 2\r\nB C 2\r\n\r\n", TL_FILE_FORMAT_ERROR, false, {}},
        {"a field line without a type", "A:C 2\r\nB:\r\n\r\n", TL_FILE_FORMAT_ERROR, false, {}},
        {"a field name of 11 characters",
         "ABCDEFGHIJK:C 2\r\n\r\n",
         TL_FILE_FORMAT_ERROR,
         false,
         {}},
        {"a length above 255", "A:C 300\r\n\r\n", TL_FILE_FORMAT_ERROR, false, {}},
        {"an 'I' field of 8 bytes", "A:I 8\r\n\r\n", TL_FILE_FORMAT_ERROR, false, {}},
        {"257 field lines", tooManyFields + "\r\n", TL_FILE_FORMAT_ERROR, false, {}},
        {"a field list that ends with the file",
         "A:C 2\r\nB:C 2\r\n",
         TL_FILE_FORMAT_ERROR,
         false,
         {}},
        {"an empty file", "", TL_FILE_FORMAT_ERROR, false, {}},
        {"a field line too long",
         "A:C 2" + std::string(5200, ' ') + "\r\n\r\n",
         TL_FILE_FORMAT_ERROR,
         false,
         {}},
        {"more pieces than fields",
         fieldList + "a,b\r\nc,d,e\r\nf,g\r\n",
         TL_FILE_FORMAT_ERROR,
         true,
         {" a b ", " c d "}},
        {"a delimiter after the last field",
         fieldList + "a,b,\r\n",
         TL_FILE_FORMAT_ERROR,
         true,
         {" a b "}},
        {"a data line too long",
         fieldList + "a,b\r\n" + std::string(5120, 'x') + "\r\nc,d\r\n",
         TL_FILE_FORMAT_ERROR,
         true,
         {" a b "}},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.what));
        TemporaryFolder scratch("termlink-tables");
        const std::string text = scratch.Path("in.txt");
        const std::string dbf = scratch.Path("out.dbf");
        REQUIRE(WriteWholeFileFromString(text, c.text));
        CHECK(tlTxtToDbf(text.c_str(), dbf.c_str(), ',') == c.result);
        REQUIRE(NothingAt(dbf) == !c.dbfLeft);
        if (c.dbfLeft) {
            // The table left behind is compared as a complete file, so its record count and end
            // marker must agree with the records kept, even though the call reported an error.
            CheckSameTable(ReadWholeFileAsString(dbf),
                           CreatedImage({{"A", 'C', 2, 0}, {"B", 'C', 2, 0}}, c.records));
        }
    }
}

TEST_CASE("A table without fields takes the first data line as a record, then fails") {
    TemporaryFolder scratch("termlink-tables");
    const std::string text = scratch.Path("in.txt");
    const std::string dbf = scratch.Path("out.dbf");
    // The first line is blank and ends an empty field list. "first" then adds a record of one flag
    // byte before its piece finds no field to go to, and the call ends there, so "second" adds
    // nothing.
    REQUIRE(WriteWholeFileFromString(text, "\r\nfirst\r\nsecond\r\n"));
    CHECK(tlTxtToDbf(text.c_str(), dbf.c_str(), ',') == TL_FILE_FORMAT_ERROR);
    CheckSameTable(ReadWholeFileAsString(dbf), CreatedImage({}, {" "}));
}

TEST_CASE("Files that cannot be opened or created") {
    TemporaryFolder scratch("termlink-tables");
    const std::string text = scratch.Path("in.txt");
    REQUIRE(WriteWholeFileFromString(text, "A:C 2\r\n\r\nx\r\n"));
    // The name alone is 300 characters. The check that "deep" does not exist shows that the path
    // is refused before folders are made for it, unlike a failure to open the input, which can
    // leave new folders behind.
    const std::string longPath = scratch.Path("deep/") + std::string(300, 'p') + ".dbf";
    const std::string folder = scratch.Path("folder");
    fs::create_directories(folder);

    // With the input missing, the output must not be created, or a failed call would leave an
    // empty file.
    CHECK(tlTxtToDbf(scratch.Path("missing.txt").c_str(), scratch.Path("x.dbf").c_str(), ',') ==
          TL_FILE_OPEN_ERROR);
    CHECK(NothingAt(scratch.Path("x.dbf")));
    CHECK(tlTxtToDbf(text.c_str(), longPath.c_str(), ',') == TL_FILE_OPEN_ERROR);
    CHECK(NothingAt(scratch.Path("deep")));
    CHECK(tlTxtToDbf(text.c_str(), folder.c_str(), ',') == TL_FILE_OPEN_ERROR);
    CHECK(tlTxtToDbf(nullptr, scratch.Path("x.dbf").c_str(), ',') == TL_FILE_OPEN_ERROR);
    CHECK(tlTxtToDbf(text.c_str(), nullptr, ',') == TL_FILE_OPEN_ERROR);

    CHECK(tlDbfToTxt(scratch.Path("missing.dbf").c_str(), scratch.Path("x.txt").c_str(), ',') ==
          TL_FILE_OPEN_ERROR);
    CHECK(NothingAt(scratch.Path("x.txt")));
    CHECK(tlDbfToTxt(nullptr, scratch.Path("x.txt").c_str(), ',') == TL_FILE_OPEN_ERROR);

    // A good table is made first, so that the next two calls can fail on the output path alone.
    const std::string dbf = scratch.Path("t.dbf");
    REQUIRE(tlTxtToDbf(text.c_str(), dbf.c_str(), ',') == TL_OK);
    CHECK(tlDbfToTxt(dbf.c_str(), folder.c_str(), ',') == TL_FILE_OPEN_ERROR);
    CHECK(tlDbfToTxt(dbf.c_str(), longPath.c_str(), ',') == TL_FILE_OPEN_ERROR);
    CHECK(NothingAt(scratch.Path("deep")));
}

TEST_CASE("DBF files that do not convert to text, and what they leave") {
    DbfImage valid;
    valid.fields = {{"A", 'C', 3, 0}};
    valid.records = {" one", " two", " six"};
    struct Case {
        const char* what;
        std::string bytes;
        ResultCode result;
        bool textLeft;
        std::string text;
    };
    DbfImage counted = valid;
    counted.recordCountOverride = 4000000000LL;
    std::string cut = counted.Bytes();
    // Three bytes less removes the end marker and the last two of " six". The third record is then
    // incomplete, and the text must stop after "two" in spite of the count in the header.
    cut.resize(cut.size() - 3);
    // 40 one-byte records and the end marker, which a reader of one-byte records takes for a
    // 41st record; then nothing of the four billion the header counts.
    DbfImage noFields;
    noFields.records = std::vector<std::string>(40, " ");
    noFields.recordCountOverride = 4000000000LL;
    std::string blankLines;  // the blank line after the (empty) field list, then 41 records
    for (int i = 0; i < 42; ++i)
        blankLines += "\r\n";
    DbfImage badLayout = valid;
    // An integer field must be 4 bytes long and this one is 3, so the file is long enough but its
    // layout is refused.
    badLayout.fields[0].type = 'I';
    // Files too short for what they announce give the open error, a contradictory layout the
    // format error. In the second case, byte 8 set to 0xC1 makes the header length 193, room for
    // (193 - 33) / 32 = 5 descriptors, while the 64 bytes hold one. Text is left only where
    // records had begun to be read.
    const Case cases[] = {
        {"63 bytes", valid.Bytes().substr(0, 63), TL_FILE_OPEN_ERROR, false, ""},
        {"descriptors cut short", valid.Bytes().substr(0, 64).replace(8, 1, "\xC1"),
         TL_FILE_OPEN_ERROR, false, ""},
        {"a header that describes no table", badLayout.Bytes(), TL_FILE_FORMAT_ERROR, false, ""},
        {"records counted but cut", cut, TL_FILE_OPEN_ERROR, true, "A:C 3 0\r\n\r\none\r\ntwo\r\n"},
        {"records of no fields counted but missing", noFields.Bytes(), TL_FILE_OPEN_ERROR, true,
         blankLines},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.what));
        TemporaryFolder scratch("termlink-tables");
        const std::string dbf = scratch.Path("in.dbf");
        const std::string text = scratch.Path("out.txt");
        REQUIRE(WriteWholeFileFromString(dbf, c.bytes));
        CHECK(tlDbfToTxt(dbf.c_str(), text.c_str(), ',') == c.result);
        REQUIRE(NothingAt(text) == !c.textLeft);
        if (c.textLeft) CHECK(ReadWholeFileAsString(text) == c.text);
    }
}

TEST_CASE("The missing folders of the output file are made") {
    TemporaryFolder scratch("termlink-tables");
    const std::string text = scratch.Path("in.txt");
    REQUIRE(WriteWholeFileFromString(text, "A:C 2\r\n\r\nab\r\n"));
    // Two levels are missing, so making just the last folder would not be enough.
    const std::string dbf = scratch.Path("new/sub/t.dbf");
    REQUIRE(tlTxtToDbf(text.c_str(), dbf.c_str(), ',') == TL_OK);
    CHECK(fs::is_directory(scratch.Path("new/sub")));
    const std::string back = scratch.Path("other/deeper/t.txt");
    REQUIRE(tlDbfToTxt(dbf.c_str(), back.c_str(), ',') == TL_OK);
    // The field line returns with its decimal count written out, "C 2 0" for the "C 2" that went
    // in.
    CHECK(ReadWholeFileAsString(back) == "A:C 2 0\r\n\r\nab\r\n");

    // A failed conversion keeps the folders it made.
    CHECK(tlDbfToTxt(scratch.Path("missing.dbf").c_str(), scratch.Path("kept/t.txt").c_str(),
                     ',') == TL_FILE_OPEN_ERROR);
    CHECK(fs::is_directory(scratch.Path("kept")));
}

TEST_CASE("A bare file name is made in the current folder, with no folder made") {
    TemporaryFolder scratch("termlink-tables");
    // The current folder belongs to the whole process, so it is remembered here and set back for
    // the tests that follow.
    const fs::path before = fs::current_path();
    fs::current_path(scratch.Path(""));
    REQUIRE(WriteWholeFileFromString("in.txt", "A:C 2\r\n\r\nab\r\n"));
    // Result and file are noted first and checked after the old folder is back, so a failed check
    // cannot leave the process in the temporary one.
    const ResultCode result = tlTxtToDbf("in.txt", "bare.dbf", ',');
    const bool made = !NothingAt(scratch.Path("bare.dbf"));
    fs::current_path(before);
    CHECK(result == TL_OK);
    CHECK(made);
}
