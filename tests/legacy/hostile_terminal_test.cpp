// What a faulty or lying terminal can do to the files and records that the served legacy calls
// write: names with folders, device names, control bytes and format directives, names without
// their zero, entry sizes and counts beyond the room, extreme clock bytes and item lengths.
// Every name stays bytes inside its record, every file stays the one the caller named, and
// nothing is written past a record; a list that fails leaves the caller's files as they were.
#include <doctest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "served_support.h"
#include "termlink_legacy.h"

using namespace termlink::testing;

namespace {

const Bytes kDecember9th{10, 12, 9, 13, 5, 9};
// Its FAT words: ((10 + 20) << 9) + (12 << 5) + 9 and (13 << 11) + (5 << 5) + 9 / 2.
constexpr std::uint16_t kDecember9thDate = 0x3D89;
constexpr std::uint16_t kDecember9thTime = 0x68A4;

// The names of a folder's entries, sorted.
std::vector<std::string> EntriesOf(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// An HcFileRecord as the older interface lays it out: the name's first 12 bytes, 0, the size,
// the FAT date and time words, 1, ten zeros.
Bytes HcRecord(const std::string& name, std::uint32_t size, std::uint16_t date,
               std::uint16_t time) {
    return Join({Text(name, 12), {0}, U32(size), U16(date), U16(time), {1}, Repeat(0, 10)});
}

// A LegacyListRecord: the size, most significant byte first, and the name's first 19 bytes
// with a zero after them.
Bytes ListRecord(const std::string& name, std::uint32_t size) {
    return Join({{static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                  static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)},
                 Text(name, 19),
                 {0}});
}

template <typename Record>
Bytes BytesOf(const Record& record) {
    const auto* first = reinterpret_cast<const std::uint8_t*>(&record);
    return Bytes(first, first + sizeof record);
}

struct HostileName {
    std::string what;
    std::string sent;  // the entry's name field (36 bytes, zero-padded, cut if longer)
    std::string kept;  // the name as a record of the PC holds it
    std::uint32_t size;
    Bytes dateTime;
    std::uint16_t dateWord;
    std::uint16_t timeWord;
};

std::vector<HostileName> HostileNames() {
    return {
        {"a climb out of the folder", "../../../../etc/passwd", "../../../../etc/passwd",
         0xFFFFFFFF, kDecember9th, kDecember9thDate, kDecember9thTime},
        {"Windows separators", "..\\..\\windows\\win.ini", "..\\..\\windows\\win.ini", 2,
         kDecember9th, kDecember9thDate, kDecember9thTime},
        {"a drive letter", "C:\\termlink-planted.dll", "C:\\termlink-planted.dll", 30, kDecember9th,
         kDecember9thDate, kDecember9thTime},
        {"a full POSIX path", "/tmp/termlink-planted", "/tmp/termlink-planted", 40, kDecember9th,
         kDecember9thDate, kDecember9thTime},
        {"a device name", "CON", "CON", 50, kDecember9th, kDecember9thDate, kDecember9thTime},
        {"escape sequences and a line end", "\x1b[2J\x1b[H\r\nx.dbf", "\x1b[2J\x1b[H\r\nx.dbf", 60,
         kDecember9th, kDecember9thDate, kDecember9thTime},
        {"format directives", "%s%s%n%x.dbf", "%s%s%n%x.dbf", 70, kDecember9th, kDecember9thDate,
         kDecember9thTime},
        {"an empty name", "", "", 80, kDecember9th, kDecember9thDate, kDecember9thTime},
        {"a name field without its zero: 31 characters kept", std::string(36, 'A'),
         std::string(31, 'A'), 90, kDecember9th, kDecember9thDate, kDecember9thTime},
        {"a zero inside the name ends it", std::string("abc\0../x", 8), "abc", 100, kDecember9th,
         kDecember9thDate, kDecember9thTime},
        {"GBK bytes", "\xd5\xfd\xd4\xda.dbf", "\xd5\xfd\xd4\xda.dbf", 110, kDecember9th,
         kDecember9thDate, kDecember9thTime},
        // ((255 + 20) << 9) + (255 << 5) + 255 and (255 << 11) + (255 << 5) + 127, each cut to 16
        // bits.
        {"clock bytes of 255", "clock.bin", "clock.bin", 120, Repeat(0xFF, 6), 0x46DF, 0x185F},
    };
}

Script HostileList() {
    std::vector<ListedFile> files;
    std::uint16_t number = 1;
    for (const HostileName& name : HostileNames())
        files.push_back({name.sent, name.size, number++, name.dateTime});
    return Script{Probe(), Operation(List('4', files))};
}

// The normal list's opening: → '4'  ← '4', entry size
Script ListHead(std::uint8_t entrySize) { return Script{Expect({'4'}), Send({'4', entrySize})}; }

}  // namespace

TEST_CASE(
    "names a terminal sends stay bytes inside the listing records; only the named files are "
    "written") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    TemporaryFolder outside("termlink-hostile");
    REQUIRE(outside.Ready());
    const std::string folder = outside.Path("listings");
    REQUIRE(std::filesystem::create_directory(folder));
    const std::string listing = JoinPath(folder, "listing.bin");
    const std::vector<HostileName> names = HostileNames();

    Bytes expectedListing;
    Bytes expectedListFile;
    std::uint32_t expectedTotal = 0;  // a 32-bit sum, wrapping
    for (const HostileName& name : names) {
        expectedListing =
            Join({expectedListing, HcRecord(name.kept, name.size, name.dateWord, name.timeWord)});
        expectedListFile = Join({expectedListFile, ListRecord(name.kept, name.size)});
        expectedTotal += name.size;
    }

    SUBCASE("GetHcDirInfo: one 32-byte record per file in the listing the caller named") {
        std::int32_t count = -1;
        std::int32_t totalSize = -1;
        CHECK(Serve(HostileList(), [&] {
                  return GetHcDirInfo(1, 2, "*.*", listing.c_str(), &count, &totalSize, 0);
              }).first == 0);
        CHECK(count == static_cast<std::int32_t>(names.size()));
        CHECK(totalSize == static_cast<std::int32_t>(expectedTotal));
        const Bytes written = ReadWholeFile(listing);
        CHECK_MESSAGE(written == expectedListing, HexDiff(expectedListing, written));
    }
    SUBCASE("getlist: one 24-byte record per file in filetmp.tmp of the current folder") {
        CHECK(Serve(HostileList(), [] { return getlist(0); }).first == 1);
        const Bytes written = ReadWholeFile(JoinPath(libraries.CurrentFolder(), "filetmp.tmp"));
        CHECK_MESSAGE(written == expectedListFile, HexDiff(expectedListFile, written));
        CHECK(EntriesOf(libraries.CurrentFolder()) == std::vector<std::string>{"filetmp.tmp"});
    }
    SUBCASE("GetHcFileInfo and GetHcNextFileInfo hand out the same records, each into 32 bytes") {
        // The caller's record with guard bytes after it.
        std::vector<std::uint8_t> buffer(sizeof(HcFileRecord) + 16, 0x55);
        auto* record = reinterpret_cast<HcFileRecord*>(buffer.data());
        CHECK(Serve(HostileList(), [&] { return GetHcFileInfo(1, 2, "*.*", record); }).first == 0);
        Bytes walked(buffer.begin(), buffer.begin() + sizeof(HcFileRecord));
        while (Serve(Probe(), [&] { return GetHcNextFileInfo(1, 2, record); }).first == 0) {
            walked = Join({walked, Bytes(buffer.begin(), buffer.begin() + sizeof(HcFileRecord))});
        }
        CHECK_MESSAGE(walked == expectedListing, HexDiff(expectedListing, walked));
        CHECK(Bytes(buffer.begin() + sizeof(HcFileRecord), buffer.end()) == Repeat(0x55, 16));
    }
    // Nothing was made under any name the terminal sent: not beside the listing, not in the
    // current folder, not in the folder above.
    CHECK(EntriesOf(outside.Root()) == std::vector<std::string>{"listings"});
    const std::vector<std::string> inFolder = EntriesOf(folder);
    CHECK((inFolder.empty() || inFolder == std::vector<std::string>{"listing.bin"}));
    const std::vector<std::string> current = EntriesOf(libraries.CurrentFolder());
    CHECK((current.empty() || current == std::vector<std::string>{"filetmp.tmp"}));
}

TEST_CASE(
    "sizes and counts a terminal announces: the listings stay within their room or are not "
    "written") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    const Bytes entry = Entry("meter.dbf", 1234, 1, kDecember9th);
    struct Row {
        std::string what;
        Script terminal;
        bool listed;
        Bytes listing;   // GetHcDirInfo's file when listed
        Bytes listFile;  // getlist's file when listed
    };
    const std::vector<Row> rows = {
        {"entries larger than 64 bytes", ListHead(65), false, {}, {}},
        {"entries of 0 bytes", ListHead(0), false, {}, {}},
        {"257 files, one more than the room",
         Script{ListHead(64), Expect({kAck}), Send(U16(257))},
         false,
         {},
         {}},
        {"65535 files", Script{ListHead(64), Expect({kAck}), Send(U16(0xFFFF))}, false, {}, {}},
        {"a list cut after its first entry",
         Script{ListHead(64), Expect({kAck}), Send(U16(3)), Expect({kAck}), Send(entry),
                Expect({kAck})},
         false,
         {},
         {}},
        // Entries of 40 bytes end inside the name field: the name has no zero, the size and
        // date never came. The name is kept to 31 characters, the rest reads zero.
        {"entries of 40 bytes",
         Script{ListHead(40), Expect({kAck}), Send(U16(1)), Expect({kAck}),
                Send(Join({Repeat(0, 6), Repeat('N', 34)})), Send({kAck})},
         true, HcRecord(std::string(31, 'N'), 0, (20u << 9), 0),
         ListRecord(std::string(31, 'N'), 0)},
    };
    const std::string listing = JoinPath(libraries.CurrentFolder(), "listing.bin");
    const std::string listFile = JoinPath(libraries.CurrentFolder(), "filetmp.tmp");
    const Bytes earlier = Raw("the caller's earlier file");
    for (const Row& row : rows) {
        CAPTURE(row.what);
        REQUIRE(WriteWholeFile(listing, earlier));
        REQUIRE(WriteWholeFile(listFile, earlier));
        std::int32_t count = -1;
        std::int32_t totalSize = -1;
        const auto [result, report] = Serve(Script{Probe(), Operation(row.terminal)}, [&] {
            return GetHcDirInfo(1, 2, "*.*", listing.c_str(), &count, &totalSize, 0);
        });
        CHECK(report.unread.empty());  // nothing asked for beyond what the terminal announced
        if (row.listed) {
            CHECK(result == 0);
            CHECK(count == 1);
            CHECK(ReadWholeFile(listing) == row.listing);
            CHECK(Serve(Script{Probe(), Operation(row.terminal)}, [] {
                      return getlist(0);
                  }).first == 1);
            CHECK(ReadWholeFile(listFile) == row.listFile);
        } else {
            CHECK(result == 12);
            CHECK(count == -1);
            CHECK(totalSize == -1);
            CHECK(ReadWholeFile(listing) == earlier);
            CHECK(Serve(Script{Probe(), Operation(row.terminal)}, [] {
                      return getlist(0);
                  }).first == 201);
            CHECK(ReadWholeFile(listFile) == earlier);
        }
        CHECK(EntriesOf(libraries.CurrentFolder()) ==
              std::vector<std::string>{"filetmp.tmp", "listing.bin"});
    }
}

TEST_CASE("a full list of 256 files gives a listing of 256 records and nothing more") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    std::vector<ListedFile> files;
    Bytes expected;
    for (int i = 0; i < 256; ++i) {
        const std::string name = "f" + std::to_string(1000 + i) + ".dat";
        files.push_back(
            {name, static_cast<std::uint32_t>(i), static_cast<std::uint16_t>(i), kDecember9th});
        expected = Join({expected, HcRecord(name, static_cast<std::uint32_t>(i), kDecember9thDate,
                                            kDecember9thTime)});
    }
    const std::string listing = JoinPath(libraries.CurrentFolder(), "listing.bin");
    std::int32_t count = -1;
    std::int32_t totalSize = -1;
    CHECK(Serve(Script{Probe(), Operation(List('4', files))}, [&] {
              return GetHcDirInfo(1, 2, "*.dat", listing.c_str(), &count, &totalSize, 0);
          }).first == 0);
    CHECK(count == 256);
    CHECK(totalSize == 255 * 256 / 2);
    const Bytes written = ReadWholeFile(listing);
    CHECK(written.size() == 256 * sizeof(HcFileRecord));
    CHECK_MESSAGE(written == expected, HexDiff(expected, written));
}

TEST_CASE(
    "GetHcSysInfo with the extreme values a terminal can send: 16 report lines, 128 record bytes") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    // Clock bytes of 255, item 1 of 255 bytes of 0xFF (its first 4 count), item 3 of one byte.
    const Script terminal{Probe(), Operation(Script{Expect({'E'}), Send(Repeat(0xFF, 6))}),
                          Operation(ItemRead('0', 1, Repeat(0xFF, 255))),
                          Operation(ItemRead('0', 3, {1}))};
    const std::string report = JoinPath(libraries.CurrentFolder(), "system.ini");
    std::vector<std::uint8_t> buffer(sizeof(HcSysInfo) + 16, 0x55);
    auto* info = reinterpret_cast<HcSysInfo*>(buffer.data());

    CHECK(Serve(terminal, [&] { return GetHcSysInfo(1, 2, report.c_str(), info); }).first == 0);
    const Bytes record(buffer.begin(), buffer.begin() + sizeof(HcSysInfo));
    CHECK(Bytes(record.begin(), record.begin() + 21) ==
          Join({U32(0xFFFFFFFF), U32(1), U32(0xFFFFFFFE), U32(0), {0}, U32(262144)}));
    // Year 2000 + 255, month, day, hour, minute, second 255, the time's fourth byte 0.
    CHECK(Bytes(record.begin() + 29, record.begin() + 37) ==
          Bytes{0xCF, 0x08, 255, 255, 255, 255, 255, 0});
    CHECK(Bytes(record.begin() + 37, record.end()) == Repeat(0, sizeof(HcSysInfo) - 37));
    CHECK(Bytes(buffer.begin() + sizeof(HcSysInfo), buffer.end()) == Repeat(0x55, 16));

    // Total is in units of 1024; Free prints as a signed 32-bit number.
    const std::string expected =
        "[DiskSpaceInfo]\r\nTotal=4194303\r\nUsed=1\r\nFree=-2\r\nBad=0\r\n\r\n"
        "[Memory]\r\nTotal=262144\r\n\r\n"
        "[Time]\r\nDate=2255/255/255\r\nTime=255:255:255\r\n\r\n"
        "[System]\r\nID=\r\nManufactureDate=\r\nType=\r\nFlashModel=\r\nHardwareVersion=0\r\n";
    const Bytes written = ReadWholeFile(report);
    CHECK_MESSAGE(written == Raw(expected), HexDiff(Raw(expected), written));
    CHECK(EntriesOf(libraries.CurrentFolder()) == std::vector<std::string>{"system.ini"});
}
