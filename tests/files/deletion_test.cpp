// Delete, complete delete, restore and remove against the scripted terminal: the name field
// and number on the wire, how each final byte is read.
#include <doctest.h>

#include <string>

#include "command_test_support.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

// The command's script after the opening handshake.
template <typename Call>
Outcome RunCommand(const Script& terminal, Call call) {
    // OnSerial puts the handshake in front, so the scripts below start at the command letter.
    return RunAgainstTerminal(OnSerial(terminal), call);
}

}  // namespace

// The terminal chooses the field length N: it echoes the command letter ('3' for delete, 'Q' for
// complete delete) followed by N, and only then may the name go out, filling exactly N bytes.
TEST_CASE("delete and complete delete send the lowered last component in N bytes") {
#if defined(_WIN32)
    // Folders and capitals in the path let the expected "log.txt" prove both the cut to the last
    // component and the lowering.
    const char* const logPath = "C:\\Out\\LOG.TXT";
#else
    const char* const logPath = "/c/Out/LOG.TXT";
#endif
    struct Case {
        const char* what;
        bool complete;
        const char* terminalName;
        // The terminal's side: Expect holds what the library must send, Send what it gets back.
        Script terminal;
        ResultCode expected;
    };
    // With N = 12 the 7 characters of "log.txt" leave room in the field; with N = 8 the 14
    // characters of "meter-2024.dbf" are cut to "meter-20", with no closing zero. After a wrong
    // echo or a length of 0 the script turns silent, as no name may follow.
    const Case cases[] = {
        {"delete", false, logPath,
         Script{Expect({'3'}), Send({'3', 12}), Expect(Text("log.txt", 12)), Send({kAck})}, Ok},
        {"complete delete", true, logPath,
         Script{Expect({'Q'}), Send({'Q', 12}), Expect(Text("log.txt", 12)), Send({kAck})}, Ok},
        {"name longer than the field: N characters, no zero", false, "meter-2024.dbf",
         Script{Expect({'3'}), Send({'3', 8}), Expect(Raw("meter-20")), Send({kAck})}, Ok},
        {"refused", false, logPath,
         Script{Expect({'3'}), Send({'3', 12}), Expect(Text("log.txt", 12)), Send({0xFF})},
         ProtocolError},
        {"wrong echo", true, logPath, Script{Expect({'Q'}), Send({'3', 12}), Silence(200)},
         ProtocolError},
        {"name-field length 0", false, logPath, Script{Expect({'3'}), Send({'3', 0}), Silence(200)},
         ProtocolError},
    };
    NoStrayPorts ports;
    for (const auto& c : cases) {
        INFO(std::string(c.what));
        const Outcome outcome = RunCommand(c.terminal, [&] {
            return c.complete ? tlCompleteDelFile(kTerminalPort, c.terminalName)
                              : tlDeleteFile(kTerminalPort, c.terminalName);
        });
        CHECK(outcome.result == c.expected);
        // The result code alone would not show wrong bytes on the wire; the report does.
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        CHECK(outcome.report.unread.empty());
    }
}

TEST_CASE("restore and remove send the number's low 16 bits and read the final byte") {
    struct Case {
        const char* what;
        bool restore;
        std::int32_t number;
        // The number goes low byte first: 0x1234 is sent as 34 12.
        Bytes wireNumber;
        std::uint8_t finalByte;
        ResultCode expected;
    };
    // The same final byte 0xFF reads differently by command: InvalidParameter for restore,
    // ProtocolError for remove. The last two rows show the cut to 16 bits: 65,537 is 0x10001,
    // which leaves 1, and -1 leaves 0xFFFF.
    const Case cases[] = {
        {"restore done", true, 7, {7, 0}, kAck, Ok},
        {"restore refused", true, 7, {7, 0}, 0xFF, InvalidParameter},
        {"restore, other byte", true, 7, {7, 0}, 0x01, ProtocolError},
        {"remove done", false, 0x1234, {0x34, 0x12}, kAck, Ok},
        {"remove refused", false, 0x1234, {0x34, 0x12}, 0xFF, ProtocolError},
        {"65,537 goes out as 1", true, 65537, {1, 0}, kAck, Ok},
        {"-1 goes out as 65,535", false, -1, {0xFF, 0xFF}, kAck, Ok},
    };
    NoStrayPorts ports;
    for (const auto& c : cases) {
        INFO(std::string(c.what));
        // One letter serves as both the expected command and its echo, so the echo is right in
        // every case here and only the number and final byte vary.
        const std::uint8_t letter = c.restore ? '6' : 'D';
        const Outcome outcome = RunCommand(
            Script{Expect({letter}), Send({letter}), Expect(c.wireNumber), Send({c.finalByte})},
            [&] {
                return c.restore ? tlRestoreFile(kTerminalPort, c.number)
                                 : tlDelRecyleFile(kTerminalPort, c.number);
            });
        CHECK(outcome.result == c.expected);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
    }
}

TEST_CASE("restore and remove with a wrong echo send no number") {
    NoStrayPorts ports;
    // The echo is the other command's letter, so accepting any known letter would not pass: it
    // must match the one sent.
    const Outcome restore = RunCommand(Script{Expect({'6'}), Send({'D'}), Silence(200)},
                                       [] { return tlRestoreFile(kTerminalPort, 3); });
    CHECK(restore.result == ProtocolError);
    CHECK_MESSAGE(restore.report.ok, restore.report.mismatch);
    // The same with the letters swapped.
    const Outcome remove = RunCommand(Script{Expect({'D'}), Send({'6'}), Silence(200)},
                                      [] { return tlDelRecyleFile(kTerminalPort, 3); });
    CHECK(remove.result == ProtocolError);
    CHECK_MESSAGE(remove.report.ok, remove.report.mismatch);
}
