// Served legacy calls that run terminal commands, against the scripted terminal on COM2: the
// exact bytes on the wire, the results of the older conventions and the PC files left behind.
#include <doctest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "served_support.h"
#include "termlink_legacy.h"

using namespace termlink::testing;

namespace {

// The six bytes are year since 2000, month, day, hour, minute and second, so this is 2010-12-09
// 13:05:09. The getdellist case depends on the order, because it expects each group of three
// reversed in the caller's record.
const Bytes kDecember9th{10, 12, 9, 13, 5, 9};

// Copies the object's memory as it lies, so comparisons cover byte order, unaligned fields and
// bytes a call should have left alone. It suits plain records and integers. For a class that owns
// memory it would show pointers, not contents.
template <typename Record>
Bytes BytesOf(const Record& record) {
    const auto* first = reinterpret_cast<const std::uint8_t*>(&record);
    return Bytes(first, first + sizeof record);
}

Bytes ReadBytes(const std::string& path) { return ReadWholeFile(path); }

// → 'F'  ← 'F', 32  → name field  ← FE, entry
Script FileInfo(const std::string& name, const Bytes& answer) {
    return Script{Expect({'F'}), Send({'F', 32}), Expect(Text(name, 32)), Send(answer)};
}

}  // namespace

// One table drives eight calls that differ in the item they request and in their result
// convention. The success value also selects the expected failure value: calls that succeed with 0
// fail with 12, and calls that succeed with 1 fail with 201.
TEST_CASE("information items: get_ver, getmno, thrdGetHcNum and getmachinfo by kind") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    struct Row {
        const char* name;
        std::function<std::int32_t(char*)> call;
        // The letter and item form the two-byte request. Kind and item number are not the same
        // thing: getmachinfo kind 4 asks for 'A' 9 and kind 5 asks for '0' 6, the same item getmno
        // reads.
        std::uint8_t letter;
        std::uint8_t item;
        std::int32_t success;
    };
    const std::vector<Row> rows = {
        {"get_ver", [](char* text) { return get_ver(0, text); }, '0', 4, 1},
        {"getmno", [](char* text) { return getmno(0, text); }, '0', 6, 1},
        {"thrdGetHcNum", [](char* text) { return thrdGetHcNum(0, 0, text); }, '0', 6, 0},
        {"getmachinfo 1", [](char* text) { return getmachinfo(0, 1, text); }, '0', 1, 1},
        {"getmachinfo 2", [](char* text) { return getmachinfo(0, 2, text); }, '0', 2, 1},
        {"getmachinfo 3", [](char* text) { return getmachinfo(0, 3, text); }, '0', 3, 1},
        {"getmachinfo 4", [](char* text) { return getmachinfo(0, 4, text); }, 'A', 9, 1},
        {"getmachinfo 5", [](char* text) { return getmachinfo(0, 5, text); }, '0', 6, 1},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        char text[256];
        // The filler makes a missing terminator visible. If a call copied the five characters of
        // "V1.25" without a zero byte, the string built below would run on into '#' characters and
        // the comparison would fail.
        std::memset(text, '#', sizeof text);
        // Each served call is scripted as one Probe followed by one Operation per terminal
        // command. Both put a 'C' on the wire, which is why the gorun case further down sees 'C',
        // 'C', 'B' for a single command.
        const Script script{Probe(), Operation(ItemRead(row.letter, row.item, Raw("V1.25")))};
        CHECK(Serve(script, [&] { return row.call(text); }).first == row.success);
        CHECK(std::string(text) == "V1.25");

        // A terminal that echoes another letter: the failure value of the convention.
        const Script wrong{Probe(),
                           Operation(Script{Expect({row.letter, row.item}), Send({'x', kAck, 1})})};
        CHECK(Serve(wrong, [&] { return row.call(text); }).first == (row.success == 0 ? 12 : 201));
    }
}

// The steps share one folder and build on each other: the last check relies on the machno file
// written by the earlier successful getnumfile, so reordering them would change what is proved.
TEST_CASE("getverfile and getnumfile leave the item's text in the current folder") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    const std::string version = JoinPath(libraries.CurrentFolder(), "version");
    const std::string machno = JoinPath(libraries.CurrentFolder(), "machno");

    CHECK(Serve(Script{Probe(), Operation(ItemRead('0', 4, Raw("V1.25")))}, [] {
              return getverfile(0);
          }).first == 1);
    CHECK(ReadBytes(version) == Raw("V1.25"));
    CHECK(Serve(Script{Probe(), Operation(ItemRead('0', 6, Raw("00012345")))}, [] {
              return getnumfile(0);
          }).first == 1);
    CHECK(ReadBytes(machno) == Raw("00012345"));

    // A version text longer than the older interface's 20-byte buffer: its first 19 characters.
    const std::string longVersion = "terminal firmware version 10.2.7 build 2031";
    CHECK(Serve(Script{Probe(), Operation(ItemRead('0', 4, Raw(longVersion)))}, [] {
              return getverfile(0);
          }).first == 1);
    CHECK(ReadBytes(version) == Raw(longVersion.substr(0, 19)));

    // The terminal failing: 201, the file as it was.
    const Script refusing{Probe(), Operation(Script{Expect({'0', 6}), Send({'0', 0x00, 1})})};
    CHECK(Serve(refusing, [] { return getnumfile(0); }).first == 201);
    CHECK(ReadBytes(machno) == Raw("00012345"));
}

// The scripts let the terminal answer normally, so 203 can come only from the PC side. This keeps
// it distinct from 201, which these calls return when the terminal fails.
TEST_CASE("a PC file that cannot be created gives 203 after the terminal was asked") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    // A folder where the file should be: it cannot be created as a file.
    for (const char* name : {"version", "machno", "filetmp.tmp"}) {
        std::filesystem::create_directory(JoinPath(libraries.CurrentFolder(), name));
    }
    CHECK(Serve(Script{Probe(), Operation(ItemRead('0', 4, Raw("V1")))}, [] {
              return getverfile(0);
          }).first == 203);
    CHECK(Serve(Script{Probe(), Operation(ItemRead('0', 6, Raw("7")))}, [] {
              return getnumfile(0);
          }).first == 203);
    // Even an empty list makes getlist try to create filetmp.tmp. If it skipped the file when
    // there were no entries, this call would not return 203.
    CHECK(Serve(Script{Probe(), Operation(List('4', {}))}, [] { return getlist(0); }).first == 203);
}

// The result tells whether the number was read, not whether it was stored: a failed read gives 12,
// while an unwritable or null path still gives 0. Unlike getnumfile, which keeps its old file on
// failure, this call removes the old one.
TEST_CASE("Rece_no writes the terminal number and a zero byte; the old file goes first") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    const std::string path = JoinPath(libraries.CurrentFolder(), "number.bin");
    // The old file is 40 bytes long and the new content is 9, eight digits and a zero. The exact
    // comparison below would therefore fail if the old bytes were overwritten in place without
    // shortening the file.
    REQUIRE(WriteWholeFile(path, std::vector<unsigned char>(40, 'o')));

    CHECK(Serve(Script{Probe(), Operation(ItemRead('0', 6, Raw("12345678")))}, [&] {
              return Rece_no(path.c_str(), 0, 0, 0);
          }).first == 0);
    CHECK(ReadBytes(path) == Join({Raw("12345678"), {0}}));

    // The item cannot be read: 12, and the old file is gone.
    const Script refusing{Probe(), Operation(Script{Expect({'0', 6}), Send({'x', kAck, 1})})};
    CHECK(Serve(refusing, [&] { return Rece_no(path.c_str(), 0, 0, 0); }).first == 12);
    CHECK(NothingAt(path));

    // A folder of that name stays, and the number cannot be written into it: still 0.
    const std::string folder = JoinPath(libraries.CurrentFolder(), "number-folder");
    // The folder is empty, so a removal that also accepts empty directories would delete it. The
    // is_directory check below guards against that when the way the old file is removed changes.
    std::filesystem::create_directory(folder);
    CHECK(Serve(Script{Probe(), Operation(ItemRead('0', 6, Raw("1")))}, [&] {
              return Rece_no(folder.c_str(), 0, 0, 0);
          }).first == 0);
    CHECK(std::filesystem::is_directory(folder));

    // No path: the number is read and nothing is written.
    CHECK(Serve(Script{Probe(), Operation(ItemRead('0', 6, Raw("1")))}, [] {
              return Rece_no(nullptr, 0, 0, 0);
          }).first == 0);
}

// The terminal decides how much is written. It answers the request with a length of 4, so only
// "abcd" of the eight characters passed in goes out. The final byte settles the result: kAck gives
// 122 and 0 gives 201.
TEST_CASE("down_psd and down_psd_new write machine item 1 and answer 122") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    const Script write{Probe(), Operation(Script{Expect({'H', 1}), Send({'H', kAck, 4}),
                                                 Expect(Raw("abcd")), Send({kAck})})};
    CHECK(Serve(write, [] { return down_psd("abcdefgh"); }).first == 122);
    CHECK(Serve(write, [] { return down_psd_new(0, "abcdefgh"); }).first == 122);
    const Script refusing{Probe(), Operation(Script{Expect({'H', 1}), Send({'H', kAck, 4}),
                                                    Expect(Raw("abcd")), Send({0})})};
    CHECK(Serve(refusing, [] { return down_psd("abcdefgh"); }).first == 201);
}

// The code before the subcases runs again for each of them, since doctest re-enters the test case
// from the top. Each subcase therefore starts with a filled record and an existing report, and has
// to clear whatever it wants to check afresh.
TEST_CASE("GetHcSysInfo fills the record and writes the report") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    // The order is part of the expectation: the clock first, then item 1 for the disk total, then
    // item 3 for the space used, all after a single probe. Nothing here supplies the memory size,
    // so 262144 does not come from the terminal.
    const Script terminal{Probe(), Operation(Script{Expect({'E'}), Send({10, 12, 9, 8, 5, 3})}),
                          Operation(ItemRead('0', 1, U32(1048576))),
                          Operation(ItemRead('0', 3, U32(1000)))};
    // Free is the total less the used part, 1048576 - 1000 = 1047576. The report shows Total as
    // 1024 where the record holds 1048576, a factor of 1024, while Used and Free appear with the
    // same numbers as in the record. Lines end in CR LF and fields without a value are still
    // listed.
    const std::string expectedReport =
        "[DiskSpaceInfo]\r\nTotal=1024\r\nUsed=1000\r\nFree=1047576\r\nBad=0\r\n\r\n"
        "[Memory]\r\nTotal=262144\r\n\r\n"
        "[Time]\r\nDate=2010/12/09\r\nTime=08:05:03\r\n\r\n"
        "[System]\r\nID=\r\nManufactureDate=\r\nType=\r\nFlashModel=\r\nHardwareVersion=0\r\n";
    const std::string reportPath = JoinPath(libraries.CurrentFolder(), "system.ini");

    HcSysInfo info;
    // A non-zero fill proves that the zero fields are written by the call. With a zeroed record,
    // fields the call had skipped would pass the checks below.
    std::memset(&info, 0x55, sizeof info);
    CHECK(Serve(terminal, [&] { return GetHcSysInfo(1, 2, reportPath.c_str(), &info); }).first ==
          0);
    const Bytes record = BytesOf(info);
    // Four 32-bit numbers take 16 bytes and a single zero byte follows, so the memory total starts
    // at offset 17 and ends at 21. The record is packed, and any padding would shift every check
    // after this one.
    CHECK(Bytes(record.begin(), record.begin() + 21) ==
          Join({U32(1048576), U32(1000), U32(1047576), U32(0), {0}, U32(262144)}));
    CHECK(Bytes(record.begin() + 21, record.begin() + 29) == Repeat(0, 8));
    // The year is stored in full, low byte first: 0x07DA is 2010, made from the 10 the terminal
    // sent. Month, day, hour, minute and second follow as single bytes, then a zero.
    CHECK(Bytes(record.begin() + 29, record.begin() + 37) == Bytes{0xDA, 0x07, 12, 9, 8, 5, 3, 0});
    // This also fixes the record size at 128 bytes, because the two vectors are equal only if
    // their lengths match.
    CHECK(Bytes(record.begin() + 37, record.end()) == Repeat(0, 128 - 37));
    CHECK(ReadBytes(reportPath) == Raw(expectedReport));

    SUBCASE("a null record still gives the report") {
        std::filesystem::remove(reportPath);
        CHECK(Serve(terminal, [&] {
                  return GetHcSysInfo(1, 2, reportPath.c_str(), nullptr);
              }).first == 0);
        CHECK(ReadBytes(reportPath) == Raw(expectedReport));
    }
    SUBCASE("a report that cannot be created: 0, the record filled") {
        const std::string nowhere =
            JoinPath(JoinPath(libraries.CurrentFolder(), "missing-folder"), "system.ini");
        std::memset(&info, 0x55, sizeof info);
        CHECK(Serve(terminal, [&] { return GetHcSysInfo(1, 2, nowhere.c_str(), &info); }).first ==
              0);
        CHECK(info.diskTotal == 1048576u);
        CHECK(NothingAt(nowhere));
    }
    SUBCASE("an item that cannot be read: 12, the record untouched") {
        const Script failing{Probe(), Operation(Script{Expect({'E'}), Send({10, 12, 9, 8, 5, 3})}),
                             Operation(Script{Expect({'0', 1}), Send({'x', kAck, 4})})};
        std::memset(&info, 0x55, sizeof info);
        // The script ends at item 1, so the call must give up there and not ask for item 3. The
        // clock had already been read, yet the record keeps its 0x55 fill, which means it is
        // filled only once the reads have succeeded.
        CHECK(Serve(failing, [&] { return GetHcSysInfo(1, 2, nullptr, &info); }).first == 12);
        CHECK(BytesOf(info) == Repeat(0x55, sizeof info));
    }
    SUBCASE("items of other lengths: a short one is the bytes received, a long one its first 4") {
        // Numbers arrive low byte first, so the two bytes 00 10 become 0x1000 with the missing
        // high bytes taken as zero. Of the 40 bytes of 0x01 four are used, giving 0x01010101.
        // Copying the received length into the field would run over its neighbours.
        const Script odd{Probe(), Operation(Script{Expect({'E'}), Send({10, 12, 9, 8, 5, 3})}),
                         Operation(ItemRead('0', 1, {0x00, 0x10})),
                         Operation(ItemRead('0', 3, Repeat(0x01, 40)))};
        CHECK(Serve(odd, [&] { return GetHcSysInfo(1, 2, nullptr, &info); }).first == 0);
        CHECK(info.diskTotal == 0x1000u);
        CHECK(info.diskUsed == 0x01010101u);
        const std::uint32_t memoryTotal =
            info.memoryTotal;           // packed, misaligned: CHECK takes a reference
        CHECK(memoryTotal == 262144u);  // the fields after the numbers are intact
    }
}

// The name goes out in lower case whatever the caller wrote: "Meter.DBF" is expected as
// "meter.dbf" on the wire.
TEST_CASE("getfilelen stores the size most significant byte first") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    std::uint32_t length = 0xAAAAAAAA;
    const Script known{
        Probe(), Operation(FileInfo("meter.dbf",
                                    Join({{kAck}, Entry("meter.dbf", 1234, 3, kDecember9th)})))};
    CHECK(Serve(known, [&] { return getfilelen(0, "Meter.DBF", &length); }).first == 1);
    // 1234 is 0x04D2, so memory must hold 00 00 04 D2. The bytes are compared instead of the value
    // because a little-endian PC reads this variable as 0xD2040000.
    CHECK(BytesOf(length) == Bytes{0x00, 0x00, 0x04, 0xD2});

    const Script unknown{Probe(), Operation(FileInfo("none.dbf", {0xFF}))};
    CHECK(Serve(unknown, [&] { return getfilelen(0, "none.dbf", &length); }).first == 201);
    // On failure the output is set to 0. It still held the size from the successful call, so a
    // length left untouched would be noticed here.
    CHECK(length == 0u);
}

TEST_CASE("getlistbuf, getdellist and getlist hand on the terminal's lists") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    // The entries cover the conversions: an ordinary size, a size whose four bytes all differ so
    // that their order shows, a size of zero, and a name too long for the 20-byte field of the
    // older records.
    const std::vector<ListedFile> three = {
        {"a.dbf", 1234, 1, kDecember9th},
        {"a-rather-long-file-name.txt", 0x01020304, 2, kDecember9th},
        {"c.bin", 0, 3, kDecember9th}};

    SUBCASE("getlistbuf") {
        LegacyListRecord records[4];
        // One record more than the list has entries, filled with 0xAA, shows that the call writes
        // no further than the count it returns.
        std::memset(records, 0xAA, sizeof records);
        std::int32_t count = -1;
        CHECK(Serve(Script{Probe(), Operation(List('4', three))}, [&] {
                  return getlistbuf(0, records, &count);
              }).first == 1);
        CHECK(count == 3);
        CHECK(BytesOf(records[0]) == Join({{0, 0, 4, 0xD2}, Text("a.dbf", 20)}));
        // The name field keeps 19 characters and a terminator, so the long name is cut to
        // "a-rather-long-file-". The size before it is stored high byte first.
        CHECK(BytesOf(records[1]) == Join({{1, 2, 3, 4}, Text("a-rather-long-file-", 19), {0}}));
        CHECK(BytesOf(records[2]) == Join({{0, 0, 0, 0}, Text("c.bin", 20)}));
        CHECK(BytesOf(records[3]) == Repeat(0xAA, 24));

        CHECK(Serve(Script{Probe(), Operation(List('4', {}))}, [&] {
                  return getlistbuf(0, records, &count);
              }).first == 1);
        // An empty list is a success with count 0, not a failure, so callers have to look at the
        // count as well as the result.
        CHECK(count == 0);
    }
    SUBCASE("getdellist") {
        LegacyDeletedRecord records[2];
        std::memset(records, 0xAA, sizeof records);
        std::int32_t count = -1;
        const std::vector<ListedFile> deleted = {{"old.txt", 1234, 7, kDecember9th}};
        CHECK(Serve(Script{Probe(), Operation(List('5', deleted))}, [&] {
                  return getdellist(0, records, &count);
              }).first == 1);
        CHECK(count == 1);
        // A deleted record has 32 bytes: four for the size, two for the entry's third value, here
        // 7, both high byte first, then 20 for the name and six for the time.
        const Bytes record = BytesOf(records[0]);
        CHECK(Bytes(record.begin(), record.begin() + 6) ==
              Bytes{0x00, 0x00, 0x04, 0xD2, 0x00, 0x07});
        CHECK(Bytes(record.begin() + 6, record.begin() + 26) == Text("old.txt", 20));
        // The time is turned round in two halves: year, month, day 10 12 9 becomes 9 12 10, and
        // hour, minute, second 13 5 9 becomes 9 5 13. Reversing all six bytes at once would put
        // the time before the date.
        CHECK(Bytes(record.begin() + 26, record.end()) == Bytes{9, 12, 10, 9, 5, 13});
        CHECK(BytesOf(records[1]) == Repeat(0xAA, 32));
    }
    SUBCASE("getlist writes filetmp.tmp: 24 bytes per file") {
        CHECK(Serve(Script{Probe(), Operation(List('4', three))}, [] {
                  return getlist(0);
              }).first == 1);
        const Bytes file = ReadBytes(JoinPath(libraries.CurrentFolder(), "filetmp.tmp"));
        // Three files at 24 bytes each make 72, so the file has no header or trailer around its
        // records.
        CHECK(file.size() == 72);
        CHECK(Bytes(file.begin(), file.begin() + 24) == Join({{0, 0, 4, 0xD2}, Text("a.dbf", 20)}));
    }
    SUBCASE("a list that fails after its count: 201, the count announced, the records untouched") {
        LegacyListRecord records[4];
        std::memset(records, 0xAA, sizeof records);
        std::int32_t count = -1;
        // The terminal announces three entries but delivers one. The count is stored as soon as it
        // is known, whereas the records are handed over only after the complete list has arrived,
        // so after a 201 the count must not be used to walk the records.
        const Script cut{
            Probe(), Operation(Script{Expect({'4'}), Send({'4', 64}), Expect({kAck}), Send(U16(3)),
                                      Expect({kAck}), Send(Entry("a.dbf", 1, 1, kDecember9th)),
                                      Expect({kAck})})};  // then silence: a time-out
        CHECK(Serve(cut, [&] { return getlistbuf(0, records, &count); }).first == 201);
        CHECK(count == 3);
        CHECK(BytesOf(records[0]) == Repeat(0xAA, 24));
    }
}

// 257 is the smallest count over the limit. The buffer of 300 records has room for it, so the
// refusal comes from the limit and not from the caller's space.
TEST_CASE("a terminal announcing more than 256 files fails the list; nothing is written") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    const Script tooMany{
        Probe(), Operation(Script{Expect({'4'}), Send({'4', 64}), Expect({kAck}), Send(U16(257))})};
    std::vector<LegacyListRecord> records(300);
    std::memset(records.data(), 0xAA, records.size() * sizeof(LegacyListRecord));
    std::int32_t count = -1;
    const auto [result, report] =
        Serve(tooMany, [&] { return getlistbuf(0, records.data(), &count); });
    CHECK(result == 201);
    // The count ends as 0 here, unlike the list cut short above, where the announced 3 remains. An
    // announcement over the limit is not passed on.
    CHECK(count == 0);
    CHECK(BytesOf(records[0]) == Repeat(0xAA, 24));
    CHECK(report.unread.empty());  // no entry was requested

    std::int32_t files = -1;
    std::int32_t total = -1;
    CHECK(Serve(tooMany, [&] {
              return GetHcDirInfo(1, 2, "*.*", nullptr, &files, &total, 0);
          }).first == 12);
    // GetHcDirInfo leaves its outputs as they were on failure, in contrast to getlistbuf, which
    // overwrites its count.
    CHECK(files == -1);
    CHECK(total == -1);
    CHECK(NothingAt(JoinPath(libraries.CurrentFolder(), "filetmp.tmp")));
    // getlist must not create its file before the list has been read. Otherwise an empty
    // filetmp.tmp would be left behind by this failure.
    CHECK(Serve(tooMany, [] { return getlist(0); }).first == 201);
    CHECK(NothingAt(JoinPath(libraries.CurrentFolder(), "filetmp.tmp")));
}

TEST_CASE(
    "deletions, restore and start: the serial group's 1 and 201, the handheld group's 0 and 12") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    // The terminal asks for a 16-byte name field, and the name is expected in lower case for
    // "LOG.TXT" too. Only the final byte varies, so one script serves both groups and both
    // outcomes.
    const auto deletion = [](std::uint8_t answer) {
        return Script{Probe(), Operation(Script{Expect({'3'}), Send({'3', 16}),
                                                Expect(Text("log.txt", 16)), Send({answer})})};
    };
    CHECK(Serve(deletion(kAck), [] { return deletefile(0, "LOG.TXT"); }).first == 1);
    CHECK(Serve(deletion(0x00), [] { return deletefile(0, "LOG.TXT"); }).first == 201);
    CHECK(Serve(deletion(kAck), [] { return DelHcFile(1, 2, "log.txt", 0); }).first == 0);
    CHECK(Serve(deletion(0x00), [] { return DelHcMif(1, 2, "log.txt", 0); }).first == 12);

    const auto restoring = [](std::uint8_t answer) {
        return Script{
            Probe(), Operation(Script{Expect({'6'}), Send({'6'}), Expect({7, 0}), Send({answer})})};
    };
    // The index travels as two bytes, low byte first, and the higher bits are dropped: 0x10007 is
    // sent as 7, 0. The next call passes plain 7 and must produce the same bytes.
    CHECK(Serve(restoring(kAck), [] { return restore_file(0, 0x10007); }).first == 1);
    CHECK(Serve(restoring(0xFF), [] { return restore_file(0, 7); }).first == 201);

    // The start command has no answer in the script, so gorun reports success once 'B' has gone
    // out. The bytes sent are checked as well, because the result alone could not show that the
    // command reached the terminal.
    const auto [started, report] =
        Serve(Script{Probe(), Operation(Script{Expect({'B'})})}, [] { return gorun(0); });
    CHECK(started == 1);
    CHECK(AllSent(report) == Bytes{'C', 'C', 'B'});
}

TEST_CASE("FileSend and the older file senders: the file under its last component") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    const std::string path = JoinPath(libraries.CurrentFolder(), "Meter.DBF");
    const Bytes content = Raw("meter data");
    REQUIRE(WriteWholeFile(path, std::vector<unsigned char>(content.begin(), content.end())));
    // One script fits all the senders because the name on the wire is the same for each: the
    // lower-case last component of the path, or the name argument where the call takes one.
    const Script accepting{Probe(), Operation(Download("meter.dbf", content))};

    CHECK(Serve(accepting, [&] { return FileSend(path.c_str(), "Meter.DBF"); }).first == 0);
    CHECK(Serve(accepting, [&] { return downfile(0, path.c_str()); }).first == 1);
    // The older senders each have their own success value, 116 here and 107 for down_dbf, so
    // callers cannot test for a common one.
    CHECK(Serve(accepting, [&] { return down_prg(path.c_str()); }).first == 116);
    CHECK(Serve(accepting, [&] { return down_dbf(path.c_str(), 0); }).first == 107);
    CHECK(Serve(accepting, [&] {
              return SendFileToHc(1, 2, "meter.dbf", path.c_str(), 0, 0);
          }).first == 0);
    CHECK(Serve(accepting, [&] {
              return thrdSendFileToHc(1, 2, "meter.dbf", path.c_str(), 0, 0);
          }).first == 0);
    CHECK(Serve(accepting, [&] { return thrdSendMifToHc(1, 2, path.c_str(), 0, 0); }).first == 0);

    // A missing PC file: the download's own code is not passed on, and nothing goes out.
    const std::string missing = JoinPath(libraries.CurrentFolder(), "missing.dbf");
    const auto [result, report] =
        Serve(Probe(), [&] { return FileSend(missing.c_str(), "missing.dbf"); });
    CHECK(result == -4);
    // The lone 'C' belongs to the probe. The missing file is noticed before a download operation
    // starts, as that would have sent a second 'C'.
    CHECK(AllSent(report) == Bytes{'C'});
    CHECK(Serve(Probe(), [&] { return down_prg(missing.c_str()); }).first == 201);
    CHECK(Serve(Probe(), [&] { return SendFileToHc(1, 2, "x", missing.c_str(), 0, 0); }).first ==
          12);
}

TEST_CASE("FileReceive and the older file receivers write the terminal file into the PC path") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    const std::string path = JoinPath(libraries.CurrentFolder(), "a.dbf");
    const Bytes content = Raw("table bytes");
    // → '2'  ← '2', N, block size  → name field  ← FE, size  (→ FE ← block)*  → FE  ← FE
    const Script terminal{
        Probe(), Operation(Script{Expect({'2'}), Send(Join({{'2', 16}, U16(512)})),
                                  Expect(Text("a.dbf", 16)), Send(Join({{kAck}, U32(11)})),
                                  Expect({kAck}), Send(content), Expect({kAck}), Send({kAck})})};
    // Each entry reduces its call to 1 for success, because the conventions differ: some return 0,
    // up_dbf returns 106 and the others already return 1. Calls without a name argument take the
    // terminal's file name from the PC path, so path has to end in "a.dbf" to match the script.
    const std::vector<std::pair<const char*, std::function<std::int32_t()>>> receivers = {
        {"FileReceive", [&] { return FileReceive("A.DBF", path.c_str()) == 0 ? 1 : 0; }},
        {"upload", [&] { return upload(0, path.c_str(), 0, 0, 0, 0, 0); }},
        {"uploadtofile", [&] { return uploadtofile(0, "a.dbf", path.c_str(), 0, 0, 0, 0, 0); }},
        {"upfile", [&] { return upfile(0, path.c_str()); }},
        {"uptofile", [&] { return uptofile(0, "a.dbf", path.c_str()); }},
        {"up_dbf", [&] { return up_dbf(path.c_str(), 0) == 106 ? 1 : 0; }},
        {"GetHcFile", [&] { return GetHcFile(1, 2, "a.dbf", path.c_str(), 0) == 0 ? 1 : 0; }},
        {"thrdGetHcFile",
         [&] { return thrdGetHcFile(1, 2, "a.dbf", path.c_str(), 0) == 0 ? 1 : 0; }},
        {"thrdGetHcMif", [&] { return thrdGetHcMif(1, 2, path.c_str(), 0) == 0 ? 1 : 0; }},
    };
    for (const auto& [name, call] : receivers) {
        CAPTURE(name);
        // Without this removal the file left by the previous receiver would satisfy the content
        // check even if the current one wrote nothing.
        std::filesystem::remove(path);
        CHECK(Serve(terminal, call).first == 1);
        CHECK(ReadBytes(path) == content);
    }
}

TEST_CASE("wSend sends each given file in order and stops at the first failure") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    const std::string first = JoinPath(libraries.CurrentFolder(), "one.txt");
    const std::string third = JoinPath(libraries.CurrentFolder(), "three.txt");
    REQUIRE(WriteWholeFile(third, {'3', '3', '3'}));

    SUBCASE("files 1 and 3, both present: two downloads") {
        REQUIRE(WriteWholeFile(first, {'1'}));
        // The probe appears once although two files are sent, and each file is an operation of its
        // own. The null second and fourth paths are skipped and do not end the sequence.
        const Script both{Probe(), Operation(Download("one.txt", Raw("1"))),
                          Operation(Download("three.txt", Raw("333")))};
        CHECK(Serve(both, [&] {
                  return wSend(first.c_str(), nullptr, third.c_str(), nullptr, 0, 0, 0,
                               kTerminalPort, 0, 0);
              }).first == 0);
        // The port argument's low 16 bits count.
        CHECK(Serve(both, [&] {
                  // 0x10002 has 2 in its low 16 bits, so it selects the same terminal as the calls
                  // around it.
                  return wSend(first.c_str(), nullptr, third.c_str(), nullptr, 0, 0, 0, 0x10002, 0,
                               0);
              }).first == 0);
        CHECK(Serve(both, [&] {
                  return wSendp(first.c_str(), third.c_str(), 0, 0, 0, kTerminalPort, 0, 0);
              }).first == 0);
    }
    SUBCASE("file 1 failing: file 3 is not sent") {
        // This subcase does not create one.txt, so the first path fails on the PC side. The third
        // file does exist, and the single 'C' shows that it was not attempted.
        const auto [result, report] = Serve(Probe(), [&] {
            return wSend(first.c_str(), nullptr, third.c_str(), nullptr, 0, 0, 0, kTerminalPort, 0,
                         0);
        });
        CHECK(result == 12);
        CHECK(AllSent(report) == Bytes{'C'});
    }
    SUBCASE("no file at all: 0, nothing sent") {
        const auto [result, report] = Serve(Probe(), [] {
            return wSend(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, kTerminalPort, 0, 0);
        });
        CHECK(result == 0);
        CHECK(AllSent(report) == Bytes{'C'});
    }
    SUBCASE("a port argument naming no terminal: 12") {
        // The file passed here exists, so the 12 comes from the port number 9 and not from a
        // missing file.
        CHECK(Serve(Probe(), [&] {
                  return wSendp(third.c_str(), nullptr, 0, 0, 0, 9, 0, 0);
              }).first == 12);
    }
}
