// File commands end to end through the shared library against the terminal simulator: a large
// file there and back over serial and USB, the terminal's own size choices, and faults.
#include <doctest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "command_test_support.h"
#include "simulator.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

constexpr std::size_t kLargeFile = 5 * 1024 * 1024;

// One simulated terminal on COM2 or as the only USB terminal.
struct SimulatedLink {
    const char* what;
    bool usb;
};

// The readiness check sits here, so a simulator that cannot start ends the test case at once with
// its own error text, before any command is tried.
std::unique_ptr<termsim::Simulator> StartTerminal(bool usb, const termsim::Choices& choices = {}) {
    termsim::TerminalOptions options;
    options.choices = choices;
    auto simulator = usb ? termsim::Simulator::Usb(1, options)
                         : termsim::Simulator::Serial(kTerminalPort, options);
    REQUIRE_MESSAGE(simulator->Ready(), simulator->Error());
    return simulator;
}

std::int32_t PortOf(bool usb) { return usb ? TL_USB_PORT : kTerminalPort; }

}  // namespace

TEST_CASE("a 5 MB file goes to the terminal and comes back byte for byte") {
    const SimulatedLink links[] = {{"serial", false}, {"USB", true}};
    for (const auto& link : links) {
        INFO(std::string(link.what));
        NoStrayPorts ports;
        TemporaryFolder folder;
        REQUIRE(folder.Ready());
        {
            // The inner scope ends the simulator while the folder and the port guard still exist,
            // so each link starts afresh on the next turn of the loop.
            auto simulator = StartTerminal(link.usb);
            auto& model = simulator->Terminal().Model();
            const std::int32_t port = PortOf(link.usb);
            const Bytes content = Pattern(kLargeFile, 5);
            const std::string source = folder.Path("Large.BIN");
            REQUIRE(WriteWholeFile(source, content));

            ProgressRecorder progress;
            // The whole PC path is passed as the terminal name. The checks below expect only its
            // last part, in lower case: ".../Large.BIN" is stored as "large.bin".
            REQUIRE(tlDownloadFile(port, source.c_str(), source.c_str()) == Ok);
            REQUIRE(model.FindFile("large.bin").has_value());
            CHECK(model.FindFile("large.bin")->content == content);
            // Checked before the upload below, since the recorder is still alive then and an
            // upload reports progress too.
            CHECK(progress.Values().size() == 101);  // 0, then 1 to 100
            CHECK(ReadWholeFile(source) == content);

            // There is room for two records although one is expected, and the count starts at -1,
            // so a call that never sets it cannot pass for a correct answer.
            FileInfoRecord records[2] = {};
            std::int32_t count = -1;
            REQUIRE(tlGetNormalFileList(port, records, &count) == Ok);
            REQUIRE(count == 1);
            CHECK(records[0].size == kLargeFile);
            FileInfoRecord info = {};
            // Asked for in upper case on purpose: the lookup must find the lower-case name, and
            // the record must give the name as stored.
            REQUIRE(tlGetFileInfo(port, "LARGE.BIN", &info) == Ok);
            CHECK(std::string(info.name) == "large.bin");
            CHECK(info.size == kLargeFile);

            // Neither "back" nor "back/again" is made by the test, so the upload has to create two
            // levels of folders.
            const std::string target = folder.Path("back/again/large.bin");
            REQUIRE(tlUploadFile(port, "large.bin", target.c_str()) == Ok);
            CHECK(ReadWholeFile(target) == content);
        }
    }
}

TEST_CASE("a terminal with a name field of 8 stores PARAM.TXT as param.t") {
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const Bytes content = Pattern(3000);
    const std::string source = folder.Path("work/PARAM.TXT");
    REQUIRE(std::filesystem::create_directories(folder.Path("work")));
    REQUIRE(WriteWholeFile(source, content));
    termsim::Choices choices;
    // A download name keeps one of the 8 bytes free, so "param.txt" is cut to the 7 characters
    // "param.t". An upload name may use all 8, which gives "param.tx". The two directions
    // therefore disagree on the same long name.
    choices.nameFieldLength = 8;
    // 3000 bytes in blocks of 100 make 30 full blocks each way.
    choices.blockSize = 100;
    auto simulator = StartTerminal(false, choices);
    auto& model = simulator->Terminal().Model();

    REQUIRE(tlDownloadFile(kTerminalPort, source.c_str(), source.c_str()) == Ok);
    REQUIRE(model.FindFile("param.t").has_value());
    CHECK(model.FindFile("param.t")->content == content);
    // Upload names fill all 8 bytes: "param.txt" asks for param.tx, which is not there.
    CHECK(tlUploadFile(kTerminalPort, "PARAM.TXT", folder.Path("none.txt").c_str()) ==
          ProtocolError);
    // Only the name as it was actually stored, 7 characters long, fits the upload field without
    // being cut, so this request finds the file.
    REQUIRE(tlUploadFile(kTerminalPort, "param.t", folder.Path("back.txt").c_str()) == Ok);
    CHECK(ReadWholeFile(folder.Path("back.txt")) == content);
}

TEST_CASE("sizes a terminal must not announce are refused, and nothing is overrun") {
    struct Case {
        const char* what;
        termsim::Choices choices;
    };
    termsim::Choices noBlocks;
    noBlocks.blockSize = 0;
    termsim::Choices hugeEntries;
    hugeEntries.entrySize = 200;
    termsim::Choices longField;
    longField.nameFieldLength = 255;
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string source = folder.Path("a.bin");
    REQUIRE(WriteWholeFile(source, Pattern(500)));

    // doctest runs the whole test case again for each SUBCASE, so each one has its own folder and
    // a new a.bin, and the check after the last subcase runs every time.
    SUBCASE("block size 0") {
        auto simulator = StartTerminal(false, noBlocks);
        // The file is put there so that the failing upload can be blamed on the block size: a
        // missing file would give ProtocolError as well.
        simulator->Terminal().Model().PutFile("b.bin", Pattern(10));
        CHECK(tlDownloadFile(kTerminalPort, source.c_str(), "a.bin") == ProtocolError);
        // The refusal must come before the terminal has stored anything under the new name.
        CHECK_FALSE(simulator->Terminal().Model().FindFile("a.bin").has_value());
        CHECK(tlUploadFile(kTerminalPort, "b.bin", folder.Path("b.bin").c_str()) == ProtocolError);
        CHECK(ReadWholeFile(folder.Path("b.bin")).empty());
    }
    SUBCASE("entries of 200 bytes") {
        auto simulator = StartTerminal(false, hugeEntries);
        simulator->Terminal().Model().PutFile("b.bin", Pattern(10));
        FileInfoRecord records[2] = {};
        std::int32_t count = -1;
        CHECK(tlGetNormalFileList(kTerminalPort, records, &count) == ProtocolError);
        // The count started at -1, so 0 shows that the failing call set it itself and reports no
        // entries to read.
        CHECK(count == 0);
    }
    SUBCASE("a download name field of 255") {
        auto simulator = StartTerminal(false, longField);
        CHECK(tlDownloadFile(kTerminalPort, source.c_str(), "a.bin") == ProtocolError);
        CHECK_FALSE(simulator->Terminal().Model().FindFile("a.bin").has_value());
    }
    CHECK(ReadWholeFile(source) == Pattern(500));
}

TEST_CASE("faults: a stalled upload keeps its blocks, a stalled list its count") {
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    termsim::Choices choices;
    // 1000 bytes in blocks of 256 make four blocks: three full ones and a last one of 232.
    choices.blockSize = 256;
    auto simulator = StartTerminal(false, choices);
    auto& terminal = simulator->Terminal();
    const Bytes content = Pattern(1000);
    for (const char* name : {"a.bin", "b.bin", "c.bin"})
        REQUIRE(terminal.Model().PutFile(name, content).has_value());
    std::string error;

    // Faults are added to the same terminal without removing the earlier ones. They do not disturb
    // later steps because each names a different command: 2, 4, 1 and 6 in turn.
    terminal.Faults().Add(*termsim::ParseFault("2:block#3=silent", &error));
    const std::string target = folder.Path("a.bin");
    CHECK(tlUploadFile(kTerminalPort, "a.bin", target.c_str()) == Timeout);
    // The third block never comes, so the two received before it remain: 2 * 256 = 512 bytes.
    CHECK(ReadWholeFile(target) == Bytes(content.begin(), content.begin() + 512));

    terminal.Faults().Add(*termsim::ParseFault("4:entry#2=silent", &error));
    FileInfoRecord records[4] = {};
    std::int32_t count = -1;
    CHECK(tlGetNormalFileList(kTerminalPort, records, &count) == Timeout);
    // The count is the terminal's total of three files, although the list stalled at the second
    // entry. After a time-out it must not be taken as the number of records filled in.
    CHECK(count == 3);
    CHECK(std::string(records[0].name) == "a.bin");
    // The array was zeroed before the call, so an empty name shows that the second record was
    // never written.
    CHECK(records[1].name[0] == '\0');

    terminal.Faults().Add(*termsim::ParseFault("1:ack-block#2=wrong", &error));
    const std::string source = folder.Path("d.bin");
    REQUIRE(WriteWholeFile(source, content));
    // The second block is answered with a wrong acknowledgement. That is a ProtocolError, unlike
    // the silence above, which ends in Timeout.
    CHECK(tlDownloadFile(kTerminalPort, source.c_str(), "d.bin") == ProtocolError);
    CHECK(ReadWholeFile(source) == content);

    terminal.Faults().Add(*termsim::ParseFault("6:final=ff", &error));
    // A bad final byte of this command is expected as InvalidParameter, not as the ProtocolError
    // that a wrong block acknowledgement gives.
    CHECK(tlRestoreFile(kTerminalPort, 1) == InvalidParameter);
}
