// The table layer: the bytes it writes, what it reads, and the files it refuses.
#include <doctest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/local_clock.h"
#include "table_files.h"
#include "tables/dbf_table.h"
#include "tables/field_text.h"

using namespace termlink;
using namespace tabletest;

namespace {

DbfFieldDescriptor Field(const char* name, char type, int length, int decimals = 0) {
    DbfFieldDescriptor descriptor{};
    std::strncpy(descriptor.fieldName, name, sizeof descriptor.fieldName - 1);
    descriptor.fieldType = type;
    descriptor.fieldLength = static_cast<std::uint8_t>(length);
    descriptor.decimalCount = static_cast<std::uint8_t>(decimals);
    return descriptor;
}

// Creates path with the given fields; the table stays open.
void CreateTable(const std::string& path, const std::vector<DbfFieldDescriptor>& fields,
                 DbfTable& table) {
    REQUIRE(DbfCreate(path.c_str(), table) == DbfOk);
    REQUIRE(DbfWriteFields(fields.data(), static_cast<int>(fields.size()), table) == DbfOk);
}

std::string ReadText(std::int16_t field, DbfTable& table) {
    char text[kDbfFieldTextBytes];
    REQUIRE(DbfReadField(field, text, table) == DbfOk);
    return text;
}

}  // namespace

TEST_CASE("A created table: header, descriptors with offsets and the terminator") {
    TemporaryFolder scratch("termlink-tables");
    const std::string path = scratch.Path("t.dbf");
    DbfTable table;
    CreateTable(path, {Field("NAME", 'C', 10), Field("AMOUNT", 'N', 8, 2), Field("ID", 'I', 4)},
                table);
    CHECK(table.header.headerLength == 129);
    CHECK(table.header.recordLength == 23);
    CHECK(DbfFieldPosition(0, table) == 1);
    CHECK(DbfFieldPosition(1, table) == 11);
    CHECK(DbfFieldPosition(2, table) == 19);
    CHECK(DbfFieldPosition(3, table) == DbfNoSuchField);
    CHECK(DbfFieldPosition(-1, table) == DbfNoSuchField);
    REQUIRE(DbfClose(table) == DbfOk);

    const std::string bytes = ReadWholeFileAsString(path);
    REQUIRE(bytes.size() == 129);  // no records, so no end marker
    const platform::LocalDateTime today = platform::LocalClock();
    CHECK(bytes[0] == 3);
    CHECK(bytes[1] == today.year % 100);
    CHECK(bytes[2] == today.month);
    CHECK(bytes[3] == today.day);
    CHECK(GetLittle(bytes, 4, 4) == 0);
    CHECK(GetLittle(bytes, 8, 2) == 129);
    CHECK(GetLittle(bytes, 10, 2) == 23);
    CHECK(bytes.substr(12, 20) == std::string(20, '\0'));
    const std::string names[] = {"NAME", "AMOUNT", "ID"};
    const char types[] = {'C', 'N', 'I'};
    const std::uint32_t offsets[] = {1, 11, 19}, lengths[] = {10, 8, 4}, decimals[] = {0, 2, 0};
    for (int i = 0; i < 3; ++i) {
        const std::string descriptor = bytes.substr(32 + 32 * i, 32);
        CAPTURE(i);
        CHECK(descriptor.substr(0, 11) == names[i] + std::string(11 - names[i].size(), '\0'));
        CHECK(descriptor[11] == types[i]);
        CHECK(GetLittle(descriptor, 12, 4) == offsets[i]);
        CHECK(GetLittle(descriptor, 16, 1) == lengths[i]);
        CHECK(GetLittle(descriptor, 17, 1) == decimals[i]);
        CHECK(descriptor.substr(18) == std::string(14, '\0'));
    }
    CHECK(bytes[128] == '\x0D');
}

TEST_CASE("A table without fields: records of one flag byte, each over the previous end marker") {
    TemporaryFolder scratch("termlink-tables");
    const std::string path = scratch.Path("empty.dbf");
    DbfTable table;
    CreateTable(path, {}, table);
    CHECK(table.header.headerLength == 33);
    CHECK(table.header.recordLength == 1);

    REQUIRE(DbfAppendBlankRecord(table) == DbfOk);
    REQUIRE(DbfFlush(table) == DbfOk);
    std::string bytes = ReadWholeFileAsString(path);
    REQUIRE(bytes.size() == 35);
    CHECK(bytes[32] == '\x0D');
    CHECK(bytes.substr(33) == " \x1A");
    CHECK(GetLittle(bytes, 4, 4) == 1);
    CHECK(DbfWriteField(0, "x", table) == DbfNoSuchField);

    REQUIRE(DbfAppendBlankRecord(table) == DbfOk);
    REQUIRE(DbfClose(table) == DbfOk);
    bytes = ReadWholeFileAsString(path);
    CHECK(bytes.substr(33) == "  \x1A");
    CHECK(GetLittle(bytes, 4, 4) == 2);
}

TEST_CASE("Records of 1024 and 1025 bytes are appended whole, with the end marker after them") {
    for (const int recordLength : {1024, 1025}) {
        CAPTURE(recordLength);
        TemporaryFolder scratch("termlink-tables");
        const std::string path = scratch.Path("wide.dbf");
        // 1 + 4 * 255 = 1021 bytes; the last field makes up the rest.
        std::vector<DbfFieldDescriptor> fields(4, Field("F", 'C', 255));
        fields.push_back(Field("LAST", 'C', recordLength - 1021));
        DbfTable table;
        CreateTable(path, fields, table);
        REQUIRE(table.header.recordLength == recordLength);
        REQUIRE(DbfAppendBlankRecord(table) == DbfOk);
        REQUIRE(DbfClose(table) == DbfOk);
        const std::string bytes = ReadWholeFileAsString(path);
        const std::size_t headerLength = 32 + 5 * 32 + 1;
        REQUIRE(bytes.size() == headerLength + recordLength + 1);
        CHECK(bytes.substr(headerLength) == std::string(recordLength, ' ') + "\x1A");
    }
}

TEST_CASE("Field values: stored bytes and the text read back") {
    struct Case {
        DbfFieldDescriptor field;
        const char* written;
        std::string stored;
        const char* read;
    };
    const Case cases[] = {
        {Field("C", 'C', 5), "  abc  ", "abc  ", "abc"},
        {Field("C", 'C', 5), "abcdefg", "abcde", "abcde"},
        {Field("C", 'C', 5), "", "     ", ""},
        {Field("C", 'C', 5), "\t\r\n a b\n", "a b  ", "a b"},
        {Field("N", 'N', 6, 2), "  3.5", "3.5   ", "3.5"},
        {Field("I", 'I', 4), " -17", "\xEF\xFF\xFF\xFF", "-17"},
        {Field("I", 'I', 4), "x", std::string(4, '\0'), "0"},
        {Field("I", 'I', 4), "+42abc", IntegerBytes(42), "42"},
        {Field("I", 'I', 4), "2147483647", IntegerBytes(2147483647), "2147483647"},
        {Field("I", 'I', 4), "-2147483648", IntegerBytes(INT32_MIN), "-2147483648"},
        {Field("I", 'I', 4), "99999999999999", IntegerBytes(INT32_MAX), "2147483647"},
        {Field("I", 'I', 4), "-99999999999999", IntegerBytes(INT32_MIN), "-2147483648"},
        {Field("Z", 'C', 0), "ignored", "", ""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.written);
        TemporaryFolder scratch("termlink-tables");
        const std::string path = scratch.Path("v.dbf");
        DbfTable table;
        CreateTable(path, {Field("A", 'C', 2), c.field}, table);
        REQUIRE(DbfAppendBlankRecord(table) == DbfOk);
        REQUIRE(DbfWriteField(1, c.written, table) == DbfOk);
        CHECK(ReadText(1, table) == c.read);
        REQUIRE(DbfClose(table) == DbfOk);

        const std::string bytes = ReadWholeFileAsString(path);
        const std::size_t record = 32 + 2 * 32 + 1;
        CHECK(bytes.substr(record, 3) == "   ");
        CHECK(bytes.substr(record + 3, c.stored.size()) == c.stored);
        CHECK(bytes.back() == '\x1A');

        REQUIRE(DbfOpen(path.c_str(), table) == DbfOk);
        CHECK(ReadText(1, table) == c.read);
        DbfClose(table);
    }
}

TEST_CASE("A value longer than any buffer is cut to its field like any other") {
    TemporaryFolder scratch("termlink-tables");
    const std::string path = scratch.Path("long.dbf");
    DbfTable table;
    CreateTable(path, {Field("WIDE", 'C', 200)}, table);
    CHECK(table.header.recordLength == 201);
    REQUIRE(DbfAppendBlankRecord(table) == DbfOk);
    const std::string value = std::string(3000, ' ') + std::string(5000, 'v');
    REQUIRE(DbfWriteField(0, value.c_str(), table) == DbfOk);
    CHECK(ReadText(0, table) == std::string(200, 'v'));
    DbfClose(table);
}

TEST_CASE("Writing into an existing table changes only the field written") {
    TemporaryFolder scratch("termlink-tables");
    const std::string path = scratch.Path("edit.dbf");
    DbfImage image;
    image.fields = {{"A", 'C', 3, 0}, {"B", 'C', 3, 0}};
    image.records = {" aaabbb", " cccddd"};
    REQUIRE(WriteWholeFileFromString(path, image.Bytes()));
    DbfTable table;
    REQUIRE(DbfOpen(path.c_str(), table) == DbfOk);
    REQUIRE(DbfSelectRecord(1, table) == DbfOk);
    CHECK(ReadText(0, table) == "ccc");
    REQUIRE(DbfWriteField(0, "x", table) == DbfOk);
    CHECK(ReadText(0, table) == "x");
    CHECK(ReadText(1, table) == "ddd");
    REQUIRE(DbfClose(table) == DbfOk);
    image.records[1] = " x  ddd";
    CHECK(ReadWholeFileAsString(path) == image.Bytes());
}

TEST_CASE("Reading a table written by another program") {
    TemporaryFolder scratch("termlink-tables");
    const std::string path = scratch.Path("other.dbf");
    DbfImage image;
    image.fields = {{"NAME", 'C', 6, 0}, {"QTY", 'N', 5, 2}, {"ID", 'I', 4, 0}, {"OK", 'L', 1, 0}};
    image.records = {
        " Anna   1.50" + IntegerBytes(7) + "T",
        "*Bernd 12.00" + IntegerBytes(-1) + "F",  // deleted: read like any other
        std::string(" ab\0cd      ", 12) + IntegerBytes(0) + "?",  // text ends at a zero byte
    };
    REQUIRE(WriteWholeFileFromString(path, image.Bytes()));

    DbfTable table;
    REQUIRE(DbfOpen(path.c_str(), table) == DbfOk);
    CHECK(table.fieldCount == 4);
    CHECK(table.header.recordCount == 3);
    CHECK(table.currentRecord == 0);
    CHECK(DbfFieldPosition(3, table) == 16);
    const std::vector<std::vector<std::string>> expected = {
        {"Anna", "1.50", "7", "T"}, {"Bernd", "12.00", "-1", "F"}, {"ab", "", "0", "?"}};
    for (int record = 0; record < 3; ++record) {
        REQUIRE(DbfSelectRecord(record, table) == DbfOk);
        for (std::int16_t field = 0; field < 4; ++field) {
            CAPTURE(record);
            CAPTURE(field);
            CHECK(ReadText(field, table) == expected[record][field]);
        }
    }
    CHECK(DbfRecordPosition(1, table) == image.HeaderLength() + image.RecordLength());

    // The place after the last record can be selected, but holds no field.
    CHECK(DbfSelectRecord(3, table) == DbfOk);
    char text[kDbfFieldTextBytes];
    CHECK(DbfReadField(0, text, table) == DbfNoSuchRecord);
    CHECK(DbfWriteField(0, "x", table) == DbfNoSuchRecord);
    CHECK(DbfSelectRecord(4, table) == DbfNoSuchRecord);
    CHECK(DbfSelectRecord(-1, table) == DbfNoSuchRecord);
    CHECK(DbfRecordPosition(3, table) == DbfNoSuchRecord);
    CHECK(DbfClose(table) == DbfOk);
    CHECK(table.file == nullptr);
    CHECK(table.fieldCount == 0);
}

TEST_CASE("The field count follows headerLength, with the extension block for version 0x30") {
    for (const std::uint8_t version : {std::uint8_t{0x30}, std::uint8_t{3}}) {
        CAPTURE(int{version});
        TemporaryFolder scratch("termlink-tables");
        const std::string path = scratch.Path("v.dbf");
        DbfImage image;
        image.version = version;
        image.fields = std::vector<FieldLayout>(10, FieldLayout{"F", 'C', 2, 0});
        image.headerLengthOverride = 360;
        image.records = {" " + std::string(20, 'x')};
        REQUIRE(WriteWholeFileFromString(path, image.Bytes()));
        DbfTable table;
        REQUIRE(DbfOpen(path.c_str(), table) == DbfOk);
        CHECK(table.fieldCount == (version == 0x30 ? 2 : 10));
        CHECK(DbfRecordPosition(0, table) == 360);
        DbfClose(table);
    }
}

TEST_CASE("Files that hold no table this layer can read") {
    struct Case {
        const char* what;
        DbfImage image;
        std::size_t cutTo;  // 0: keep the whole image
        int result;
    };
    DbfImage valid;
    valid.fields = {{"A", 'C', 10, 0}, {"B", 'C', 10, 0}};
    valid.records = std::vector<std::string>(3, " " + std::string(20, 'a'));

    std::vector<Case> cases;
    cases.push_back({"63 bytes", valid, 63, DbfFileTooShort});
    cases.push_back({"descriptors cut short", valid, 64, DbfFileFailed});
    DbfImage image = valid;
    image.headerLengthOverride = 32;
    cases.push_back({"headerLength below 33", image, 0, DbfBadLayout});
    image = valid;
    image.version = 0x30;
    image.headerLengthOverride = 295;
    cases.push_back({"headerLength below 296 with version 0x30", image, 0, DbfBadLayout});
    image = valid;
    image.fields = std::vector<FieldLayout>(257, FieldLayout{"F", 'C', 1, 0});
    image.records.clear();
    cases.push_back({"257 fields", image, 0, DbfBadLayout});
    image = valid;
    image.fields[1] = {"I", 'I', 2, 0};
    image.records = std::vector<std::string>(3, " " + std::string(12, 'a'));
    cases.push_back({"an 'I' field of 2 bytes", image, 0, DbfBadLayout});
    image = valid;
    image.recordLengthOverride = 20;
    cases.push_back({"fields past the end of the record", image, 0, DbfBadLayout});
    image = valid;
    image.fields.clear();
    image.recordLengthOverride = 0;
    image.records.clear();
    image.endMarker = false;
    image.headerLengthOverride = 64;
    cases.push_back({"records of no bytes", image, 0, DbfBadLayout});

    for (const Case& c : cases) {
        INFO(std::string(c.what));
        TemporaryFolder scratch("termlink-tables");
        const std::string path = scratch.Path("bad.dbf");
        std::string bytes = c.image.Bytes();
        if (c.cutTo > 0) bytes.resize(c.cutTo);
        REQUIRE(WriteWholeFileFromString(path, bytes));
        DbfTable table;
        CHECK(DbfOpen(path.c_str(), table) == c.result);
        CHECK(table.file == nullptr);
        CHECK(table.fieldCount == 0);
        CHECK(table.header.recordCount == 0);
    }
}

TEST_CASE("A table with up to 256 fields and a 64-byte file open") {
    TemporaryFolder scratch("termlink-tables");
    DbfImage wide;
    wide.fields = std::vector<FieldLayout>(256, FieldLayout{"F", 'C', 255, 0});
    wide.records = {" " + std::string(256 * 255, 'w')};
    REQUIRE(WriteWholeFileFromString(scratch.Path("wide.dbf"), wide.Bytes()));
    DbfTable table;
    REQUIRE(DbfOpen(scratch.Path("wide.dbf").c_str(), table) == DbfOk);
    CHECK(table.fieldCount == 256);
    CHECK(ReadText(255, table) == std::string(255, 'w'));
    DbfClose(table);

    DbfImage small;
    small.records.clear();
    small.headerLengthOverride = 63;
    small.endMarker = true;
    const std::string bytes = small.Bytes();
    REQUIRE(bytes.size() == 64);
    REQUIRE(WriteWholeFileFromString(scratch.Path("small.dbf"), bytes));
    REQUIRE(DbfOpen(scratch.Path("small.dbf").c_str(), table) == DbfOk);
    CHECK(table.fieldCount == 0);
    DbfClose(table);
}

TEST_CASE("A header that counts more records than the file holds gives only the records held") {
    TemporaryFolder scratch("termlink-tables");
    const std::string path = scratch.Path("cut.dbf");
    DbfImage image;
    image.fields = {{"A", 'C', 3, 0}};
    image.records = {" one", " two", " six"};
    image.recordCountOverride = 1000000;
    std::string bytes = image.Bytes();
    bytes.resize(bytes.size() - 3);  // the third record is cut short
    REQUIRE(WriteWholeFileFromString(path, bytes));
    DbfTable table;
    REQUIRE(DbfOpen(path.c_str(), table) == DbfOk);
    CHECK(DbfSelectRecord(1, table) == DbfOk);
    CHECK(ReadText(0, table) == "two");
    CHECK(DbfSelectRecord(2, table) == DbfNoSuchRecord);
    CHECK(DbfRecordPosition(2, table) == DbfNoSuchRecord);
    DbfClose(table);
}

TEST_CASE("Missing and read-only files are not opened") {
    TemporaryFolder scratch("termlink-tables");
    DbfTable table;
    CHECK(DbfOpen(scratch.Path("missing.dbf").c_str(), table) == DbfFileFailed);
    CHECK(DbfOpen(nullptr, table) == DbfFileFailed);
    CHECK(DbfCreate(scratch.Path("no/such/folder.dbf").c_str(), table) == DbfFileFailed);
    CHECK(table.file == nullptr);

    DbfImage image;
    image.fields = {{"A", 'C', 40, 0}};
    image.records = {" " + std::string(40, 'r')};
    const std::string path = scratch.Path("readonly.dbf");
    REQUIRE(WriteWholeFileFromString(path, image.Bytes()));
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A privileged user may write any file; the refusal can only be seen without privileges.
    std::FILE* probe = std::fopen(path.c_str(), "rb+");
    if (probe != nullptr) {
        std::fclose(probe);
        MESSAGE("read-only files are writable for this user; refusal not observable");
    } else {
        CHECK(DbfOpen(path.c_str(), table) == DbfFileFailed);
    }
    fs::permissions(path, fs::perms::owner_all);
}

TEST_CASE("The count on disk never includes a record that is not written in full") {
    TemporaryFolder scratch("termlink-tables");
    const std::string path = scratch.Path("grow.dbf");
    DbfTable table;
    CreateTable(path, {Field("N", 'C', 10), Field("PAD", 'C', 90)}, table);
    const int records = 30000;  // about 3 MB: many batches
    for (int record = 0; record < records; ++record) {
        REQUIRE(DbfAppendBlankRecord(table) == DbfOk);
        REQUIRE(DbfWriteField(0, std::to_string(record).c_str(), table) == DbfOk);
        if (record % 997 != 0) continue;
        // Look at the file as another program would while the table is being written.
        const std::string bytes = ReadWholeFileAsString(path);
        CAPTURE(record);
        REQUIRE(bytes.size() >= 97);  // the table without records is on disk from the start
        const std::uint32_t onDisk = GetLittle(bytes, 4, 4);
        REQUIRE(onDisk <= static_cast<std::uint32_t>(record) + 1);
        if (onDisk == 0) continue;
        const std::size_t end = 97 + 101 * std::size_t{onDisk};
        REQUIRE(bytes.size() > end);
        CHECK(bytes[end] == '\x1A');
        CHECK(bytes.substr(end - 101 + 1, 10).find(std::to_string(onDisk - 1)) == 0);
    }
    REQUIRE(DbfClose(table) == DbfOk);
    const std::string bytes = ReadWholeFileAsString(path);
    CHECK(GetLittle(bytes, 4, 4) == static_cast<std::uint32_t>(records));
    CHECK(bytes.size() == 97u + 101u * records + 1u);
    CHECK(bytes.back() == '\x1A');
    REQUIRE(DbfOpen(path.c_str(), table) == DbfOk);
    REQUIRE(DbfSelectRecord(records - 1, table) == DbfOk);
    CHECK(ReadText(0, table) == std::to_string(records - 1));
    DbfClose(table);
}

TEST_CASE("TrimBlanks removes spaces, tabs, CR and LF at both ends only") {
    struct Case {
        const char* text;
        const char* trimmed;
    };
    const Case cases[] = {{"  abc  ", "abc"}, {"\t\r\n", ""}, {"", ""}, {"a b", "a b"},
                          {"\n x\ty \r", "x\ty"}, {"\v x", "\v x"}};
    for (const Case& c : cases) {
        char text[32];
        std::strcpy(text, c.text);
        CHECK(TrimBlanks(text) == text);
        CHECK(std::string(text) == c.trimmed);
    }
    CHECK(TrimBlanks(nullptr) == nullptr);
}
