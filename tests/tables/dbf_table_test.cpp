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
using namespace termlink::testing;

namespace {

// Tests DbfTable from two sides: tables it creates are compared with the expected bytes on disk,
// and images built by DbfImage, some of them damaged, are given to Open. A new table needs Create,
// then WriteFields, then its records. Reading and writing fields works on one current record,
// which AppendBlankRecord or SelectRecord sets. Appended records may wait in memory, so a test
// that examines the file calls Flush or Close first, or allows for a file that lags behind. The
// table object can be opened again after it was closed.
DbfFieldDescriptor Field(const char* name, char type, int length, int decimals = 0) {
    DbfFieldDescriptor descriptor{};
    // The descriptor starts zeroed and the copy leaves out the last byte, so a name of up to 10
    // characters is followed by at least one zero.
    std::strncpy(descriptor.fieldName, name, sizeof descriptor.fieldName - 1);
    descriptor.fieldType = type;
    descriptor.fieldLength = static_cast<std::uint8_t>(length);
    descriptor.decimalCount = static_cast<std::uint8_t>(decimals);
    return descriptor;
}

// Creates path with the given fields; the table stays open.
void CreateTable(const std::string& path, const std::vector<DbfFieldDescriptor>& fields,
                 DbfTable& table) {
    // The fields come right after Create because they fix the header and record lengths that
    // appending and positions depend on. An empty list is allowed and gives records of a flag byte
    // alone.
    REQUIRE(table.Create(path.c_str()) == DbfResult::Ok);
    REQUIRE(table.WriteFields(fields.data(), static_cast<int>(fields.size())) == DbfResult::Ok);
}

// Reads from the current record, so the caller selects or appends one first. The result is taken
// as zero-terminated text, and a zero byte inside a stored value therefore ends it.
std::string ReadText(std::int16_t field, DbfTable& table) {
    char text[kDbfFieldTextBytes];
    REQUIRE(table.ReadField(field, text) == DbfResult::Ok);
    return text;
}

}  // namespace

TEST_CASE("A created table: header, descriptors with offsets and the terminator") {
    TemporaryFolder scratch("termlink-tables");
    const std::string path = scratch.Path("t.dbf");
    DbfTable table;
    CreateTable(path, {Field("NAME", 'C', 10), Field("AMOUNT", 'N', 8, 2), Field("ID", 'I', 4)},
                table);
    // The header is 32 bytes, three descriptors add 96 and the terminator 1, which makes 129. A
    // record is the flag and 10 + 8 + 4 bytes, so 23.
    CHECK(table.Header().headerLength == 129);
    CHECK(table.Header().recordLength == 23);
    // Positions count from the start of the record with the flag at 0: 1, then 1 + 10 = 11, then
    // 11 + 8 = 19. An index outside the fields, on either side, gives no position.
    CHECK(table.FieldPosition(0) == 1);
    CHECK(table.FieldPosition(1) == 11);
    CHECK(table.FieldPosition(2) == 19);
    CHECK_FALSE(table.FieldPosition(3).has_value());
    CHECK_FALSE(table.FieldPosition(-1).has_value());
    REQUIRE(table.Close() == DbfResult::Ok);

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
        // The name takes 11 bytes with zeros up to the end, so "NAME" is followed by seven of
        // them. The type letter comes directly after, at byte 11.
        CHECK(descriptor.substr(0, 11) == names[i] + std::string(11 - names[i].size(), '\0'));
        CHECK(descriptor[11] == types[i]);
        CHECK(GetLittle(descriptor, 12, 4) == offsets[i]);
        CHECK(GetLittle(descriptor, 16, 1) == lengths[i]);
        CHECK(GetLittle(descriptor, 17, 1) == decimals[i]);
        CHECK(descriptor.substr(18) == std::string(14, '\0'));
    }
    // The terminator follows the last descriptor, at 32 + 3 * 32 = 128.
    CHECK(bytes[128] == '\x0D');
}

TEST_CASE("A table without fields: records of one flag byte, each over the previous end marker") {
    TemporaryFolder scratch("termlink-tables");
    const std::string path = scratch.Path("empty.dbf");
    DbfTable table;
    CreateTable(path, {}, table);
    CHECK(table.Header().headerLength == 33);
    CHECK(table.Header().recordLength == 1);

    REQUIRE(table.AppendBlankRecord() == DbfResult::Ok);
    // Flush brings the record to disk while the table stays open, so the next append has to
    // continue from a file that already ends with a marker.
    REQUIRE(table.Flush() == DbfResult::Ok);
    std::string bytes = ReadWholeFileAsString(path);
    // The header takes 33 bytes, the record's flag one and the end marker one.
    REQUIRE(bytes.size() == 35);
    CHECK(bytes[32] == '\x0D');
    CHECK(bytes.substr(33) == " \x1A");
    CHECK(GetLittle(bytes, 4, 4) == 1);
    CHECK(table.WriteField(0, "x") == DbfResult::NoSuchField);

    // The new flag replaces the marker at byte 34 and a new marker goes to byte 35. Appending at
    // the end of the file instead would leave a stray 0x1A between the two records.
    REQUIRE(table.AppendBlankRecord() == DbfResult::Ok);
    REQUIRE(table.Close() == DbfResult::Ok);
    bytes = ReadWholeFileAsString(path);
    CHECK(bytes.substr(33) == "  \x1A");
    CHECK(GetLittle(bytes, 4, 4) == 2);
}

TEST_CASE("Records of 1024 and 1025 bytes are appended whole, with the end marker after them") {
    // The two lengths lie on either side of 1024, so a record written in pieces of that size would
    // need a second piece for the longer one.
    for (const int recordLength : {1024, 1025}) {
        CAPTURE(recordLength);
        TemporaryFolder scratch("termlink-tables");
        const std::string path = scratch.Path("wide.dbf");
        // 1 + 4 * 255 = 1021 bytes; the last field makes up the rest.
        std::vector<DbfFieldDescriptor> fields(4, Field("F", 'C', 255));
        fields.push_back(Field("LAST", 'C', recordLength - 1021));
        DbfTable table;
        CreateTable(path, fields, table);
        REQUIRE(table.Header().recordLength == recordLength);
        REQUIRE(table.AppendBlankRecord() == DbfResult::Ok);
        REQUIRE(table.Close() == DbfResult::Ok);
        const std::string bytes = ReadWholeFileAsString(path);
        const std::size_t headerLength = 32 + 5 * 32 + 1;
        // With five descriptors the header is 193 bytes, so the longer record gives a file of 193
        // + 1025 + 1 = 1219 bytes.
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
    // Text fields drop blanks at the front, then cut or pad to the field's length. Integers are
    // read up to the first character that is not a digit: "+42abc" gives 42 and "x" gives 0.
    // Values outside 32 bits stop at the nearest limit, so 2147483648 becomes 2147483647. They are
    // stored low byte first, which makes -17 the bytes EF FF FF FF.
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
        {Field("I", 'I', 4), "2147483648", IntegerBytes(INT32_MAX), "2147483647"},
        {Field("I", 'I', 4), "-2147483649", IntegerBytes(INT32_MIN), "-2147483648"},
        {Field("I", 'I', 4), "9999999999x", IntegerBytes(INT32_MAX), "2147483647"},
        {Field("I", 'I', 4), "-000000000012", IntegerBytes(-12), "-12"},
        {Field("I", 'I', 4), "999999999", IntegerBytes(999999999), "999999999"},
        {Field("Z", 'C', 0), "ignored", "", ""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.written);
        TemporaryFolder scratch("termlink-tables");
        const std::string path = scratch.Path("v.dbf");
        DbfTable table;
        // The 2-byte field in front stays blank, so a write that starts too early would show up in
        // it.
        CreateTable(path, {Field("A", 'C', 2), c.field}, table);
        REQUIRE(table.AppendBlankRecord() == DbfResult::Ok);
        REQUIRE(table.WriteField(1, c.written) == DbfResult::Ok);
        // Read once before the table is closed and once more after it is opened again: a value
        // must look the same from the open table and from the file.
        CHECK(ReadText(1, table) == c.read);
        REQUIRE(table.Close() == DbfResult::Ok);

        const std::string bytes = ReadWholeFileAsString(path);
        // The first record starts at 32 + 64 + 1 = 97. The flag and the blank first field take 3
        // bytes, and the tested field comes after them.
        const std::size_t record = 32 + 2 * 32 + 1;
        CHECK(bytes.substr(record, 3) == "   ");
        CHECK(bytes.substr(record + 3, c.stored.size()) == c.stored);
        CHECK(bytes.back() == '\x1A');

        // Open makes the first record current, so no SelectRecord is needed before reading.
        REQUIRE(table.Open(path.c_str()) == DbfResult::Ok);
        CHECK(ReadText(1, table) == c.read);
    }
}

TEST_CASE("A value longer than any buffer is cut to its field like any other") {
    TemporaryFolder scratch("termlink-tables");
    const std::string path = scratch.Path("long.dbf");
    DbfTable table;
    CreateTable(path, {Field("WIDE", 'C', 200)}, table);
    CHECK(table.Header().recordLength == 201);
    REQUIRE(table.AppendBlankRecord() == DbfResult::Ok);
    // The 3000 blanks are longer than the field. They have to be skipped before the value is cut
    // to 200 bytes; in the other order the field would be blank.
    const std::string value = std::string(3000, ' ') + std::string(5000, 'v');
    REQUIRE(table.WriteField(0, value.c_str()) == DbfResult::Ok);
    CHECK(ReadText(0, table) == std::string(200, 'v'));
}

TEST_CASE("Writing into an existing table changes only the field written") {
    TemporaryFolder scratch("termlink-tables");
    const std::string path = scratch.Path("edit.dbf");
    DbfImage image;
    image.fields = {{"A", 'C', 3, 0}, {"B", 'C', 3, 0}};
    image.records = {" aaabbb", " cccddd"};
    REQUIRE(WriteWholeFileFromString(path, image.Bytes()));
    DbfTable table;
    REQUIRE(table.Open(path.c_str()) == DbfResult::Ok);
    REQUIRE(table.SelectRecord(1) == DbfResult::Ok);
    CHECK(ReadText(0, table) == "ccc");
    // The shorter value must be padded to "x  ", or the old "cc" would remain behind it.
    REQUIRE(table.WriteField(0, "x") == DbfResult::Ok);
    CHECK(ReadText(0, table) == "x");
    CHECK(ReadText(1, table) == "ddd");
    REQUIRE(table.Close() == DbfResult::Ok);
    image.records[1] = " x  ddd";
    // The whole file is compared, so the edit must also leave the date, the record count and the
    // end marker in the file as they were.
    CHECK(ReadWholeFileAsString(path) == image.Bytes());
}

TEST_CASE("Reading a table written by another program") {
    TemporaryFolder scratch("termlink-tables");
    const std::string path = scratch.Path("other.dbf");
    DbfImage image;
    image.fields = {{"NAME", 'C', 6, 0}, {"QTY", 'N', 5, 2}, {"ID", 'I', 4, 0}, {"OK", 'L', 1, 0}};
    // Each record is 17 bytes: the flag and 6 + 5 + 4 + 1. The third is built with an explicit
    // length of 12 so that the zero byte inside the name is kept. Reading that name gives "ab",
    // and the "cd" behind the zero is ignored.
    image.records = {
        " Anna   1.50" + IntegerBytes(7) + "T",
        "*Bernd 12.00" + IntegerBytes(-1) + "F",                   // deleted: read like any other
        std::string(" ab\0cd      ", 12) + IntegerBytes(0) + "?",  // text ends at a zero byte
    };
    REQUIRE(WriteWholeFileFromString(path, image.Bytes()));

    DbfTable table;
    REQUIRE(table.Open(path.c_str()) == DbfResult::Ok);
    CHECK(table.FieldCount() == 4);
    CHECK(table.Header().recordCount == 3);
    CHECK(table.CurrentRecord() == 0);
    CHECK(table.FieldPosition(3) == 16);
    const std::vector<std::vector<std::string>> expected = {
        {"Anna", "1.50", "7", "T"}, {"Bernd", "12.00", "-1", "F"}, {"ab", "", "0", "?"}};
    for (int record = 0; record < 3; ++record) {
        REQUIRE(table.SelectRecord(record) == DbfResult::Ok);
        for (std::int16_t field = 0; field < 4; ++field) {
            CAPTURE(record);
            CAPTURE(field);
            CHECK(ReadText(field, table) == expected[record][field]);
        }
    }
    // Record positions count from the start of the file: header length plus index times record
    // length.
    CHECK(table.RecordPosition(1) == image.HeaderLength() + image.RecordLength());

    // The place after the last record can be selected, but holds no field.
    CHECK(table.SelectRecord(3) == DbfResult::Ok);
    // Selecting index 3 succeeds, yet reading, writing and RecordPosition refuse it, so a
    // successful SelectRecord alone does not mean that there is a record to read.
    char text[kDbfFieldTextBytes];
    CHECK(table.ReadField(0, text) == DbfResult::NoSuchRecord);
    CHECK(table.WriteField(0, "x") == DbfResult::NoSuchRecord);
    CHECK(table.SelectRecord(4) == DbfResult::NoSuchRecord);
    CHECK(table.SelectRecord(-1) == DbfResult::NoSuchRecord);
    CHECK_FALSE(table.RecordPosition(3).has_value());
    CHECK(table.Close() == DbfResult::Ok);
    CHECK_FALSE(table.IsOpen());
    // Closing also forgets the layout, so no field of the old file can be addressed afterwards.
    CHECK(table.FieldCount() == 0);
}

TEST_CASE("The field count follows headerLength, with the extension block for version 0x30") {
    for (const std::uint8_t version : {std::uint8_t{0x30}, std::uint8_t{3}}) {
        CAPTURE(int{version});
        TemporaryFolder scratch("termlink-tables");
        const std::string path = scratch.Path("v.dbf");
        DbfImage image;
        image.version = version;
        image.fields = std::vector<FieldLayout>(10, FieldLayout{"F", 'C', 2, 0});
        // Without the block there is room for (360 - 33) / 32 = 10 descriptors, with the remainder
        // dropped. For version 0x30 a further 263 bytes are taken off, and (360 - 296) / 32 = 2
        // remain.
        image.headerLengthOverride = 360;
        image.records = {" " + std::string(20, 'x')};
        REQUIRE(WriteWholeFileFromString(path, image.Bytes()));
        DbfTable table;
        REQUIRE(table.Open(path.c_str()) == DbfResult::Ok);
        CHECK(table.FieldCount() == (version == 0x30 ? 2 : 10));
        // Records start where headerLength says, not behind the last descriptor, which with ten
        // fields and the terminator would be byte 353.
        CHECK(table.RecordPosition(0) == 360);
    }
}

TEST_CASE("Files that hold no table this layer can read") {
    struct Case {
        const char* what;
        DbfImage image;
        std::size_t cutTo;  // 0: keep the whole image
        DbfResult result;
    };
    DbfImage valid;
    valid.fields = {{"A", 'C', 10, 0}, {"B", 'C', 10, 0}};
    valid.records = std::vector<std::string>(3, " " + std::string(20, 'a'));

    // Each image starts again from the valid one and changes what its case is about, adjusting
    // records where needed, so that a different check does not refuse the file first.
    std::vector<Case> cases;
    cases.push_back({"63 bytes", valid, 63, DbfResult::FileTooShort});
    // Two fields announce a header of 97 bytes, but 64 hold just one descriptor. The file passes
    // the minimum size and fails while the descriptors are read.
    cases.push_back({"descriptors cut short", valid, 64, DbfResult::FileFailed});
    DbfImage image = valid;
    image.headerLengthOverride = 32;
    cases.push_back({"headerLength below 33", image, 0, DbfResult::BadLayout});
    image = valid;
    image.version = 0x30;
    // The smallest header for this version is 296 bytes: 32, the 263-byte block and the
    // terminator. This is one less.
    image.headerLengthOverride = 295;
    cases.push_back({"headerLength below 296 with version 0x30", image, 0, DbfResult::BadLayout});
    image = valid;
    image.fields = std::vector<FieldLayout>(257, FieldLayout{"F", 'C', 1, 0});
    image.records.clear();
    cases.push_back({"257 fields", image, 0, DbfResult::BadLayout});
    image = valid;
    image.fields[1] = {"I", 'I', 2, 0};
    // The records shrink to 1 + 10 + 2 = 13 bytes along with the field, which leaves the integer's
    // length as the thing to refuse.
    image.records = std::vector<std::string>(3, " " + std::string(12, 'a'));
    cases.push_back({"an 'I' field of 2 bytes", image, 0, DbfResult::BadLayout});
    image = valid;
    // The flag and two fields of 10 need 21 bytes, so the last field would reach one byte past a
    // record of 20.
    image.recordLengthOverride = 20;
    cases.push_back({"fields past the end of the record", image, 0, DbfResult::BadLayout});
    image = valid;
    image.fields.clear();
    image.recordLengthOverride = 0;
    image.records.clear();
    image.endMarker = false;
    // The longer header keeps the file at the 64-byte minimum although it has no records and no
    // marker. (64 - 33) / 32 still gives no fields, so the record length of 0 is what fails.
    image.headerLengthOverride = 64;
    cases.push_back({"records of no bytes", image, 0, DbfResult::BadLayout});

    for (const Case& c : cases) {
        INFO(std::string(c.what));
        TemporaryFolder scratch("termlink-tables");
        const std::string path = scratch.Path("bad.dbf");
        std::string bytes = c.image.Bytes();
        if (c.cutTo > 0) bytes.resize(c.cutTo);
        REQUIRE(WriteWholeFileFromString(path, bytes));
        DbfTable table;
        CHECK(table.Open(path.c_str()) == c.result);
        // A refused file must leave the object as if nothing had been opened, without fields or
        // records taken from the bad header.
        CHECK_FALSE(table.IsOpen());
        CHECK(table.FieldCount() == 0);
        CHECK(table.Header().recordCount == 0);
    }
}

TEST_CASE("A table with up to 256 fields and a 64-byte file open") {
    TemporaryFolder scratch("termlink-tables");
    DbfImage wide;
    // This is the widest table possible: 256 * 255 + 1 = 65281 bytes per record, which still fits
    // the header's 16-bit record length.
    wide.fields = std::vector<FieldLayout>(256, FieldLayout{"F", 'C', 255, 0});
    wide.records = {" " + std::string(256 * 255, 'w')};
    REQUIRE(WriteWholeFileFromString(scratch.Path("wide.dbf"), wide.Bytes()));
    DbfTable table;
    REQUIRE(table.Open(scratch.Path("wide.dbf").c_str()) == DbfResult::Ok);
    CHECK(table.FieldCount() == 256);
    CHECK(ReadText(255, table) == std::string(255, 'w'));

    DbfImage small;
    small.records.clear();
    // A header of 63 bytes and the end marker make exactly 64, the smallest size that opens. (63 -
    // 33) / 32 leaves no fields.
    small.headerLengthOverride = 63;
    small.endMarker = true;
    const std::string bytes = small.Bytes();
    REQUIRE(bytes.size() == 64);
    REQUIRE(WriteWholeFileFromString(scratch.Path("small.dbf"), bytes));
    // The wide table is still open here. Open has to give it up first, and the field count of 0
    // shows that nothing of its layout remains.
    REQUIRE(table.Open(scratch.Path("small.dbf").c_str()) == DbfResult::Ok);
    CHECK(table.FieldCount() == 0);
}

TEST_CASE("A header that counts more records than the file holds gives only the records held") {
    TemporaryFolder scratch("termlink-tables");
    const std::string path = scratch.Path("cut.dbf");
    DbfImage image;
    image.fields = {{"A", 'C', 3, 0}};
    image.records = {" one", " two", " six"};
    image.recordCountOverride = 1000000;
    std::string bytes = image.Bytes();
    // The cut leaves 65 header bytes and 10 bytes of data. At 4 bytes a record that is two whole
    // records and a rest of " s".
    bytes.resize(bytes.size() - 3);  // the third record is cut short
    REQUIRE(WriteWholeFileFromString(path, bytes));
    DbfTable table;
    REQUIRE(table.Open(path.c_str()) == DbfResult::Ok);
    CHECK(table.SelectRecord(1) == DbfResult::Ok);
    CHECK(ReadText(0, table) == "two");
    // Index 2 lies within the million records the header counts, so it is not the place after the
    // last one, which could be selected, but a record the file does not hold.
    CHECK(table.SelectRecord(2) == DbfResult::NoSuchRecord);
    CHECK_FALSE(table.RecordPosition(2).has_value());
}

TEST_CASE("Missing and read-only files are not opened") {
    TemporaryFolder scratch("termlink-tables");
    DbfTable table;
    CHECK(table.Open(scratch.Path("missing.dbf").c_str()) == DbfResult::FileFailed);
    CHECK(table.Open(nullptr) == DbfResult::FileFailed);
    // Create does not make missing folders; that is left to its callers.
    CHECK(table.Create(scratch.Path("no/such/folder.dbf").c_str()) == DbfResult::FileFailed);
    CHECK_FALSE(table.IsOpen());

    DbfImage image;
    image.fields = {{"A", 'C', 40, 0}};
    image.records = {" " + std::string(40, 'r')};
    const std::string path = scratch.Path("readonly.dbf");
    REQUIRE(WriteWholeFileFromString(path, image.Bytes()));
    // Open is expected to fail on a file that may only be read, even if the caller wants no
    // changes, since the same open table also takes writes.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A privileged user may write any file; the refusal can only be seen without privileges.
    std::FILE* probe = std::fopen(path.c_str(), "rb+");
    if (probe != nullptr) {
        std::fclose(probe);
        MESSAGE("read-only files are writable for this user; refusal not observable");
    } else {
        CHECK(table.Open(path.c_str()) == DbfResult::FileFailed);
    }
    // Write permission is given back so that the temporary folder can be cleared away on systems
    // that refuse to delete read-only files.
    fs::permissions(path, fs::perms::owner_all);
}

TEST_CASE("The count on disk never includes a record that is not written in full") {
    TemporaryFolder scratch("termlink-tables");
    const std::string path = scratch.Path("grow.dbf");
    DbfTable table;
    CreateTable(path, {Field("N", 'C', 10), Field("PAD", 'C', 90)}, table);
    const int records = 30000;  // about 3 MB: many batches
    for (int record = 0; record < records; ++record) {
        REQUIRE(table.AppendBlankRecord() == DbfResult::Ok);
        REQUIRE(table.WriteField(0, std::to_string(record).c_str()) == DbfResult::Ok);
        // Reading the file after each record would take far too long with 30000 of them. The step
        // looks at records 0, 997, 1994 and so on, which fall at different places within a batch.
        if (record % 997 != 0) continue;
        // Look at the file as another program would while the table is being written.
        const std::string bytes = ReadWholeFileAsString(path);
        CAPTURE(record);
        REQUIRE(bytes.size() >= 97);  // the table without records is on disk from the start
        const std::uint32_t onDisk = GetLittle(bytes, 4, 4);
        // The count on disk may lag behind, as records wait in memory, but it may not run ahead of
        // the record + 1 appended so far.
        REQUIRE(onDisk <= static_cast<std::uint32_t>(record) + 1);
        if (onDisk == 0) continue;
        // This is the first byte after the counted records: 97 bytes of header, then 101 for each
        // record, made up of the flag and 10 + 90. The end marker must stand there, whatever the
        // table has collected since.
        const std::size_t end = 97 + 101 * std::size_t{onDisk};
        REQUIRE(bytes.size() > end);
        CHECK(bytes[end] == '\x1A');
        // The last counted record starts at end - 101, and one more byte skips its flag. With a
        // count of 997 its field must begin with "996", which shows that the value, not just a
        // blank record, reached the file before the count did.
        CHECK(bytes.substr(end - 101 + 1, 10).find(std::to_string(onDisk - 1)) == 0);
    }
    REQUIRE(table.Close() == DbfResult::Ok);
    const std::string bytes = ReadWholeFileAsString(path);
    CHECK(GetLittle(bytes, 4, 4) == static_cast<std::uint32_t>(records));
    CHECK(bytes.size() == 97u + 101u * records + 1u);
    CHECK(bytes.back() == '\x1A');
    REQUIRE(table.Open(path.c_str()) == DbfResult::Ok);
    REQUIRE(table.SelectRecord(records - 1) == DbfResult::Ok);
    CHECK(ReadText(0, table) == std::to_string(records - 1));
}

TEST_CASE("A table left open is closed with its collected records when it goes out of scope") {
    TemporaryFolder scratch("termlink-tables");
    const std::string path = scratch.Path("left.dbf");
    {
        // The inner block ends the table's life without a Close, so what the file holds afterwards
        // was written by the destructor.
        DbfTable table;
        CreateTable(path, {Field("N", 'C', 4)}, table);
        for (const char* value : {"one", "two", "six"}) {
            REQUIRE(table.AppendBlankRecord() == DbfResult::Ok);
            REQUIRE(table.WriteField(0, value) == DbfResult::Ok);
        }
        // A few records stay collected in memory until the table is flushed or closed.
        REQUIRE(GetLittle(ReadWholeFileAsString(path), 4, 4) == 0);
    }
    DbfImage expected;
    expected.fields = {{"N", 'C', 4, 0}};
    expected.records = {" one ", " two ", " six "};
    std::string bytes = ReadWholeFileAsString(path);
    // Equal sizes are required first, so that the partial comparisons below cannot miss a lost
    // record. They cover the count and lengths in the header, then everything from the terminator
    // at byte 64 on.
    REQUIRE(bytes.size() == expected.Bytes().size());
    // The creation date and the descriptor's offset are the table's own; the rest is the image.
    CHECK(bytes.substr(4, 28) == expected.Bytes().substr(4, 28));
    CHECK(bytes.substr(64) == expected.Bytes().substr(64));
}

// A vertical tab counts as text here, although isspace would accept it, so a trim built on isspace
// would fail "\v x". Blanks between words stay. The last case puts a tab between two runs of
// spaces, so trimming must go on after a step that is not all spaces. Text of nothing but blanks
// gives an empty view.
TEST_CASE("Trimming removes spaces, tabs, CR and LF at both ends only") {
    struct Case {
        const char* text;
        const char* trimmed;
    };
    // The long runs of spaces are skipped eight bytes at a time, the rest one by one.
    const Case cases[] = {{"  abc  ", "abc"},
                          {"\t\r\n", ""},
                          {"", ""},
                          {"a b", "a b"},
                          {"\n x\ty \r", "x\ty"},
                          {"\v x", "\v x"},
                          {"abc                 ", "abc"},
                          {"                ", ""},
                          {" a       \t        ", "a"}};
    for (const Case& c : cases) {
        CAPTURE(c.text);
        CHECK(std::string(TrimmedView(c.text)) == c.trimmed);
    }
}
