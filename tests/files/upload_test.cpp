// File upload against the scripted terminal: exact requests, blocks into the PC file as they
// come, what a failing step leaves on the PC, folders made along the PC path.
#include <doctest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_test_support.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

// The terminal's answer to the upload command: the command echoed, then the name-field length and
// the block size that the PC has to use from there on.
Bytes Reply(std::uint8_t fieldLength, std::uint16_t blockSize) {
    return Join({{'2', fieldLength}, U16(blockSize)});
}

// The acknowledgement comes before the size. The refusal case further down has the same five bytes
// but starts with 0x00.
Bytes SizeReply(std::uint32_t size) { return Join({{kAck}, U32(size)}); }

// A terminal that hands over content: one request per block, then the closing exchange.
Script Serving(const Bytes& nameField, const Bytes& content, std::uint16_t blockSize) {
    // The announced field length is taken from the name field itself, so the two cannot disagree.
    // The field must stay below 256 bytes to fit the single length byte.
    std::vector<Step> steps = {
        Expect({'2'}), Send(Reply(static_cast<std::uint8_t>(nameField.size()), blockSize)),
        Expect(nameField).As("name"), Send(SizeReply(static_cast<std::uint32_t>(content.size())))};
    // Empty content skips the loop, leaving only the closing exchange. The block size must not be
    // 0 here, or the offset would never advance; cases with size 0 write their script out by hand.
    for (std::size_t at = 0; at < content.size(); at += blockSize) {
        const std::size_t end = std::min(content.size(), at + blockSize);
        steps.push_back(Expect({kAck}).As("block request"));
        steps.push_back(Send(Bytes(content.begin() + at, content.begin() + end)));
    }
    // One kAck more than there are blocks: 160 bytes in blocks of 64 take three requests and then
    // this one.
    steps.push_back(Expect({kAck}).As("last request"));
    steps.push_back(Send({kAck}).As("closing"));
    return Script(steps);
}

Outcome RunUpload(const Script& terminal, const char* terminalName, const std::string& pcPath) {
    return RunAgainstTerminal(
        terminal, [&] { return tlUploadFile(kTerminalPort, terminalName, pcPath.c_str()); });
}

}  // namespace

TEST_CASE("upload fetches the blocks the terminal announced into the PC file") {
    struct Case {
        const char* what;
        Bytes content;
        std::uint16_t blockSize;
        std::vector<int> progress;
    };
    // Progress is the share received after each block. For 160 bytes in blocks of 64 that is
    // 64/160 = 40, 128/160 = 80 and then 100. An empty file has no block to report, so it stays at
    // 0 and never reaches 100.
    const Case cases[] = {
        {"empty file: one request, the closing ACK, an empty PC file", {}, 64, {0}},
        {"one block reports 100 once", Pattern(50), 64, {0, 100}},
        {"two and a half blocks: two full, one half", Pattern(160), 64, {0, 40, 80, 100}},
        {"exactly two blocks", Pattern(128), 64, {0, 50, 100}},
    };
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    for (const auto& c : cases) {
        INFO(std::string(c.what));
        const std::string pcPath = folder.Path("target.bin");
        REQUIRE(WriteWholeFile(pcPath, Pattern(500, 7)));  // an older, longer file is replaced
        const Outcome outcome = RunUpload(
            OnSerial(Serving(Text("data.txt", 20), c.content, c.blockSize)), "DATA.TXT", pcPath);
        CHECK(outcome.result == Ok);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        // A matching script alone would not show extra bytes sent after its end, so nothing may be
        // left unread.
        CHECK(outcome.report.unread.empty());
        CHECK(outcome.progress == c.progress);
        CHECK(ReadWholeFile(pcPath) == c.content);
    }
}

TEST_CASE("upload names the file with N characters and no forced zero") {
    struct Case {
        const char* terminalName;
        std::uint8_t fieldLength;
        Bytes nameField;
    };
    // With N = 6 the field carries "report" and nothing else, so a forced zero would cost a
    // character and fail the comparison. With N = 16 the name is shorter than the field, and the
    // rest of the field is compared too.
    const Case cases[] = {
        {"REPORT.TXT", 10, Raw("report.txt")},  // exactly N: no zero
        {"REPORT.TXT", 6, Raw("report")},       // longer than N: first N characters
        {"REPORT.TXT", 16, Text("report.txt", 16)},
    };
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    // Ten bytes fit into one block of 64, so only the name field differs between the cases.
    const Bytes content = Raw("0123456789");
    for (const auto& c : cases) {
        CAPTURE(int(c.fieldLength));
        const Outcome outcome = RunUpload(OnSerial(Serving(c.nameField, content, 64)),
                                          c.terminalName, folder.Path("report.txt"));
        CHECK(outcome.result == Ok);
        // A wrongly built name field shows here, since the script compares the bytes of the field.
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
    }
}

TEST_CASE("a failing upload keeps the blocks received before it") {
    const Bytes content = Pattern(200);
    const Bytes name = Text("data.txt", 12);
    const Bytes firstBlock(content.begin(), content.begin() + 64);
    const Bytes secondBlock(content.begin() + 64, content.begin() + 128);
    struct Case {
        const char* what;
        Script terminal;
        ResultCode expected;
        Bytes leftOnPc;
        Bytes sent;  // after the handshake
    };
    // In the first four cases no block arrives, yet the older file must end up empty. In the last
    // case all 200 bytes arrive in two blocks of 100, so the content stays although the call
    // fails; the three kAck are two block requests and the closing one.
    const Case cases[] = {
        {"wrong echo", Script{Expect({'2'}), Send({'1', 12, 64, 0})}, ProtocolError, {}, {'2'}},
        {"size reply refused: the PC file stays empty",
         Script{Expect({'2'}), Send(Reply(12, 64)), Expect(name), Send({0x00, 0, 0, 0, 0})},
         ProtocolError,
         {},
         Join({{'2'}, name})},
        {"block size 0",
         Script{Expect({'2'}), Send(Reply(12, 0)), Silence(200)},
         ProtocolError,
         {},
         {'2'}},
        {"name-field length 0",
         Script{Expect({'2'}), Send(Reply(0, 64)), Silence(200)},
         ProtocolError,
         {},
         {'2'}},
        {"closing byte wrong: the file is complete",
         Script{Expect({'2'}), Send(Reply(12, 100)), Expect(name), Send(SizeReply(200)),
                Expect({kAck}), Send(Bytes(content.begin(), content.begin() + 100)), Expect({kAck}),
                Send(Bytes(content.begin() + 100, content.end())), Expect({kAck}), Send({0x01})},
         ProtocolError, content, Join({{'2'}, name, {kAck, kAck, kAck}})},
    };
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    for (const auto& c : cases) {
        INFO(std::string(c.what));
        const std::string pcPath = folder.Path("data.txt");
        // Written anew for every case, so that an empty file afterwards proves the upload cleared
        // it and not that it was empty before.
        REQUIRE(WriteWholeFile(pcPath, Pattern(30, 9)));
        const Outcome outcome = RunUpload(OnSerial(c.terminal), "data.txt", pcPath);
        CHECK(outcome.result == c.expected);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        // The leading 'C' is the PC's part of the serial handshake. Comparing everything sent
        // shows that the PC stops right at the faulty reply: after a block size of 0 it does not
        // even send the name.
        CHECK(Hex(AllSent(outcome.report)) == Hex(Join({{'C'}, c.sent})));
        // Emptied is not the same as deleted: the file has to be there even when nothing was
        // received.
        CHECK(IsRegularFile(pcPath));
        CHECK(ReadWholeFile(pcPath) == c.leftOnPc);
    }
}

TEST_CASE("an upload whose third block never comes completely leaves exactly two blocks") {
    const Bytes content = Pattern(200);
    const Bytes name = Text("data.txt", 12);
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string pcPath = folder.Path("data.txt");
    // The third block should have 64 bytes, but only 12 arrive (128 to 140). The long silence
    // keeps the terminal quiet until the PC gives up by itself.
    const Outcome outcome = RunUpload(
        OnSerial(Script{Expect({'2'}), Send(Reply(12, 64)), Expect(name), Send(SizeReply(200)),
                        Expect({kAck}), Send(Bytes(content.begin(), content.begin() + 64)),
                        Expect({kAck}), Send(Bytes(content.begin() + 64, content.begin() + 128)),
                        Expect({kAck}), Send(Bytes(content.begin() + 128, content.begin() + 140)),
                        Silence(3500)}),
        "data.txt", pcPath);
    CHECK(outcome.result == Timeout);
    CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
    // The 12 bytes of the unfinished block are dropped; the file ends at a block boundary, 2 * 64
    // = 128.
    CHECK(ReadWholeFile(pcPath) == Bytes(content.begin(), content.begin() + 128));
}

TEST_CASE("an upload cut after many blocks leaves exactly the whole blocks received") {
    // 150 blocks of 1 KiB: far more than the file is written in at once.
    constexpr std::size_t kBlock = 1024, kWhole = 150;
    const Bytes content = Pattern(200 * kBlock, 5);
    const Bytes name = Text("data.txt", 12);
    // The terminal announces 200 blocks (204800 bytes), but the loop below serves only 150 of
    // them.
    std::vector<Step> steps = {Expect({'2'}), Send(Reply(12, kBlock)), Expect(name),
                               Send(SizeReply(static_cast<std::uint32_t>(content.size())))};
    for (std::size_t at = 0; at < kWhole * kBlock; at += kBlock) {
        steps.push_back(Expect({kAck}).As("block request"));
        steps.push_back(Send(Bytes(content.begin() + at, content.begin() + at + kBlock)));
    }
    // Offset 150 * 1024 = 153600, where the whole blocks end. The 300 bytes sent after it belong
    // to block 151 and must not reach the file.
    const auto cut = content.begin() + kWhole * kBlock;
    steps.push_back(Expect({kAck}).As("the request whose block comes short"));
    steps.push_back(Send(Bytes(cut, cut + 300)));
    steps.push_back(Silence(3500));
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string pcPath = folder.Path("data.txt");
    const Outcome outcome = RunUpload(OnSerial(Script(steps)), "data.txt", pcPath);
    CHECK(outcome.result == Timeout);
    CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
    // Fails if blocks still held in memory are lost when the upload breaks off, and also if part
    // of the short block is written.
    CHECK(ReadWholeFile(pcPath) == Bytes(content.begin(), cut));
}

#if !defined(_WIN32)
// On Linux, /dev/full opens like any file, but every write to it fails for lack of space. Buffered
// data may meet that error only when it is flushed, so the block at which the upload stops is left
// open.
TEST_CASE("an upload into a PC file that takes no bytes fails with -104, never the closing ACK") {
    const Bytes content = Pattern(200);
    const Bytes name = Text("data.txt", 12);
    // The PC may give up after any block, so each request is waited for only briefly.
    std::vector<Step> steps = {Expect({'2'}), Send(Reply(12, 64)), Expect(name),
                               Send(SizeReply(200))};
    // 200 bytes in blocks of 64 make four blocks, the last one of 8 bytes.
    for (std::size_t at = 0; at < content.size(); at += 64) {
        steps.push_back(Expect({kAck}, 1000).As("block request"));
        steps.push_back(Send(
            Bytes(content.begin() + at, content.begin() + std::min<std::size_t>(at + 64, 200))));
    }
    steps.push_back(Silence(500).As("no closing request"));
    NoStrayPorts ports;
    const Outcome outcome = RunUpload(OnSerial(Script(steps)), "data.txt", "/dev/full");
    // The report's ok flag is not checked here, because a PC that gives up early leaves expected
    // requests unanswered. The bytes sent are examined instead.
    CHECK(outcome.result == FileOpenError);
    // The handshake, the command, the name and one request for each of the 4 blocks at most.
    const Bytes sent = AllSent(outcome.report);
    // Needed before the next check, which would otherwise form a range beyond the end of a shorter
    // vector. The 2 stands for the handshake byte and the command.
    REQUIRE(sent.size() >= 2 + name.size());
    CHECK(Bytes(sent.begin(), sent.begin() + 2 + static_cast<std::ptrdiff_t>(name.size())) ==
          Join({{'C', '2'}, name}));
    // With a name field of 12 the limit is 2 + 12 + 4 = 18 bytes. A nineteenth would be the
    // closing kAck, telling the terminal that the file had arrived.
    CHECK(sent.size() <= 2 + name.size() + 4);
}
#endif

TEST_CASE("upload without a terminal leaves an empty PC file; refused paths leave nothing") {
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());

    SUBCASE("no terminal: the link's code, the file created empty") {
        const std::string pcPath = folder.Path("data.txt");
        REQUIRE(WriteWholeFile(pcPath, Pattern(30)));
        // The 30 older bytes are lost even though no link could be opened, so a failed connection
        // does not protect an existing PC file.
        CHECK(tlUploadFile(9, "data.txt", pcPath.c_str()) == NoDevice);
        CHECK(IsRegularFile(pcPath));
        CHECK(ReadWholeFile(pcPath).empty());
    }
    SUBCASE("PC path of 260 characters: nothing made, nothing sent") {
        const std::string base = folder.Path();
        // The 5 covers the separator after the base and the four characters of "sub/". With a base
        // of 20 characters there are 235 letters: 20 + 1 + 4 + 235 = 260. The base must be shorter
        // than 255, or the unsigned subtraction wraps or leaves no file name.
        const std::string pcPath = folder.Path("sub/" + std::string(260 - base.size() - 5, 'p'));
        REQUIRE(pcPath.size() == 260);
        // Port 9 has no terminal, so NoDevice would mean that the link was tried first.
        // FileOpenError shows that the path length is judged before that.
        CHECK(tlUploadFile(9, "data.txt", pcPath.c_str()) == FileOpenError);
        CHECK(NothingAt(folder.Path("sub")));
    }
    SUBCASE("terminal name of 260 characters: the PC file is not touched") {
        const std::string pcPath = folder.Path("keep.txt");
        REQUIRE(WriteWholeFile(pcPath, Pattern(30)));
        // Again not NoDevice: the name is refused before the link is tried and before the PC file
        // is opened, which is why its 30 bytes survive, unlike in the first subcase.
        CHECK(tlUploadFile(9, std::string(260, 'n').c_str(), pcPath.c_str()) == InvalidParameter);
        CHECK(ReadWholeFile(pcPath) == Pattern(30));
    }
}

TEST_CASE("upload makes the missing folders of the PC path before the file") {
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    // The same shape as C:\New\Sub\data.txt when C:\New does not exist.
    const std::string pcPath = folder.Path("New/Sub/data.txt");
    const Bytes content = Pattern(70);
    // The full PC path is also given as the terminal name, while the script expects only
    // "data.txt" in the name field. The 70 bytes arrive as blocks of 64 and 6.
    const Outcome outcome =
        RunUpload(OnSerial(Serving(Text("data.txt", 12), content, 64)), pcPath.c_str(), pcPath);
    CHECK(outcome.result == Ok);
    CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
    CHECK(std::filesystem::is_directory(folder.Path("New/Sub")));
    CHECK(ReadWholeFile(pcPath) == content);
}

#if !defined(_WIN32)
TEST_CASE(
    "upload over USB: a block whole from several messages, or the receive's code, never a corrupt "
    "file") {
    // Made anew for each SUBCASE, since doctest runs the test case from the top each time. The
    // scripts below are not wrapped in OnSerial: USB has no serial handshake.
    ScriptedPeer peer = ScriptedPeer::Usb("terminal0");
    REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string pcPath = folder.Path("u.bin");
    const Bytes content = Pattern(200);
    const Bytes name = Text("u.bin", 16);
    // Shared opening of the last two subcases. It ends with the request for the second block, so
    // each can decide how the remaining 200 - 128 = 72 bytes arrive.
    const Script firstBlock{Expect({'2'}),  Send(Reply(16, 128)),
                            Expect(name),   Send(SizeReply(200)),
                            Expect({kAck}), Send(Bytes(content.begin(), content.begin() + 128)),
                            Expect({kAck})};

    SUBCASE("whole blocks") {
        peer.Run(Serving(name, content, 128));
        CHECK(tlUploadFileMul(TL_USB_PORT, "u.bin", pcPath.c_str(), 0) == Ok);
        CHECK(ReadWholeFile(pcPath) == content);
    }
    // 50 + 22 = 72: the PC has to go on collecting until the block is whole, and must not take the
    // end of a message for the end of the block.
    SUBCASE("the second block in messages of 50 and 22 bytes") {
        peer.Run(Script{firstBlock, Send(Bytes(content.begin() + 128, content.begin() + 178)),
                        Send(Bytes(content.begin() + 178, content.end())), Expect({kAck}),
                        Send({kAck})});
        CHECK(tlUploadFileMul(TL_USB_PORT, "u.bin", pcPath.c_str(), 0) == Ok);
        CHECK(ReadWholeFile(pcPath) == content);
    }
    SUBCASE("50 of the second block's 72 bytes: time-out, only the first block in the file") {
        peer.Run(Script{firstBlock, Send(Bytes(content.begin() + 128, content.begin() + 178)),
                        Silence(3500)});
        CHECK(tlUploadFileMul(TL_USB_PORT, "u.bin", pcPath.c_str(), 0) == Timeout);
        // The 50 bytes that did arrive are dropped, as on serial, so the file never ends inside a
        // block.
        CHECK(ReadWholeFile(pcPath) == Bytes(content.begin(), content.begin() + 128));
    }
    // Runs after whichever subcase was chosen, and so checks the PC's requests in all three.
    const PeerReport report = peer.Finish();
    CHECK_MESSAGE(report.ok, report.mismatch);
}
#endif
