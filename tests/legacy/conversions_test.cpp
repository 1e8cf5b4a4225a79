// The legacy layer's conversions, without a terminal: clock texts, date and time records, the
// older file records, file patterns, the system report and the match cache.
#include <doctest.h>

#include <cstring>
#include <string>
#include <vector>

#include "legacy/clock_text.h"
#include "legacy/file_pattern.h"
#include "legacy/file_records.h"
#include "legacy/match_cache.h"
#include "legacy/system_report.h"
#include "legacy_test_support.h"

using namespace termlink::legacy;
using Bytes = std::vector<unsigned char>;

namespace {

// Copies a record's raw memory, so the tests can compare layout and byte order instead of member
// values. Any object may be read through unsigned char, which also covers packed records with
// misaligned members.
template <typename Record>
Bytes BytesOf(const Record& record) {
    const auto* first = reinterpret_cast<const unsigned char*>(&record);
    return Bytes(first, first + sizeof record);
}

// The range is not checked: offset + count must stay within bytes, or the iterators point past its
// end.
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t count) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

// Zeroing the record first and copying at most one character less than the name field keeps the
// name terminated; a longer name would be cut without notice. The clock's six bytes are year
// modulo 100, month, day, hour, minute and second.
FileInfoRecord File(const char* name, std::uint32_t size, TerminalDateTime clock,
                    std::uint32_t number = 1) {
    FileInfoRecord file;
    std::memset(&file, 0, sizeof file);
    std::strncpy(file.name, name, sizeof file.name - 1);
    file.size = size;
    file.number = number;
    std::memcpy(file.dateTime, clock.data(), 6);
    return file;
}

// 9 December 2010, 13:05:09. Day and second are both 9, so this value alone cannot show those two
// swapped.
const TerminalDateTime kDecember9th{10, 12, 9, 13, 5, 9};

}  // namespace

TEST_CASE("ParseClockText reads fixed positions of the date and time texts") {
    struct Row {
        const char* date;
        const char* time;
        TerminalDateTime expected;
    };
    // The date splits into 4 + 2 + 2 characters, and the time is read at positions 0, 3 and 6, two
    // characters each. So "  21 1 9" gives 21, 1 and 9, and in "+1:-1:ab" the minute -1 is stored
    // in an unsigned byte as 255.
    const Row rows[] = {
        {"20101209", "13:05:09", {10, 12, 9, 13, 5, 9}},
        {"20101209", "13-05-09", {10, 12, 9, 13, 5, 9}},     // separators are not looked at
        {"19991231", "23 59 58", {99, 12, 31, 23, 59, 58}},  // year modulo 100
        {"20101209xyz", "13:05:09 and more", {10, 12, 9, 13, 5, 9}},
        {"  21 1 9", " 1: 2: 3", {21, 1, 9, 1, 2, 3}},       // leading spaces per field
        {"2010+1+2", "+1:-1:ab", {10, 1, 2, 1, 255, 0}},     // sign allowed; no digits give 0
        {"20109912", "99:99:99", {10, 99, 12, 99, 99, 99}},  // no range check
    };
    for (const Row& row : rows) {
        CAPTURE(row.date);
        CAPTURE(row.time);
        TerminalDateTime clock{};
        CHECK(ParseClockText(row.date, row.time, clock));
        CHECK(clock == row.expected);
    }
}

TEST_CASE("ParseClockText refuses an absent text or one shorter than 8 characters") {
    struct Row {
        const char* date;
        const char* time;
    };
    const Row rows[] = {{"2010120", "13:05:09"},
                        {"20101209", "13:05:0"},
                        {"", "13:05:09"},
                        {nullptr, "13:05:09"},
                        {"20101209", nullptr}};
    for (const Row& row : rows) {
        // Starts from recognizable values, because a refused text must also leave the caller's
        // clock untouched.
        TerminalDateTime clock{1, 2, 3, 4, 5, 6};
        CHECK_FALSE(ParseClockText(row.date, row.time, clock));
        CHECK(clock == TerminalDateTime{1, 2, 3, 4, 5, 6});
    }
}

TEST_CASE("FormatClockText writes yyyymmdd and hh:mm:ss and never more than 9 bytes") {
    char date[16];
    char time[16];
    // The buffers are larger than the 9 bytes the function may use, and the filler makes a write
    // past them visible.
    std::memset(date, '#', sizeof date);
    std::memset(time, '#', sizeof time);
    FormatClockText(kDecember9th, date, time);
    CHECK(std::string(date) == "20101209");
    CHECK(std::string(time) == "13:05:09");

    // Bytes no clock has make longer texts; the 9-byte buffers hold a cut text.
    std::memset(date, '#', sizeof date);
    std::memset(time, '#', sizeof time);
    // Uncut, the date would be 2000 + 255 = 2255 followed by 255 and 255, "2255255255", and the
    // time "255:255:255". Eight characters of each fit in front of the terminator.
    FormatClockText(TerminalDateTime{255, 255, 255, 255, 255, 255}, date, time);
    CHECK(std::string(date) == "22552552");
    CHECK(std::string(time) == "255:255:");
    // Index 9 is the first byte behind the 8 characters and their terminator; it must still hold
    // the filler.
    CHECK(date[9] == '#');
    CHECK(time[9] == '#');
}

TEST_CASE("SplitDateTime and JoinDateTime convert between the clock bytes and HcDate/HcTime") {
    HcDate date{};
    HcTime time{};
    // The clock has no value for the fourth byte of HcTime, so the filler shows whether
    // SplitDateTime really writes the 0 expected there.
    std::memset(&time, 0x77, sizeof time);
    SplitDateTime(kDecember9th, date, time);
    CHECK(BytesOf(date) == Bytes{0xDA, 0x07, 12, 9});  // 2010 little-endian
    CHECK(BytesOf(time) == Bytes{13, 5, 9, 0});

    TerminalDateTime clock{};
    JoinDateTime(date, time, clock);
    CHECK(clock == kDecember9th);
    // Going back, the year is reduced modulo 100 (1999 becomes 99) and the fourth time member,
    // here 6, is dropped.
    JoinDateTime(HcDate{1999, 1, 2}, HcTime{3, 4, 5, 6}, clock);
    CHECK(clock == TerminalDateTime{99, 1, 2, 3, 4, 5});
}

TEST_CASE("FillHcFileRecord packs the name, size and FAT date and time") {
    HcFileRecord record;
    // Filled with a nonzero byte so that a field or tail FillHcFileRecord leaves unwritten fails
    // the comparison with zeros below.
    std::memset(&record, 0xAA, sizeof record);
    FillHcFileRecord(File("meter.dbf", 1234, kDecember9th), record);
    const Bytes bytes = BytesOf(record);
    CHECK(Slice(bytes, 0, 13) == Bytes{'m', 'e', 't', 'e', 'r', '.', 'd', 'b', 'f', 0, 0, 0, 0});
    CHECK(Slice(bytes, 13, 4) == Bytes{0xD2, 0x04, 0x00, 0x00});
    // FAT date: years since 1980 from bit 9, month from bit 5, day below. (30 << 9) + (12 << 5) +
    // 9 = 0x3D89, stored low byte first.
    CHECK(Slice(bytes, 17, 2) == Bytes{0x89, 0x3D});  // date word 0x3D89
    // FAT time: hour from bit 11, minute from bit 5, then the second halved. (13 << 11) + (5 << 5)
    // + 4 = 0x68A4; the odd second 9 loses its last bit.
    CHECK(Slice(bytes, 19, 2) == Bytes{0xA4, 0x68});  // time word 0x68A4
    CHECK(bytes[21] == 1);
    CHECK(Slice(bytes, 22, 10) == Bytes(10, 0));

    FillHcFileRecord(File("meter.dbf", 1234, {10, 12, 9, 13, 5, 58}), record);
    CHECK(Slice(BytesOf(record), 19, 2) == Bytes{0xBD, 0x68});  // second 58: 0x68BD

    // The name field has 13 bytes, so 12 characters remain and the last byte is the terminator.
    FillHcFileRecord(File("abcdefghijklmno", 1, kDecember9th), record);  // 15 characters
    CHECK(Slice(BytesOf(record), 0, 13) ==
          Bytes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 0});
}

TEST_CASE("the serial group's list records: big-endian size, 19 name characters, the date bytes") {
    LegacyListRecord listRecord;
    std::memset(&listRecord, 0xAA, sizeof listRecord);
    FillLegacyListRecord(File("a-name-of-twenty-five-char", 1234, kDecember9th), listRecord);
    const Bytes list = BytesOf(listRecord);
    CHECK(Slice(list, 0, 4) == Bytes{0x00, 0x00, 0x04, 0xD2});
    CHECK(std::string(reinterpret_cast<const char*>(&list[4])) == "a-name-of-twenty-fi");
    CHECK(list[23] == 0);

    // The record is reused on purpose: it still holds the long name, so the zeros after "a.dbf"
    // prove that the rest of the field is cleared.
    FillLegacyListRecord(File("a.dbf", 7, kDecember9th), listRecord);
    CHECK(Slice(BytesOf(listRecord), 4, 20) ==
          Bytes{'a', '.', 'd', 'b', 'f', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

    LegacyDeletedRecord deletedRecord;
    std::memset(&deletedRecord, 0xAA, sizeof deletedRecord);
    FillLegacyDeletedRecord(File("old.txt", 0x01020304, kDecember9th, 0x10007), deletedRecord);
    const Bytes deleted = BytesOf(deletedRecord);
    CHECK(Slice(deleted, 0, 4) == Bytes{1, 2, 3, 4});
    // 0x10007 needs more than 16 bits; the upper part is lost and 0x0007 is stored high byte
    // first.
    CHECK(Slice(deleted, 4, 2) == Bytes{0x00, 0x07});  // low 16 bits of the number
    CHECK(Slice(deleted, 6, 8) == Bytes{'o', 'l', 'd', '.', 't', 'x', 't', 0});
    CHECK(Slice(deleted, 14, 12) == Bytes(12, 0));
    // Date and time are each stored in reverse: day, month, year, then second, minute, hour.
    CHECK(Slice(deleted, 26, 6) == Bytes{9, 12, 10, 9, 5, 13});
}

TEST_CASE("file patterns: all files, by extension, by name; only a leading '*' is a wildcard") {
    const std::string folder = termlink::testing::JoinPath("C:", "data");
    struct Row {
        std::string pattern;
        std::vector<const char*> matches;
        std::vector<const char*> misses;
    };
    // Upper case in a pattern matches lower-case names, and a folder in front is ignored. "*.DBF"
    // needs the dot and the exact extension, so "dbf" and "meter.dbf2" miss. In "a*.dbf" the star
    // is an ordinary character, which is why only the file literally named so matches.
    const std::vector<Row> rows = {
        {"*.*", {"meter.dbf", "a*.dbf", "readme", "x.txt"}, {}},
        {"*", {"meter.dbf", "readme"}, {}},
        {"*.", {"meter.dbf", "readme"}, {}},
        {termlink::testing::JoinPath(folder, "*.DBF"),
         {"meter.dbf", "a*.dbf", "b.dbf"},
         {"meter.txt", "dbf", "meter.dbf2"}},
        {"Meter.dbf", {"meter.dbf"}, {"meter.txt", "xmeter.dbf", "a*.dbf"}},
        {"a*.dbf", {"a*.dbf"}, {"a.dbf", "ab.dbf", "meter.dbf"}},
        {"?.dbf", {"?.dbf"}, {"a.dbf"}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.pattern);
        const FilePattern pattern(row.pattern.c_str());
        for (const char* name : row.matches) {
            CAPTURE(name);
            CHECK(pattern.Matches(name));
        }
        for (const char* name : row.misses) {
            CAPTURE(name);
            CHECK_FALSE(pattern.Matches(name));
        }
    }
    // An absent pattern and one of 300 characters must both construct without trouble and then not
    // match.
    CHECK_FALSE(FilePattern(nullptr).Matches("meter.dbf"));
    CHECK_FALSE(FilePattern(std::string(300, 'a').c_str()).Matches("meter.dbf"));
}

TEST_CASE("the system report: 16 lines, the disk total in units of 1024") {
    // Free is total minus used: 1048576 - 1000 = 1047576. In the text only the disk total is
    // divided by 1024; used and free stay in single units.
    const HcSysInfo info = MakeSysInfo(1048576, 1000, {10, 12, 9, 8, 5, 3});
    CHECK(info.diskFree == 1047576u);
    const std::uint32_t memoryTotal =
        info.memoryTotal;  // packed, misaligned: CHECK takes a reference
    CHECK(memoryTotal == 262144u);
    const std::string expected =
        "[DiskSpaceInfo]\r\nTotal=1024\r\nUsed=1000\r\nFree=1047576\r\nBad=0\r\n\r\n"
        "[Memory]\r\nTotal=262144\r\n\r\n"
        "[Time]\r\nDate=2010/12/09\r\nTime=08:05:03\r\n\r\n"
        "[System]\r\nID=\r\nManufactureDate=\r\nType=\r\nFlashModel=\r\nHardwareVersion=0\r\n";
    CHECK(FormatSystemReport(info) == expected);

    // Used above total wraps; sizes of 2^31 or more print negative.
    const HcSysInfo wrapped = MakeSysInfo(0x80000000u, 0x80000400u, {10, 1, 1, 0, 0, 0});
    // 0x80000000 - 0x80000400 wraps to 0xFFFFFC00, which the report prints as the signed number
    // -1024. The total is divided as an unsigned number and so stays positive: 2^31 / 1024 =
    // 2097152.
    CHECK(wrapped.diskFree == 0xFFFFFC00u);
    const std::string report = FormatSystemReport(wrapped);
    CHECK(report.find("Total=2097152\r\n") != std::string::npos);
    CHECK(report.find("Used=-2147482624\r\n") != std::string::npos);
    CHECK(report.find("Free=-1024\r\n") != std::string::npos);
}

TEST_CASE("the match cache keeps at most 255 records and hands them out in order") {
    // Drops a cache that earlier code may have left, so that the checks start from none.
    ReleaseMatchCache();
    CHECK(ExistingMatchCache() == nullptr);
    HcMatchCache* cache = AcquireMatchCache();
    REQUIRE(cache != nullptr);
    CHECK(AcquireMatchCache() == cache);

    HcFileRecord record;
    std::memset(&record, 0, sizeof record);
    // The size serves as a serial number, to check the order later. AddMatch must refuse each
    // record from index kMatchSlots on and leave the stored ones as they are.
    for (int i = 0; i < 300; ++i) {
        record.size = static_cast<std::uint32_t>(i);
        CHECK(AddMatch(*cache, record) == (i < kMatchSlots));
    }
    CHECK(cache->matchCount == kMatchSlots);
    for (int i = 0; i < kMatchSlots; ++i) {
        REQUIRE(NextMatch(*cache, record));
        const std::uint32_t size = record.size;  // packed, misaligned: CHECK takes a reference
        CHECK(size == static_cast<std::uint32_t>(i));
    }
    // Once the cursor has passed the last record, NextMatch reports the end instead of starting
    // over.
    CHECK_FALSE(NextMatch(*cache, record));
    // Clearing resets the count and the cursor but keeps the cache allocated, as the reads after
    // it require; only the release below removes it.
    ClearMatchCache(*cache);
    CHECK(cache->matchCount == 0);
    CHECK(cache->cursor == 0);
    ReleaseMatchCache();
    CHECK(ExistingMatchCache() == nullptr);
}
