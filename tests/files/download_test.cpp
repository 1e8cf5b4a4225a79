// File download against the scripted terminal: exact header and block bytes, the results of
// every failing step, hostile field lengths, and a PC file that is never changed.
#include <doctest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_test_support.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

// The terminal's reply to the command byte: echo, name-field length, block size.
Bytes Reply(std::uint8_t fieldLength, std::uint16_t blockSize) {
    // Four bytes on the wire. Reply(12, 64) is '1', 12 and then the two bytes of 64, the same
    // shape as the hand-written {'2', 12, 64, 0} of the wrong-echo case below.
    return Join({{'1', fieldLength}, U16(blockSize)});
}

// A terminal that takes the whole file: header, each block with its ACK, the closing ACK.
Script Accepting(const Bytes& nameField, const Bytes& content, std::uint16_t blockSize) {
    // The field length the terminal announces is the size of nameField, so a caller chooses N by
    // the number of bytes it passes. That size goes into one byte and must stay at or below 255.
    // The header expected next is the name field and the 4-byte file length, with no command byte
    // in front.
    std::vector<Step> steps = {
        Expect({'1'}), Send(Reply(static_cast<std::uint8_t>(nameField.size()), blockSize)),
        Expect(Join({nameField, U32(static_cast<std::uint32_t>(content.size()))})).As("header"),
        Send({kAck})};
    // With 160 bytes and a block size of 64, the blocks start at 0, 64 and 128. Empty content
    // skips the loop, so the header's ACK is followed directly by the closing one. blockSize must
    // not be 0 when there is content, because the loop would then never advance.
    for (std::size_t at = 0; at < content.size(); at += blockSize) {
        // The last block is sent short, not padded: at 128 of 160 bytes the end is min(160, 192) =
        // 160, which leaves 32 bytes.
        const std::size_t end = std::min(content.size(), at + blockSize);
        steps.push_back(Expect(Bytes(content.begin() + at, content.begin() + end)).As("block"));
        steps.push_back(Send({kAck}));
    }
    // This is a separate byte after the ACK of the last block, so a file of n blocks is answered
    // with n + 2 ACKs.
    steps.push_back(Send({kAck}).As("closing"));
    return Script(steps);
}

// The script is run as given, without a handshake added. Tests that expect the link to open wrap
// it in OnSerial; the refusal tests pass a bare script on purpose.
Outcome RunDownload(const Script& terminal, const std::string& pcPath, const char* terminalName) {
    return RunAgainstTerminal(
        terminal, [&] { return tlDownloadFile(kTerminalPort, pcPath.c_str(), terminalName); });
}

}  // namespace

TEST_CASE("download sends the header and the blocks the terminal asked for") {
    struct Case {
        const char* what;
        Bytes content;
        std::uint16_t blockSize;
        std::vector<int> progress;  // the start report 0, then each new percentage
    };
    // The percentages follow from the bytes sent so far: 160 bytes in blocks of 64 give 64/160 =
    // 40, 128/160 = 80 and then 100. An empty file has no block to report, so it ends at the start
    // report 0 and never reaches 100.
    const Case cases[] = {
        {"empty file: header with length 0, no block, closing ACK", {}, 64, {0}},
        {"one block", Pattern(100), 512, {0, 100}},
        {"exactly two blocks: no empty third one", Pattern(128), 64, {0, 50, 100}},
        {"two and a half blocks", Pattern(160), 64, {0, 40, 80, 100}},
    };
    NoStrayPorts ports;
    TemporaryFolder folder;
    // This has to stop the test and not just record a failure. Without a folder the stored path is
    // empty, and Path("source.bin") would then name a file in the root directory.
    REQUIRE(folder.Ready());
    for (const auto& c : cases) {
        INFO(std::string(c.what));
        const std::string pcPath = folder.Path("source.bin");
        REQUIRE(WriteWholeFile(pcPath, c.content));
        const Outcome outcome =
            RunDownload(OnSerial(Accepting(Text("meter.dbf", 16), c.content, c.blockSize)), pcPath,
                        "METER.DBF");
        CHECK(outcome.result == Ok);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        CHECK(outcome.report.unread.empty());
        CHECK(outcome.progress == c.progress);
        // A download only reads the PC file, so its bytes must be the same after the transfer as
        // before it.
        CHECK(ReadWholeFile(pcPath) == c.content);
    }
}

TEST_CASE("the terminal name goes out as its lowered last component, cut to N - 1 and a zero") {
#if defined(_WIN32)
    const char* const terminalName = "D:\\Work\\PARAM.TXT";
#else
    const char* const terminalName = "/d/Work/PARAM.TXT";
#endif
    struct Case {
        std::uint8_t fieldLength;
        Bytes nameField;
    };
    // "param.txt" has 9 characters. A field of 8 keeps 7 of them and a zero, a field of 9 keeps 8
    // and a zero, and 10 is the first length that holds the whole name. A field of 1 has room for
    // the zero alone. At 252 the 4-byte file length brings the header to exactly 256 bytes.
    const Case cases[] = {
        {8, Join({Raw("param.t"), {0}})}, {9, Join({Raw("param.tx"), {0}})},
        {10, Text("param.txt", 10)},      {1, Bytes{0}},
        {252, Text("param.txt", 252)},  // the largest field the 256-byte header holds
    };
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string pcPath = folder.Path("param.txt");
    const Bytes content = Raw("key=value\r\n");
    REQUIRE(WriteWholeFile(pcPath, content));
    for (const auto& c : cases) {
        CAPTURE(int(c.fieldLength));
        // The scripted terminal announces nameField.size(), while fieldLength serves only the
        // failure message. A new case must keep the two equal or its message will mislead.
        const Outcome outcome =
            RunDownload(OnSerial(Accepting(c.nameField, content, 512)), pcPath, terminalName);
        CHECK(outcome.result == Ok);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
    }
}

TEST_CASE("a failing download step gives its code and sends nothing after it") {
    // 150 bytes in blocks of 64 split into 64, 64 and 22, so the script has a first, a middle and
    // a short last block to fail at.
    const Bytes content = Pattern(150);
    const Bytes header = Join({Text("a.bin", 12), U32(150)});
    const Bytes firstBlock(content.begin(), content.begin() + 64);
    const Bytes secondBlock(content.begin() + 64, content.begin() + 128);
    const Bytes lastBlock(content.begin() + 128, content.end());
    struct Case {
        const char* what;
        Script terminal;
        ResultCode expected;
        Bytes sent;  // everything the PC sent after the handshake
    };
    // Each script is correct up to the step under test, so the expected code can only come from
    // that step. The wrong echo, for example, still comes with a complete 4-byte reply. Where a
    // Silence follows the bad reply, the terminal stays on the line a while longer, which gives a
    // PC that wrongly carries on the chance to be noticed.
    const Case cases[] = {
        {"wrong echo", Script{Expect({'1'}), Send({'2', 12, 64, 0})}, ProtocolError, {'1'}},
        {"header refused", Script{Expect({'1'}), Send(Reply(12, 64)), Expect(header), Send({0x00})},
         ProtocolError, Join({{'1'}, header})},
        {"wrong byte for a block's ACK: the other blocks stay",
         Script{Expect({'1'}), Send(Reply(12, 64)), Expect(header), Send({kAck}),
                Expect(firstBlock), Send({0x15}), Silence(200)},
         ProtocolError, Join({{'1'}, header, firstBlock})},
        {"closing byte wrong",
         Script{Expect({'1'}), Send(Reply(12, 64)), Expect(header), Send({kAck}),
                Expect(firstBlock), Send({kAck}), Expect(secondBlock), Send({kAck}),
                Expect(lastBlock), Send({kAck}), Send({0x00})},
         ProtocolError, Join({{'1'}, header, content})},
        // Hostile sizes: the header is not sent.
        {"field length 0",
         Script{Expect({'1'}), Send(Reply(0, 64)), Silence(200)},
         ProtocolError,
         {'1'}},
        {"field length 253 does not fit the header",
         Script{Expect({'1'}), Send(Reply(253, 64)), Silence(200)},
         ProtocolError,
         {'1'}},
        {"field length 255",
         Script{Expect({'1'}), Send(Reply(255, 64)), Silence(200)},
         ProtocolError,
         {'1'}},
        {"block size 0",
         Script{Expect({'1'}), Send(Reply(12, 0)), Silence(200)},
         ProtocolError,
         {'1'}},
    };
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string pcPath = folder.Path("a.bin");
    REQUIRE(WriteWholeFile(pcPath, content));
    for (const auto& c : cases) {
        INFO(std::string(c.what));
        const Outcome outcome = RunDownload(OnSerial(c.terminal), pcPath, "a.bin");
        CHECK(outcome.result == c.expected);
        // The report must be good even though the call fails: the terminal's side has to run
        // exactly as scripted up to the failing step.
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        // An exact comparison, so any byte sent after the failing step breaks it. The 'C' in front
        // is the PC's part of the opening handshake, which the cases leave out. The longest
        // expectation is 168 bytes: 'C', '1', 16 header bytes and 150 of content.
        CHECK(Hex(AllSent(outcome.report), 400) == Hex(Join({{'C'}, c.sent}), 400));
        CHECK(ReadWholeFile(pcPath) == content);
    }
}

TEST_CASE(
    "download waits timeoutMs: no reply is a time-out, an unacknowledged header a protocol error") {
    const Bytes header = Join({Text("a.bin", 12), U32(3)});
    struct Case {
        const char* what;
        Script terminal;
        ResultCode expected;
    };
    // The code depends on how far the exchange got: silence after the command byte is Timeout,
    // while silence after the header counts as a missing ACK and gives ProtocolError. The scripted
    // silence must outlast the call's own wait, or the cases would not show a wait running out.
    const Case cases[] = {
        {"no reply to the command byte", Script{Expect({'1'}), Silence(3500)}, Timeout},
        {"header not acknowledged in time",
         Script{Expect({'1'}), Send(Reply(12, 64)), Expect(header), Silence(3500)}, ProtocolError},
    };
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string pcPath = folder.Path("a.bin");
    REQUIRE(WriteWholeFile(pcPath, {1, 2, 3}));
    for (const auto& c : cases) {
        INFO(std::string(c.what));
        const Outcome outcome = RunDownload(OnSerial(c.terminal), pcPath, "a.bin");
        CHECK(outcome.result == c.expected);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
    }
}

TEST_CASE("download refuses before the link opens: missing PC file, over-long paths") {
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string existing = folder.Path("a.bin");
    REQUIRE(WriteWholeFile(existing, {1, 2, 3}));
    const std::string longName(260, 'n');
    struct Case {
        const char* what;
        std::string pcPath;
        std::string terminalName;
        ResultCode expected;
    };
    // Faults on the PC side give FileOpenError, and only the terminal name gives InvalidParameter.
    // The last case uses a file that exists, so the name alone can cause the refusal. Path()
    // without an argument is the folder itself, which exists but is not a file.
    const Case cases[] = {
        {"missing PC file", folder.Path("missing.bin"), "missing.bin", FileOpenError},
        {"PC path of 260 characters", folder.Path(std::string(260, 'p')), "a.bin", FileOpenError},
        {"PC path that is a folder", folder.Path(), "a.bin", FileOpenError},
        {"terminal name of 260 characters", existing, longName, InvalidParameter},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.what));
        const Outcome outcome = RunDownload(Script{Silence(300)}, c.pcPath, c.terminalName.c_str());
        CHECK(outcome.result == c.expected);
        CHECK(AllSent(outcome.report).empty());  // not even the handshake: no link was opened
        // Even the start report 0 must be missing, so the refusal comes before progress begins.
        CHECK(outcome.progress.empty());
    }
}

#if !defined(_WIN32)
TEST_CASE("a PC file longer than 32 bits can announce is refused before the link opens") {
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string pcPath = folder.Path("huge.bin");
    REQUIRE(WriteWholeFile(pcPath, {}));
    // The size is 2^32 + 1. Cut to 32 bits it would become 1, so code that narrowed the size
    // before checking it would announce a one-byte file and fail this test. The empty file is
    // written first because resize_file needs an existing one.
    std::filesystem::resize_file(pcPath, 0x100000001ull);  // sparse: no disk space taken
    const Outcome outcome = RunDownload(Script{Silence(300)}, pcPath, "huge.bin");
    CHECK(outcome.result == FileOpenError);
    CHECK(AllSent(outcome.report).empty());
}
#endif

TEST_CASE("a long download reports strictly rising percentages, at most 100 of them") {
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string pcPath = folder.Path("many.bin");
    const Bytes content = Pattern(1000);
    REQUIRE(WriteWholeFile(pcPath, content));
    // 1000 bytes in blocks of 3 make 334 blocks, far more than there are percentages. The first
    // block brings 3/1000, still 0 percent, and must not repeat the start report; the fourth
    // brings 12/1000 and may report 1.
    const Outcome outcome =
        RunDownload(OnSerial(Accepting(Text("many.bin", 12), content, 3)), pcPath, "many.bin");
    CHECK(outcome.result == Ok);
    CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
    // front() and back() below are undefined on an empty vector, so the test must stop here if
    // nothing was reported.
    REQUIRE(outcome.progress.size() >= 2);
    // The start report 0 and at most 100 rising values after it.
    CHECK(outcome.progress.size() <= 101);
    CHECK(outcome.progress.front() == 0);
    CHECK(outcome.progress.back() == 100);
    for (std::size_t i = 1; i < outcome.progress.size(); ++i) {
        CHECK(outcome.progress[i] > outcome.progress[i - 1]);
    }
}

#if !defined(_WIN32)
TEST_CASE("download over USB: the same exchange without a handshake") {
    ScriptedPeer peer = ScriptedPeer::Usb("terminal0");
    REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string pcPath = folder.Path("u.bin");
    const Bytes content = Pattern(300);
    REQUIRE(WriteWholeFile(pcPath, content));
    // No OnSerial here, so a handshake byte from the PC would not match the first expected '1'.
    // The script must be started before the call, which needs its answers while it runs. The 300
    // bytes go out as blocks of 128, 128 and 44.
    peer.Run(Accepting(Text("u.bin", 32), content, 128));
    CHECK(tlDownloadFileMul(TL_USB_PORT, pcPath.c_str(), "U.BIN", 0) == Ok);
    const PeerReport report = peer.Finish();
    CHECK_MESSAGE(report.ok, report.mismatch);
}
#endif
