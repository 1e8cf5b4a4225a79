// Device control against the scripted terminal: start program, read and set the clock.
#include <doctest.h>

#include <array>
#include <chrono>

#include "command_test_support.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

// All six values differ, so a lost, repeated or swapped byte shows up in any comparison with this
// array.
const Bytes kClock = {25, 12, 31, 23, 59, 58};

}  // namespace

// The expected steps name only 'B', while the check on all sent bytes also finds the 'C' of the
// handshake that a serial call sends first.
TEST_CASE("start program writes 'B' and awaits nothing") {
    NoStrayPorts ports;
    // The terminal never answers: the call still succeeds as soon as the byte is out.
    const Outcome outcome = RunAgainstTerminal(OnSerial({Expect({'B'}), Silence(300)}),
                                               [] { return tlGoRun(kTerminalPort); });
    CHECK(outcome.result == Ok);
    CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
    CHECK(Hex(AllSent(outcome.report)) == Hex({'C', 'B'}));
    // A call that waited for a reply would spend the 3000 ms seen in the clock tests, so staying
    // under 1500 ms shows that no answer is awaited.
    CHECK(outcome.elapsedMs < 1500);
}

TEST_CASE("read clock: the 6 bytes pass through; missing bytes read as zero") {
    struct Case {
        const char* what;
        Script terminal;
        ResultCode expected;
        Bytes clock;
        // Lower bound for the call's duration; the upper bound is derived from it by adding 2500.
        // The whole reply has to be done in under 2500 ms, less than one full wait, and a time-out
        // has to fall between 2900 and 5400 ms.
        std::int64_t atLeastMs;
    };
    // Silence(3500) outlasts the library's 3000 ms wait, so these cases end through the call's own
    // time-out while the terminal's script is still running. With half a reply, the three bytes
    // that came keep their places and the other three are expected as zeros.
    const Case cases[] = {
        {"whole reply", Script{Expect({'E'}), Send(kClock)}, Ok, kClock, 0},
        {"no reply: time-out after 3000 ms, all zeros", Script{Expect({'E'}), Silence(3500)},
         Timeout, Bytes(6, 0), 2900},
        {"half a reply", Script{Expect({'E'}), Send({25, 12, 31}), Silence(3500)}, Timeout,
         Bytes{25, 12, 31, 0, 0, 0}, 2900},
    };
    NoStrayPorts ports;
    for (const auto& c : cases) {
        INFO(c.what);
        std::array<std::uint8_t, 6> clock;
        // The call has to overwrite this filler even when nothing arrives. With a zeroed array,
        // zeros written for missing bytes would look the same as bytes never touched.
        clock.fill(0xAA);
        const Outcome outcome = RunAgainstTerminal(
            OnSerial(c.terminal), [&] { return tlGetDateTime(kTerminalPort, clock.data()); });
        CHECK(outcome.result == c.expected);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        CHECK(Hex(Bytes(clock.begin(), clock.end())) == Hex(c.clock));
        CHECK(outcome.elapsedMs >= c.atLeastMs);
        CHECK(outcome.elapsedMs < c.atLeastMs + 2500);
    }
}

TEST_CASE("set clock: echo, clock bytes, ACK; each failing step stops the exchange") {
    struct Case {
        const char* what;
        Script terminal;
        ResultCode expected;
        // The 'C' is left out here and joined in front when the sent bytes are compared.
        Bytes sent;  // after the handshake
    };
    // The exchange has three steps: the letter must come back unchanged, then the six bytes go
    // out, then one closing byte decides. A wrong byte at either check gives ProtocolError and a
    // missing one gives Timeout, so the code tells the kind of failure but not the step.
    const Case cases[] = {
        {"accepted", Script{Expect({'7'}), Send({'7'}), Expect(kClock), Send({kAck})}, Ok,
         Join({{'7'}, kClock})},
        {"another echo: the clock is not sent",
         Script{Expect({'7'}), Send({'8'}), Silence(300)},
         ProtocolError,
         {'7'}},
        {"no echo", Script{Expect({'7'}), Silence(3500)}, Timeout, {'7'}},
        {"final byte not 0xFE", Script{Expect({'7'}), Send({'7'}), Expect(kClock), Send({0x00})},
         ProtocolError, Join({{'7'}, kClock})},
        {"final byte missing", Script{Expect({'7'}), Send({'7'}), Expect(kClock), Silence(3500)},
         Timeout, Join({{'7'}, kClock})},
    };
    NoStrayPorts ports;
    for (const auto& c : cases) {
        INFO(c.what);
        const Outcome outcome = RunAgainstTerminal(
            OnSerial(c.terminal), [&] { return tlSetDateTime(kTerminalPort, kClock.data()); });
        CHECK(outcome.result == c.expected);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        // Comparing everything that was sent is what proves an early stop: after the echo '8' the
        // list must be just 'C', '7', with no clock byte behind it.
        CHECK(Hex(AllSent(outcome.report)) == Hex(Join({{'C'}, c.sent})));
    }
}

TEST_CASE("device control on a port that does not open sends nothing") {
    NoStrayPorts ports;
    std::array<std::uint8_t, 6> clock{};
    CHECK(tlGoRun(kAbsentPort) == NoDevice);
    CHECK(tlGetDateTime(kAbsentPort, clock.data()) == NoDevice);
    CHECK(tlSetDateTime(kAbsentPort, kClock.data()) == NoDevice);
    // Absent buffers are refused before any link is opened.
    CHECK(tlGetDateTime(kTerminalPort, nullptr) == InvalidParameter);
    // No terminal is started in this test, yet the result is InvalidParameter and not NoDevice, so
    // the buffer check has to stay ahead of opening the port.
    CHECK(tlSetDateTime(kTerminalPort, nullptr) == InvalidParameter);
}

TEST_CASE("a serial port that does not open still costs the 50 ms pause") {
    NoStrayPorts ports;
    // A steady clock is needed because a change of the system time during the call would distort a
    // bound as tight as 48 ms.
    const auto start = std::chrono::steady_clock::now();
    CHECK(tlGoRun(kAbsentPort) == NoDevice);
    const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
    // A little under 50: the clock and the platform's sleep may round apart by a millisecond.
    CHECK(elapsedMs >= 48);
    CHECK(elapsedMs < 2000);
}

#if !defined(_WIN32)
// Two terminals are attached and the second is addressed, so a call that ignored the selector and
// took the first one would be noticed.
TEST_CASE("device control over USB: by selector, no handshake") {
    UsbRoot usbRoot;
    {
        // The inner block ends the life of both peers before usbRoot is destroyed.
        ScriptedPeer first = ScriptedPeer::Usb("term-a");
        ScriptedPeer second = ScriptedPeer::Usb("term-b");
        REQUIRE_MESSAGE(second.Ready(), second.SetupError());
        // The selector is a hash of the device path, computed with the library's own function, so
        // the test doesn't depend on a fixed number.
        const std::int32_t selector = tlHashDeviceName(second.DevicePath().c_str());

        // The first terminal runs an empty script so that its report can show that it received
        // nothing.
        first.Run(Script{});
        second.Run({Expect({'7'}), Send({'7'}), Expect(kClock), Send({kAck})});
        // The script starts directly with '7', because over USB no 'C' goes ahead of the command.
        CHECK(tlSetDateTimeMul(TL_USB_PORT, kClock.data(), selector) == Ok);
        CHECK(second.Finish().ok);
        CHECK(first.Finish().received.empty());

        // A selector that no attached terminal hashes to opens nothing.
        CHECK(tlSetDateTimeMul(TL_USB_PORT, kClock.data(), selector + 1) == NoDevice);
        // Finish() ended the earlier scripts, so both peers get a new one before the next call.
        first.Run(Script{});
        second.Run({Expect({'B'})});
        CHECK(tlGoRunMul(TL_USB_PORT, selector) == Ok);
        CHECK(second.Finish().ok);
        CHECK(first.Finish().received.empty());
    }
}

// A USB read ends with the terminal's message: a clock split over two messages is put together
// within the wait, and one that never completes is the receive's failure, never a success with
// zeros for the missing bytes.
TEST_CASE("read clock over USB: whole from several messages, or the receive's code") {
    struct Case {
        const char* what;
        Script terminal;
        ResultCode expected;
        Bytes clock;
    };
    // The last two cases leave the same bytes in the buffer and differ only in the code: silence
    // ends in Timeout, a closed device in ReadFailed. Delay(100) places the close after the first
    // byte, while the call still waits for the other five.
    const Case cases[] = {
        {"1 byte, then 5", Script{Expect({'E'}), Send({25}), Send({12, 31, 23, 59, 58})}, Ok,
         kClock},
        {"one byte per message",
         Script{Expect({'E'}), Send({25}), Send({12}), Send({31}), Send({23}), Send({59}),
                Send({58})},
         Ok, kClock},
        {"1 of 6, then nothing: time-out", Script{Expect({'E'}), Send({25}), Silence(3500)},
         Timeout, Bytes{25, 0, 0, 0, 0, 0}},
        {"1 of 6, then the terminal goes: the refused read",
         Script{Expect({'E'}), Send({25}), Delay(100), Close()}, ReadFailed,
         Bytes{25, 0, 0, 0, 0, 0}},
    };
    NoStrayPorts ports;
    for (const auto& c : cases) {
        INFO(c.what);
        std::array<std::uint8_t, 6> clock;
        // As in the serial test, the filler proves that the zeros for missing bytes were written
        // by the call.
        clock.fill(0xAA);
        const Outcome outcome = RunAgainstUsbTerminal(
            c.terminal, [&] { return tlGetDateTimeMul(TL_USB_PORT, clock.data(), 0); });
        CHECK(outcome.result == c.expected);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        CHECK(Hex(Bytes(clock.begin(), clock.end())) == Hex(c.clock));
        // 4500 leaves room for one wait of 3000 ms but not for two, which would take 6000.
        CHECK(outcome.elapsedMs < 4500);  // one wait, not one per message
    }
}
#endif
