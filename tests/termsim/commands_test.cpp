// Every command of the library against the simulator, end to end, and the fault plan making
// the terminal misbehave at named steps.
#include <doctest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "no_stray_ports.h"
#include "simulator.h"
#include "termlink.h"
#include "test_files.h"

namespace termsim = termlink::termsim;

using namespace termlink::testing;

namespace {

// Port number under which the library reaches a USB terminal; the serial case below passes its COM
// number, 4, instead.
constexpr int32_t kUsb = 255;

// Matches `part` anywhere in a line and counts a line once however often it occurs there. Callers
// therefore put command, step and direction into `part`, as in "1 ack-block T->PC fe", so that
// lines of other steps don't add to the count.
std::size_t CountLines(termsim::SimulatedTerminal& terminal, const std::string& part) {
    const auto lines = terminal.Log().Lines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(),
        [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

// The terminal lives as long as the returned pointer, so a test must keep it in a local for as
// long as it uses references to the terminal or its model. A simulator that isn't ready ends the
// test case here, with its error text as the message.
std::unique_ptr<termsim::Simulator> UsbTerminal(termsim::Choices choices = {}) {
    termsim::TerminalOptions options;
    options.choices = choices;
    auto simulator = termsim::Simulator::Usb(1, options);
    REQUIRE_MESSAGE(simulator->Ready(), simulator->Error());
    return simulator;
}

}  // namespace

// The steps build on one another: the file downloaded first gets number 1, and the later restore
// and bin removal address it by that number, not by name. Download means PC to terminal, upload
// means terminal to PC.
TEST_CASE("files: download, list, information, upload, delete, restore, remove from the bin") {
    NoStrayPorts ports;
    TemporaryFolder pc("termsim-pc-");
    termsim::Choices choices;
    choices.blockSize = 256;
    auto simulator = UsbTerminal(choices);
    auto& terminal = simulator->Terminal();
    const Bytes content = Pattern(640);  // 2.5 blocks
    REQUIRE(WriteWholeFile(pc.Path("source.bin"), content));

    // The terminal is expected to store the bare name in lower case, so "work/DATA.BIN" is looked
    // up as "data.bin" from here on.
    REQUIRE(tlDownloadFile(kUsb, pc.Path("source.bin").c_str(), "work/DATA.BIN") == TL_OK);
    REQUIRE(terminal.Model().FindFile("data.bin").has_value());
    CHECK(terminal.Model().FindFile("data.bin")->content == content);
    // 640 bytes in blocks of 256 go out as 256 + 256 + 128, and the short last block is
    // acknowledged like the full ones.
    CHECK(CountLines(terminal, "1 ack-block T->PC fe") == 3);

    FileInfoRecord records[4] = {};
    int32_t count = -1;
    REQUIRE(tlGetNormalFileList(kUsb, records, &count) == TL_OK);
    REQUIRE(count == 1);
    CHECK(std::string(records[0].name) == "data.bin");
    CHECK(records[0].size == 640);
    CHECK(records[0].number == 1);
    // Six raw bytes: year within the century, month, day, hour, minute, second. Hex 18 06 01 08 00
    // 00 is 1 June 2024, 08:00:00, the same time the simulated clock reports in the serial case.
    // The zero bytes rule out a string comparison.
    CHECK(std::memcmp(records[0].dateTime, "\x18\x06\x01\x08\x00\x00", 6) == 0);

    FileInfoRecord info = {};
    REQUIRE(tlGetFileInfo(kUsb, "data.bin", &info) == TL_OK);
    // Compares the whole record, including the bytes behind the end of the name, which is why both
    // records start out zeroed.
    CHECK(std::memcmp(&info, &records[0], sizeof info) == 0);
    CHECK(tlGetFileInfo(kUsb, "missing.txt", &info) == TL_INVALID_PARAMETER);

    // Asks in capitals for a file stored in lower case, so the lookup has to ignore case.
    REQUIRE(tlUploadFile(kUsb, "DATA.BIN", pc.Path("back.bin").c_str()) == TL_OK);
    CHECK(ReadWholeFile(pc.Path("back.bin")) == content);

    // An ordinary delete moves the file into the recycle bin, where it keeps number 1. The normal
    // list is then empty and the deleted list holds one entry.
    REQUIRE(tlDeleteFile(kUsb, "data.bin") == TL_OK);
    CHECK(tlDeleteFile(kUsb, "data.bin") == TL_PROTOCOL_ERROR);  // no longer there
    REQUIRE(tlGetNormalFileList(kUsb, records, &count) == TL_OK);
    CHECK(count == 0);
    REQUIRE(tlGetDelFileList(kUsb, records, &count) == TL_OK);
    REQUIRE(count == 1);
    CHECK(records[0].number == 1);

    REQUIRE(tlRestoreFile(kUsb, 1) == TL_OK);
    CHECK(terminal.Model().FindFile("data.bin").has_value());
    // A refused restore is reported as an invalid parameter, while a refused delete or bin removal
    // is a protocol error. The fault table further down expects the same split for "6:final=ff"
    // and "D:final=ff".
    CHECK(tlRestoreFile(kUsb, 1) == TL_INVALID_PARAMETER);  // not in the bin any more

    // The restore took the file out of the bin, so it has to be deleted again before it can be
    // removed from there.
    REQUIRE(tlDeleteFile(kUsb, "data.bin") == TL_OK);
    REQUIRE(tlDelRecyleFile(kUsb, 1) == TL_OK);
    CHECK(terminal.Model().DeletedFiles().empty());
    CHECK(tlDelRecyleFile(kUsb, 1) == TL_PROTOCOL_ERROR);

    // Complete deletion bypasses the bin, so both lists must be empty afterwards; an ordinary
    // delete would leave the file among the deleted ones.
    REQUIRE(terminal.Model().PutFile("gone.txt", Bytes{1, 2, 3}).has_value());
    REQUIRE(tlCompleteDelFile(kUsb, "gone.txt") == TL_OK);
    CHECK(terminal.Model().Files().empty());
    CHECK(terminal.Model().DeletedFiles().empty());
}

TEST_CASE("clock, start program, machine and system items") {
    NoStrayPorts ports;
    auto simulator = UsbTerminal();
    auto& model = simulator->Terminal().Model();

    const std::uint8_t set[6] = {25, 2, 28, 23, 59, 30};
    REQUIRE(tlSetDateTime(kUsb, set) == TL_OK);
    std::uint8_t read[6] = {};
    REQUIRE(tlGetDateTime(kUsb, read) == TL_OK);
    CHECK(std::memcmp(read, set, 6) == 0);
    // Month 13 can't be set. The terminal refuses it, and its clock must still hold the earlier
    // setting.
    const std::uint8_t impossible[6] = {25, 13, 1, 0, 0, 0};
    CHECK(tlSetDateTime(kUsb, impossible) == TL_PROTOCOL_ERROR);
    CHECK(model.Now() == termsim::DateTime{25, 2, 28, 23, 59, 30});

    REQUIRE(tlGoRun(kUsb) == TL_OK);
    // Starting the program has no answer, so the call can return before the terminal's thread has
    // counted the start. The loop polls for up to 100 x 10 ms, about a second, and stops as soon
    // as the count moves.
    for (int i = 0; i < 100 && model.ProgramStarts() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    CHECK(model.ProgramStarts() == 1);

    char text[256] = {};
    REQUIRE(tlGetMachInfo(kUsb, 9, text) == TL_OK);
    CHECK(std::string(text) == "TERMSIM HANDHELD");
    REQUIRE(tlGetMachSysInfo(kUsb, 4, text) == TL_OK);
    CHECK(std::string(text) == "TERMSIM V1.00");
    REQUIRE(tlGetMachSysInfo(kUsb, 1, text) == TL_OK);
    // A binary item, not text: its first byte is zero, so a string made from it would be empty.
    // Read little-endian, 00 00 00 01 is 0x01000000, or 16,777,216.
    CHECK(std::memcmp(text, "\x00\x00\x00\x01", 4) == 0);        // 16 MiB, little-endian
    CHECK(tlGetMachInfo(kUsb, 200, text) == TL_PROTOCOL_ERROR);  // an item the terminal lacks

    // The terminal takes as many bytes as its item holds: 8 for the password.
    REQUIRE(tlSetMachInfo(kUsb, 1, "abcdefghijkl") == TL_OK);
    CHECK(model.Item(termsim::ItemSet::Machine, 1) == Raw("abcdefgh"));
    REQUIRE(tlSetMachSysInfo(kUsb, 6, "87654321") == TL_OK);
    REQUIRE(tlGetMachSysInfo(kUsb, 6, text) == TL_OK);
    CHECK(std::string(text) == "87654321");
}

TEST_CASE("memory areas: the grant limit, blocks, the rounded download address") {
    NoStrayPorts ports;
    termsim::Choices choices;
    choices.blockSize = 256;
    choices.memoryGrantLimit = 600;
    auto simulator = UsbTerminal(choices);
    auto& model = simulator->Terminal().Model();

    // The 0xEE fill shows which bytes the call wrote: byte 600, the first one past the grant, must
    // still hold it.
    std::vector<std::uint8_t> buffer(1000, 0xEE);
    // In and out: the call asks for 1000 bytes and gets back the number the terminal granted, here
    // the limit of 600.
    int32_t length = 1000;
    REQUIRE(tlUploadMemory(kUsb, 2, 0x1000, &length, buffer.data()) == TL_OK);
    CHECK(length == 600);
    CHECK(Bytes(buffer.begin(), buffer.begin() + 600) == model.ReadMemory(2, 0x1000, 600));
    CHECK(buffer[600] == 0xEE);
    CHECK(CountLines(simulator->Terminal(), "@ block T->PC") == 3);  // 256, 256, 88

    const Bytes data = Pattern(300);
    // With blocks of 256 (0x100) bytes, 0x1234 is rounded down to 0x1200. The data starts at that
    // address, so it has to be read back from there and not from the one asked for.
    REQUIRE(tlDownloadMemory(kUsb, 3, 0x1234, 300, data.data()) == TL_OK);
    CHECK(model.ReadMemory(3, 0x1200, 300) == data);  // the library rounds to the block size
}

TEST_CASE("data records: download into a range, upload a range into a PC file") {
    NoStrayPorts ports;
    TemporaryFolder pc("termsim-pc-");
    termsim::Choices choices;
    choices.recordSize = 16;
    auto simulator = UsbTerminal(choices);
    auto& model = simulator->Terminal().Model();

    const Bytes records = Pattern(48);
    REQUIRE(WriteWholeFile(pc.Path("in.dat"), records));
    // Both ends of the range count: records 5, 6 and 7 take 3 x 16 = 48 bytes, the whole file.
    // Record 6 is the second, bytes 16 to 31.
    REQUIRE(tlDownloadData(kUsb, 5, 7, pc.Path("in.dat").c_str()) == TL_OK);
    CHECK(model.ReadRecord(6, 16) == Bytes(records.begin() + 16, records.begin() + 32));

    // Goes one record past the downloaded ones. Record 8 was not written, so the model supplies
    // made-up content that begins with the record's number, and the PC file must hold that after
    // the 48 known bytes.
    REQUIRE(tlUploadData(kUsb, 5, 8, pc.Path("out.dat").c_str()) == TL_OK);
    Bytes expected = records;
    const Bytes never = model.ReadRecord(8, 16);
    expected.insert(expected.end(), never.begin(), never.end());
    CHECK(ReadWholeFile(pc.Path("out.dat")) == expected);
    CHECK(std::string(never.begin(), never.begin() + 12) == "record 00008");
}

TEST_CASE("serial: a 100 kB file both ways over the pty") {
    NoStrayPorts ports;
    TemporaryFolder pc("termsim-pc-");
    auto simulator = termsim::Simulator::Serial(4);
    REQUIRE_MESSAGE(simulator->Ready(), simulator->Error());
    const Bytes content = Pattern(100000);
    REQUIRE(WriteWholeFile(pc.Path("big.bin"), content));
    REQUIRE(tlDownloadFile(4, pc.Path("big.bin").c_str(), "big.bin") == TL_OK);
    CHECK(simulator->Terminal().Model().FindFile("big.bin")->content == content);
    REQUIRE(tlUploadFile(4, "big.bin", pc.Path("copy.bin").c_str()) == TL_OK);
    CHECK(ReadWholeFile(pc.Path("copy.bin")) == content);

    // A short answer on a serial line runs the PC's wait out; the next command is served.
    std::string error;
    simulator->Terminal().Faults().Add(*termsim::ParseFault("E:reply=short", &error));
    std::uint8_t clock[6] = {};
    CHECK(tlGetDateTime(4, clock) == TL_TIMEOUT);
    CHECK(std::memcmp(clock, "\x18\x06\x01\x08\x00\x00", 5) == 0);  // the five bytes that came
    CHECK(clock[5] == 0);
    // A fault without a repeat count hits one command, so this read gets its full answer.
    CHECK(tlGetDateTime(4, clock) == TL_OK);
}

TEST_CASE("faults at named steps give the library's codes; the terminal serves again afterwards") {
    NoStrayPorts ports;
    TemporaryFolder pc("termsim-pc-");
    // Three full blocks at the block size of 256 set below, so that "ack-block#2" falls in the
    // middle of the transfer.
    REQUIRE(WriteWholeFile(pc.Path("three.bin"), Pattern(3 * 256)));
    // One planned fault, the call that runs into it and the code it must return. `call` is a plain
    // function pointer, so the lambdas can't capture anything and get the PC folder as an
    // argument.
    struct Case {
        const char* fault;
        ResultCode expected;
        ResultCode (*call)(const TemporaryFolder& pc);
    };
    const Case cases[] = {
        {"1:ack-header=wrong", TL_PROTOCOL_ERROR,
         [](const TemporaryFolder& pc) {
             return tlDownloadFile(kUsb, pc.Path("three.bin").c_str(), "x.bin");
         }},
        {"1:ack-block#2=wrong:0x00", TL_PROTOCOL_ERROR,
         [](const TemporaryFolder& pc) {
             return tlDownloadFile(kUsb, pc.Path("three.bin").c_str(), "x.bin");
         }},
        {"2:size=ff", TL_PROTOCOL_ERROR,
         [](const TemporaryFolder& pc) {
             return tlUploadFile(kUsb, "a.txt", pc.Path("a.txt").c_str());
         }},
        {"2:block=silent", TL_TIMEOUT,
         [](const TemporaryFolder& pc) {
             return tlUploadFile(kUsb, "a.txt", pc.Path("a.txt").c_str());
         }},
        {"6:final=ff", TL_INVALID_PARAMETER,
         [](const TemporaryFolder&) { return tlRestoreFile(kUsb, 2); }},
        {"D:final=ff", TL_PROTOCOL_ERROR,
         [](const TemporaryFolder&) { return tlDelRecyleFile(kUsb, 2); }},
        {"F:ack=wrong", TL_INVALID_PARAMETER,
         [](const TemporaryFolder&) {
             FileInfoRecord record = {};
             return tlGetFileInfo(kUsb, "a.txt", &record);
         }},
        // A late answer within the delete's five waits still counts.
        {"3:final=late:3500", TL_OK,
         [](const TemporaryFolder&) { return tlDeleteFile(kUsb, "a.txt"); }},
        {"E:reply=silent", TL_TIMEOUT,
         [](const TemporaryFolder&) {
             std::uint8_t clock[6];
             return tlGetDateTime(kUsb, clock);
         }},
        {"7:echo=wrong", TL_PROTOCOL_ERROR,
         [](const TemporaryFolder&) {
             const std::uint8_t clock[6] = {24, 1, 1, 0, 0, 0};
             return tlSetDateTime(kUsb, clock);
         }},
    };
    // Each row gets a terminal of its own, because some calls delete files or change the clock and
    // would otherwise disturb the rows after them.
    for (const auto& entry : cases) {
        const std::string fault_text = entry.fault;
        CAPTURE(fault_text);
        termsim::Choices choices;
        choices.blockSize = 256;
        auto simulator = UsbTerminal(choices);
        auto& terminal = simulator->Terminal();
        REQUIRE(terminal.Model().PutFile("a.txt", Pattern(2000)).has_value());  // number 1
        REQUIRE(terminal.Model().PutFile("old.txt", Bytes{1}).has_value());     // number 2
        // Puts file number 2 into the bin, where the restore and bin removal rows expect it.
        REQUIRE(terminal.Model().DeleteFile("old.txt"));
        std::string error;
        const auto fault = termsim::ParseFault(entry.fault, &error);
        REQUIRE_MESSAGE(fault.has_value(), error);
        terminal.Faults().Add(*fault);

        CHECK(entry.call(pc) == entry.expected);
        // Shows that the planned fault really fired, and once. Without this, a row could pass
        // because the call failed for another reason, or, for the late answer, because nothing
        // happened at all.
        CHECK(CountLines(terminal, "fault " + termsim::DescribeFault(*fault)) == 1);
        std::uint8_t clock[6] = {};
        // The fault is used up by now, so the next command must work even after a transfer that
        // was broken off halfway.
        CHECK(tlGetDateTime(kUsb, clock) == TL_OK);
    }
}

TEST_CASE("a cut link in the middle of a list: the count stands, the terminal takes new links") {
    NoStrayPorts ports;
    auto simulator = UsbTerminal();
    auto& terminal = simulator->Terminal();
    // Three files make the second entry, where the link is cut, neither the first nor the last.
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        REQUIRE(terminal.Model().PutFile(name, Bytes{1}).has_value());
    std::string error;
    terminal.Faults().Add(*termsim::ParseFault("4:entry#2=cut", &error));
    FileInfoRecord records[3] = {};
    int32_t count = 0;
    CHECK(tlGetNormalFileList(kUsb, records, &count) != TL_OK);
    // The count covers the whole list, not the entries that arrived: it is 3 although the link
    // broke at the second. A caller must check the result code before reading beyond the entries
    // it knows it received.
    CHECK(count == 3);
    CHECK(std::string(records[0].name) == "a.txt");
    REQUIRE(tlGetNormalFileList(kUsb, records, &count) == TL_OK);
    CHECK(std::string(records[2].name) == "c.txt");
}
