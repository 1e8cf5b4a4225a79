// Served legacy calls against the terminal simulator (Linux): file contents end to end, USB
// terminals, the directory and match-cache exports over a real file store, lists longer than
// the older interfaces hold, and a link held by openport.
#include <doctest.h>

#include <cstring>
#include <string>
#include <vector>

#include "legacy_test_support.h"
#include "simulator.h"
#include "termlink_legacy.h"

namespace termsim = termlink::termsim;

using namespace termlink::testing;
using termsim::Bytes;

namespace {

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes FileBytes(const std::string& path) { return ReadWholeFile(path); }

// REQUIRE ends the test case when the terminal cannot be set up, so no later check runs against an
// absent one. The caller owns the simulator and keeps it for as long as calls should reach the
// terminal. Each test creates NoStrayPorts first, which provides the USB root that the terminal
// appears in.
std::unique_ptr<termsim::Simulator> UsbTerminal() {
    auto simulator = termsim::Simulator::Usb(1);
    REQUIRE_MESSAGE(simulator->Ready(), simulator->Error());
    return simulator;
}

// Here port is the COM number that the calls under test use for this terminal, such as 2 in the
// wReceive test.
std::unique_ptr<termsim::Simulator> SerialTerminal(int port) {
    auto simulator = termsim::Simulator::Serial(port);
    REQUIRE_MESSAGE(simulator->Ready(), simulator->Error());
    return simulator;
}

// The files of the pattern tests, in the terminal's order.
void PutPatternFiles(termsim::TerminalModel& model) {
    // The sizes all differ, so a total shows which files were counted: 100 + 20 + 3 + 7 + 1 = 131
    // for all five, 123 for the three .dbf files.
    model.PutFile("meter.dbf", Bytes(100, 'm'));
    model.PutFile("b.dbf", Bytes(20, 'b'));
    // The star is a real character of this name, so the name must come back unchanged in a listing
    // and also work when given as a pattern.
    model.PutFile("a*.dbf", Bytes(3, 'a'));
    // A name without an extension, which *.* must still select.
    model.PutFile("readme", Bytes(7, 'r'));
    model.PutFile("x.txt", Bytes(1, 'x'));
}

}  // namespace

TEST_CASE("FileSend and FileReceive with a USB terminal") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    auto simulator = UsbTerminal();
    termsim::TerminalModel& model = simulator->Terminal().Model();

    const std::string pcFile = JoinPath(libraries.CurrentFolder(), "Route.DAT");
    REQUIRE(WriteWholeFile(pcFile, TextBytes("route data")));
    // The folder part is dropped and the name is put in lower case, so the terminal stores
    // route.dat.
    CHECK(FileSend(pcFile.c_str(), JoinPath("C:", "Route.DAT").c_str()) == 0);
    REQUIRE(model.FindFile("route.dat"));
    CHECK(model.FindFile("route.dat")->content == TextBytes("route data"));

    const std::string missing = JoinPath(libraries.CurrentFolder(), "missing.dat");
    // A PC file that cannot be found gives -4, and no empty file may be left on the terminal.
    CHECK(FileSend(missing.c_str(), "missing.dat") == -4);
    CHECK_FALSE(model.FindFile("missing.dat"));

    const std::string fetched = JoinPath(libraries.CurrentFolder(), "fetched.dat");
    CHECK(FileReceive("route.dat", fetched.c_str()) == 0);
    CHECK(FileBytes(fetched) == TextBytes("route data"));
    // A file that the terminal does not have gives -5, apart from the -4 of a missing PC file.
    CHECK(FileReceive("nothing.dat", fetched.c_str()) == -5);
}

TEST_CASE("hs_state reports the USB port number when a USB terminal answers") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    auto simulator = UsbTerminal();
    // The argument 3 does not decide the result: the served call returns the port on which the
    // probe found a terminal.
    CHECK(hs_state(3) == TL_USB_PORT);
}

TEST_CASE("wSend with the port argument 0x100FF sends to the USB terminal") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    auto simulator = UsbTerminal();
    termsim::TerminalModel& model = simulator->Terminal().Model();
    const std::string first = JoinPath(libraries.CurrentFolder(), "one.txt");
    const std::string third = JoinPath(libraries.CurrentFolder(), "three.txt");
    REQUIRE(WriteWholeFile(first, TextBytes("first")));
    REQUIRE(WriteWholeFile(third, TextBytes("third")));

    // The low byte of 0x100FF is 0xFF, or 255, the number that openport takes for USB. Null names
    // are skipped and do not end the list: the third file is sent although the second is null.
    CHECK(wSend(first.c_str(), nullptr, third.c_str(), nullptr, 0, 0, 0, 0x100FF, 0, 0) == 0);
    CHECK(model.Files().size() == 2);
    REQUIRE(model.FindFile("three.txt"));
    CHECK(model.FindFile("three.txt")->content == TextBytes("third"));

    // A file that fails ends the call: the ones after it are not sent.
    model.DeleteFile("one.txt");
    model.DeleteFile("three.txt");
    const std::string missing = JoinPath(libraries.CurrentFolder(), "missing.txt");
    CHECK(wSend(missing.c_str(), first.c_str(), third.c_str(), nullptr, 0, 0, 0, 0x100FF, 0, 0) ==
          12);
    CHECK(model.Files().empty());
}

TEST_CASE("wReceive uses the port argument, not the port the probe found") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    auto usb = UsbTerminal();  // found first by the probe
    // Both terminals stay attached for the whole test, so each call has a wrong one that it could
    // pick.
    auto serial = SerialTerminal(2);
    // The same name with different contents on each terminal: the text received tells which one
    // answered.
    usb->Terminal().Model().PutFile("data.txt", TextBytes("from USB"));
    serial->Terminal().Model().PutFile("data.txt", TextBytes("from COM2"));

    const std::string path = JoinPath(libraries.CurrentFolder(), "data.txt");
    CHECK(wReceive(path.c_str(), nullptr, nullptr, 0, 0, 0, 2, 0, 0) == 0);
    CHECK(FileBytes(path) == TextBytes("from COM2"));
    // The path moves to the second place and the first is null, which must be skipped. The PC file
    // already holds the COM2 text, so this call also has to replace it.
    CHECK(wReceive(nullptr, path.c_str(), nullptr, 0, 0, 0, TL_USB_PORT, 0, 0) == 0);
    CHECK(FileBytes(path) == TextBytes("from USB"));
}

TEST_CASE("GetHcDirInfo counts the files a pattern selects and lists their records") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    auto simulator = UsbTerminal();
    PutPatternFiles(simulator->Terminal().Model());
    const std::string folder = JoinPath("C:", "data");
    // Here names lists the expected records in the terminal's own order, the order in which
    // PutPatternFiles stored the files.
    struct Row {
        std::string pattern;
        std::int32_t count;
        std::int32_t totalSize;
        std::vector<std::string> names;
    };
    // The folder in front of a pattern is ignored, and so is case: *.DBF below a folder selects
    // three files of 100 + 20 + 3 = 123 bytes. A pattern without matches is no error and gives a
    // count and total of 0.
    const std::vector<Row> rows = {
        {"*.*", 5, 131, {"meter.dbf", "b.dbf", "a*.dbf", "readme", "x.txt"}},
        {JoinPath(folder, "*.DBF"), 3, 123, {"meter.dbf", "b.dbf", "a*.dbf"}},
        {"Meter.dbf", 1, 100, {"meter.dbf"}},
        {"a*.dbf", 1, 3, {"a*.dbf"}},
        {"*.none", 0, 0, {}},
    };
    const std::string listing = JoinPath(libraries.CurrentFolder(), "listing.bin");
    for (const Row& row : rows) {
        CAPTURE(row.pattern);
        std::int32_t count = -1;
        std::int32_t totalSize = -1;
        // Every row writes to the same listing path, so the call must replace the file: records
        // left over from the five of the first row would break the size check of the next.
        CHECK(GetHcDirInfo(1, 2, row.pattern.c_str(), listing.c_str(), &count, &totalSize, 0) == 0);
        CHECK(count == row.count);
        CHECK(totalSize == row.totalSize);
        const Bytes records = FileBytes(listing);
        // The listing is nothing but records back to back, without a header, so its size is the
        // count times the record size.
        REQUIRE(records.size() == row.names.size() * sizeof(HcFileRecord));
        for (std::size_t i = 0; i < row.names.size(); ++i) {
            HcFileRecord record;
            // Copied out because the bytes in the vector are not an HcFileRecord object and need
            // not be aligned for one.
            std::memcpy(&record, &records[i * sizeof record], sizeof record);
            // The name field need not end in a zero when it is full, hence the bounded length.
            // Names are expected cut to 12 characters, which changes none of these.
            CHECK(std::string(record.name, strnlen(record.name, sizeof record.name)) ==
                  row.names[i].substr(0, 12));
            CHECK(record.one == 1);
        }
    }

    // Without a listing path the counts alone; an unwritable one changes nothing else.
    std::int32_t count = -1;
    std::int32_t totalSize = -1;
    CHECK(GetHcDirInfo(1, 2, "*.*", nullptr, &count, &totalSize, 0) == 0);
    CHECK(count == 5);
    const std::string nowhere =
        JoinPath(JoinPath(libraries.CurrentFolder(), "no-folder"), "listing.bin");
    CHECK(GetHcDirInfo(1, 2, "*.dbf", nowhere.c_str(), &count, &totalSize, 0) == 0);
    CHECK(count == 3);
    // The missing folder must not be created for the listing either.
    CHECK(NothingAt(nowhere));
}

TEST_CASE("GetHcFileInfo and GetHcNextFileInfo walk the matches") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    auto simulator = UsbTerminal();
    PutPatternFiles(simulator->Terminal().Model());

    HcFileRecord record;
    // The answer 2 is also what a finished walk gives, so an earlier test in the same process
    // disturbs this check only if it leaves unread matches behind.
    CHECK(GetHcNextFileInfo(1, 2, &record) == 2);  // no cache yet in this process

    // This call collects the matches and returns the first. Each GetHcNextFileInfo then hands out
    // one more, in the terminal's order.
    CHECK(GetHcFileInfo(1, 2, "*.dbf", &record) == 0);
    CHECK(std::string(record.name, 9) == "meter.dbf");
    std::uint32_t size = record.size;  // packed, misaligned: CHECK takes a reference
    CHECK(size == 100u);
    CHECK(GetHcNextFileInfo(1, 2, &record) == 0);
    CHECK(std::string(record.name) == "b.dbf");
    CHECK(GetHcNextFileInfo(1, 2, &record) == 0);
    CHECK(std::string(record.name) == "a*.dbf");
    std::memset(&record, 0x33, sizeof record);
    // The end of the walk is told by the result alone, so a caller must not read the record after
    // a 2.
    CHECK(GetHcNextFileInfo(1, 2, &record) == 2);
    size = record.size;
    CHECK(size == 0x33333333u);  // untouched

    // A pattern that matches nothing: 0 and a zero record, then no further match.
    std::memset(&record, 0x33, sizeof record);
    // No match still counts as success here, so a caller recognises it by the empty record and not
    // by the result.
    CHECK(GetHcFileInfo(1, 2, "nothing.here", &record) == 0);
    std::vector<unsigned char> zero(sizeof record, 0);
    CHECK(std::memcmp(&record, zero.data(), zero.size()) == 0);
    // The empty result also replaces the earlier matches: no .dbf file may turn up after it.
    CHECK(GetHcNextFileInfo(1, 2, &record) == 2);
}

TEST_CASE("lists beyond the older interfaces' room: 256 matches keep 255, 300 files fail") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    auto simulator = UsbTerminal();
    termsim::TerminalModel& model = simulator->Terminal().Model();
    // The numbers start at 1000 so that all names have the same length: f1000.dat to f1255.dat.
    for (int i = 0; i < 256; ++i)
        model.PutFile("f" + std::to_string(1000 + i) + ".dat", Bytes(1, 'x'));

    HcFileRecord record;
    CHECK(GetHcFileInfo(1, 2, "*.dat", &record) == 0);
    // Starts at 1 because GetHcFileInfo has already delivered the first match.
    int walked = 1;
    while (GetHcNextFileInfo(1, 2, &record) == 0)
        ++walked;
    CHECK(walked == 255);
    // The call that ended the loop left the record alone, so it still holds the last match
    // delivered. The 255th file is f1254.dat, as 1000 + 254 = 1254, which shows that the one
    // dropped is f1255.dat.
    CHECK(std::string(record.name, 9) == "f1254.dat");
    CHECK(record.name[9] == '\0');

    std::int32_t count = -1;
    std::vector<LegacyListRecord> records(256);
    // This export has room for one more than the match cache: all 256 files fit the 256 records.
    CHECK(getlistbuf(0, records.data(), &count) == 1);
    CHECK(count == 256);

    for (int i = 256; i < 300; ++i)
        model.PutFile("f" + std::to_string(1000 + i) + ".dat", Bytes(1, 'x'));
    records.assign(256, LegacyListRecord{});
    // With 300 files the list is refused as a whole, with a count of 0, and not cut to the first
    // 256.
    CHECK(getlistbuf(0, records.data(), &count) == 201);
    CHECK(count == 0);
    // Here 12 means that the terminal's list itself was too long, unlike the 256 matches above,
    // which succeeded with one dropped.
    CHECK(GetHcFileInfo(1, 2, "*.dat", &record) == 12);
    // The cache of the last successful GetHcFileInfo is still there, walked to its end.
    CHECK(GetHcNextFileInfo(1, 2, &record) == 2);
}

TEST_CASE("delete, list the recycle bin and restore by its number") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    auto simulator = UsbTerminal();
    termsim::TerminalModel& model = simulator->Terminal().Model();
    model.PutFile("keep.txt", TextBytes("keep"));
    model.PutFile("gone.txt", TextBytes("gone!"));

    CHECK(deletefile(0, JoinPath("C:", "Gone.TXT").c_str()) == 1);  // sent as gone.txt
    LegacyDeletedRecord deleted[4];
    std::int32_t count = -1;
    CHECK(getdellist(0, deleted, &count) == 1);
    REQUIRE(count == 1);
    CHECK(std::string(deleted[0].name) == "gone.txt");
    const unsigned char* number = reinterpret_cast<const unsigned char*>(&deleted[0].number);
    // The record holds the number high byte first, while restore_file takes a plain integer. Bytes
    // 1 and 2, for example, give 1 * 256 + 2 = 258.
    const std::int32_t fileNumber = number[0] * 256 + number[1];

    CHECK(restore_file(0, fileNumber) == 1);
    LegacyListRecord files[4];
    CHECK(getlistbuf(0, files, &count) == 1);
    // The restored file is back in the normal list beside keep.txt.
    CHECK(count == 2);
    CHECK(model.FindFile("gone.txt"));

    std::uint32_t length = 0;
    CHECK(getfilelen(0, "gone.txt", &length) == 1);
    const unsigned char* size = reinterpret_cast<const unsigned char*>(&length);
    // The length is also stored high byte first: the 5 bytes of "gone!" give 0, 0, 0, 5. Read
    // directly as an integer on a little-endian machine that would be 83886080, so callers have to
    // swap it.
    CHECK(std::vector<unsigned char>(size, size + 4) == std::vector<unsigned char>{0, 0, 0, 5});
}

TEST_CASE("openport 255 opens the USB terminal; a served call of the same thread still works") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    auto simulator = UsbTerminal();
    simulator->Terminal().Model().PutFile("a.dbf", TextBytes("table"));

    CHECK(openport(TL_USB_PORT) == 1);
    const std::string path = JoinPath(libraries.CurrentFolder(), "a.dbf");
    // The USB link from openport is still held at this point, and the call must succeed without a
    // closeport in between.
    CHECK(uptofile(0, "a.dbf", path.c_str()) == 1);
    CHECK(FileBytes(path) == TextBytes("table"));
    CHECK(closeport() == 0);
}

TEST_CASE("openport on a COM port: the served calls after it find the terminal on that port") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    auto simulator = SerialTerminal(2);
    termsim::TerminalModel& model = simulator->Terminal().Model();
    model.PutFile("a.dbf", TextBytes("table"));

    CHECK(openport(2) == 1);
    const std::string path = JoinPath(libraries.CurrentFolder(), "a.dbf");
    // The call names only the PC file, so the terminal's a.dbf is found through the last part of
    // that path.
    CHECK(upload(0, path.c_str(), 0, 0, 0, 0, 0) == 1);
    CHECK(FileBytes(path) == TextBytes("table"));
    // The upload released the link that was held, so this call opens the port anew, and the one
    // after it meets a link still held.
    CHECK(openport(2) == 1);
    CHECK(openport(2) == 1);  // the held link goes first, so the same port opens again
    char number[256] = {};
    CHECK(getmno(0, number) == 1);
    // The test sets no number in the simulator, so it only requires that some text arrives.
    CHECK(std::string(number).size() > 0);
    CHECK(closeport() == 0);
}

TEST_CASE("GetHcSysInfo and SetHcDateTime with the simulated terminal's items and clock") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    auto simulator = UsbTerminal();
    termsim::TerminalModel& model = simulator->Terminal().Model();
    // System item 1 supplies the total and item 3 the used space. The free space has no item here
    // and must be calculated.
    model.SetItem(termsim::ItemSet::System, 1, termsim::U32Item(1048576));
    model.SetItem(termsim::ItemSet::System, 3, termsim::U32Item(1000));

    const HcDate date{2010, 12, 9};
    const HcTime time{8, 5, 3, 0};
    // Sets the simulated clock first, so that the date GetHcSysInfo reads back is known.
    CHECK(SetHcDateTime(1, 2, &date, &time) == 0);
    HcSysInfo info;
    const std::string report = JoinPath(libraries.CurrentFolder(), "report.ini");
    CHECK(GetHcSysInfo(1, 2, report.c_str(), &info) == 0);
    CHECK(info.diskTotal == 1048576u);
    CHECK(info.diskUsed == 1000u);
    // Total minus used: 1048576 - 1000 = 1047576.
    CHECK(info.diskFree == 1047576u);
    const std::uint16_t year = info.date.year;  // packed, misaligned: CHECK takes a reference
    CHECK(year == 2010);
    CHECK(info.date.month == 12);
    CHECK(info.date.day == 9);
    const Bytes text = FileBytes(report);
    const std::string reportText(text.begin(), text.end());
    // In the report Total is divided by 1024, so 1048576 appears as 1024, while Used and Free
    // carry the same numbers as the structure. The line ends are part of the expected text.
    CHECK(reportText.find("\r\nTotal=1024\r\nUsed=1000\r\nFree=1047576\r\n") != std::string::npos);
    // Month and day are padded to two digits, so day 9 appears as 09.
    CHECK(reportText.find("\r\nDate=2010/12/09\r\n") != std::string::npos);
}
