// Stored text values read a word at a time, and the per-record line loops against the same
// fields read and written one by one through DbfTable.
#include <doctest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "table_files.h"
#include "tables/dbf_table.h"
#include "tables/field_text.h"
#include "tables/record_line.h"
#include "tables/text_form.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

// Parses the description lines in order, so entry i of the result describes field i. A refused
// line ends the test at once through REQUIRE, and no half-filled list reaches a table.
std::vector<DbfFieldDescriptor> Fields(const std::vector<const char*>& lines) {
    std::vector<DbfFieldDescriptor> fields(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        REQUIRE(ParseFieldLine(lines[i], fields[i]));
    return fields;
}

// Field widths around the eight-byte words, an integer between them.
const std::vector<const char*> kMixedFields = {"A:C 7",  "B:C 8",  "C:C 9",   "D:I 4",
                                               "E:C 16", "F:C 17", "G:N 12 2"};

}  // namespace

// The positions matter as much as the characters: in seven spaces and "x" the text starts on the
// last byte of the first word, and in eight spaces and "z" on the first byte of the second. The
// zero cuts first and trimming follows, so "ab \0 cd" gives "ab". Spaces, tabs, CR and LF are
// trimmed at the ends, but a vertical tab counts as text.
TEST_CASE("A stored text value ends at its first zero and is trimmed, wherever the words fall") {
    struct Case {
        // Values with a zero inside are built with an explicit length, because a plain literal
        // would stop at that zero.
        std::string stored;
        std::string value;
    };
    const std::string s8(8, ' ');
    const Case cases[] = {
        {"abc" + std::string(13, ' '), "abc"},
        {s8 + "abcdefgh", "abcdefgh"},
        {"       x" + std::string(9, ' '), "x"},
        {"        z", "z"},
        {"0123456789abcdef", "0123456789abcdef"},
        {"a       b" + std::string(15, ' '), "a       b"},
        {std::string(16, ' '), ""},
        {std::string("ab\0cd", 5) + std::string(11, ' '), "ab"},
        {std::string("ab \0 cd", 7) + std::string(9, ' '), "ab"},
        {std::string("\0", 1) + std::string(15, 'x'), ""},
        {std::string(15, 'x') + std::string("\0", 1), std::string(15, 'x')},
        {std::string(9, ' ') + std::string("\0", 1) + "yy" + std::string(4, ' '), ""},
        {"x\t" + std::string(14, ' '), "x"},
        {" \t\r\n  y  " + std::string(7, ' '), "y"},
        {"       \tq\n" + std::string(6, ' '), "q"},
        {"\v x" + std::string(13, ' '), "\v x"},
        {"  ab", "ab"},
        {"", ""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.stored);
        CHECK(std::string(StoredTextValue(c.stored.data(), c.stored.size())) == c.value);
    }
}

TEST_CASE("FormatRecordLine writes what ReadField reads, field by field") {
    TemporaryFolder scratch("termlink-tables");
    const std::string path = scratch.Path("r.dbf");
    const std::vector<DbfFieldDescriptor> fields = Fields(kMixedFields);
    // There are 13 values and 13 records, and the index wraps, so each value lands in each field
    // once. Field D, number 3, gets "+0012" in record 0 and "-2147483648" in record 12. The
    // 17-byte first value fills F exactly and is too long for the other fields.
    const std::vector<std::string> values = {
        "abcdefghijklmnopq", "  x  ", "-2147483648", "+0012", "\t a \t",    "1234567890123", "",
        "2147483647",        "0",     "a b c d e f", "  -7 ", "zzzzzzzz z", "   1.5"};
    {
        DbfTable table;
        REQUIRE(table.Create(path.c_str()) == DbfResult::Ok);
        REQUIRE(table.WriteFields(fields.data(), static_cast<int>(fields.size())) == DbfResult::Ok);
        // Values in every field, each record starting one value further on.
        for (std::size_t record = 0; record < values.size(); ++record) {
            REQUIRE(table.AppendBlankRecord() == DbfResult::Ok);
            for (std::int16_t field = 0; field < static_cast<std::int16_t>(fields.size());
                 ++field) {
                const std::string& value = values[(record + field) % values.size()];
                REQUIRE(table.WriteField(field, value) == DbfResult::Ok);
            }
        }
        // The same path is opened again below, so the writing table must have closed successfully
        // first.
        REQUIRE(table.Close() == DbfResult::Ok);
    }
    DbfTable table;
    REQUIRE(table.Open(path.c_str()) == DbfResult::Ok);
    const RecordLayout layout = LayoutOf(table);
    for (std::int32_t record = 0; record < static_cast<std::int32_t>(values.size()); ++record) {
        CAPTURE(record);
        REQUIRE(table.SelectRecord(record) == DbfResult::Ok);
        std::string expected;
        for (std::int16_t field = 0; field < table.FieldCount(); ++field) {
            char text[kDbfFieldTextBytes];
            REQUIRE(table.ReadField(field, text) == DbfResult::Ok);
            // The delimiter goes before each field except the first, so seven fields give six
            // semicolons and none before the CR LF.
            expected += (field > 0 ? ";" : "") + std::string(text);
        }
        expected += "\r\n";
        const char* bytes = table.CurrentRecordBytes();
        REQUIRE(bytes != nullptr);
        // The layout gives the buffer size for the longest line it can produce. The text is taken
        // by the returned length, not by a closing zero.
        std::vector<char> line(layout.longestLine);
        const std::size_t length = FormatRecordLine(layout, bytes, ';', line.data());
        CHECK(std::string(line.data(), length) == expected);
    }
    // Index 13 is one past the last record. Selecting it succeeds but leaves no current record, so
    // an Ok from SelectRecord does not by itself mean there are bytes to read.
    REQUIRE(table.SelectRecord(static_cast<std::int32_t>(values.size())) == DbfResult::Ok);
    CHECK(table.CurrentRecordBytes() == nullptr);
}

// Each line is stored twice in one new table, first field by field and then by the record loop,
// and the two records must match byte for byte.
TEST_CASE("StoreRecordLine stores what StoreDelimitedLine stores, wherever the delimiters fall") {
    // Six commas make exactly seven pieces for the seven fields, and seven commas make one too
    // many. The fourth piece, -2147483649, falls into the integer field and is one below the
    // 32-bit range.
    std::vector<std::string> lines = {"",
                                      ",,,,,,",
                                      ",,,,,,,",
                                      "a,b,c,-17,e,f,1.5,extra",
                                      "  x  ,\ty\t, z,  +42 ,,,",
                                      "99999999999,1234567890123456789012345,,-2147483649",
                                      "no delimiter at all in this line"};
    // A delimiter at every place of the first two words of a line, the rest of it long pieces.
    for (std::size_t at = 0; at <= 17; ++at)
        lines.push_back(std::string(at, 'p') + "," + std::string(17 - at, 'q') + ",123456789,r");
    // With '\0' as delimiter the line is not split, so even its commas belong to the first field.
    for (const char delimiter : {',', '\0'}) {
        for (const std::string& line : lines) {
            CAPTURE(line);
            // Shown as a number, because a zero byte would be unreadable in a failure message.
            CAPTURE(static_cast<int>(delimiter));
            TemporaryFolder scratch("termlink-tables");
            DbfTable table;
            REQUIRE(table.Create(scratch.Path("s.dbf").c_str()) == DbfResult::Ok);
            const std::vector<DbfFieldDescriptor> fields = Fields(kMixedFields);
            REQUIRE(table.WriteFields(fields.data(), static_cast<int>(fields.size())) ==
                    DbfResult::Ok);
            const std::size_t recordLength = table.Header().recordLength;
            REQUIRE(table.AppendBlankRecord() == DbfResult::Ok);
            const bool byField = StoreDelimitedLine(line, delimiter, table);
            // Copied before the next append, which starts a new pending record. The explicit
            // length keeps zero bytes, such as those in the integer field.
            const std::string expected(table.PendingRecordBytes(), recordLength);
            REQUIRE(table.AppendBlankRecord() == DbfResult::Ok);
            char* record = table.PendingRecordBytes();
            REQUIRE(record != nullptr);
            CHECK(StoreRecordLine(LayoutOf(table), line, delimiter, record) == byField);
            // Compared even when both calls return false, since the pieces that do have a field
            // are still stored.
            CHECK(std::string(record, recordLength) == expected);
        }
    }
}
