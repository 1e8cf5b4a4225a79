// Machine and system information items against the scripted terminal.
#include <doctest.h>

#include <array>
#include <cstring>

#include "command_test_support.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

using ItemCall = ResultCode(TL_API*)(std::int32_t, std::int32_t, char*);
using ItemWrite = ResultCode(TL_API*)(std::int32_t, std::int32_t, const char*);

// Ties a read call to the letter it sends. The machine and system calls share one signature and
// one exchange, so the tests loop over the table and a new pair needs just another row.
struct Reader {
    const char* name;
    std::uint8_t letter;
    ItemCall call;
};
// '0' is the digit character, byte 0x30, not a zero byte.
const Reader kReaders[] = {{"machine item", 'A', tlGetMachInfo},
                           {"system item", '0', tlGetMachSysInfo}};

// The write calls differ from the read calls only in taking a const buffer, which needs its own
// function type and table.
struct Writer {
    const char* name;
    std::uint8_t letter;
    ItemWrite call;
};
const Writer kWriters[] = {{"machine item", 'H', tlSetMachInfo},
                           {"system item", 'G', tlSetMachSysInfo}};

using ItemBuffer = std::array<char, 256>;

// Turns the first count chars into Bytes for comparison; count must not exceed the buffer's 256.
// That size is the largest length one byte can announce, 255, plus the closing NUL.
Bytes BufferBytes(const ItemBuffer& buffer, std::size_t count) {
    return Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace

TEST_CASE("read an item: letter and low byte of the item out, L bytes and a NUL in") {
    struct Case {
        const char* what;
        std::int32_t item;
        // The item number is cut to its low byte on the way out: 300 is 0x12C and leaves 0x2C,
        // which is 44, and -1 leaves 0xFF, which is 255.
        std::uint8_t itemByte;
        Bytes content;
    };
    const Case cases[] = {
        {"five bytes", 9, 9, Raw("V1.25")},
        {"length 0: only buffer[0] is written", 4, 4, {}},
        {"length 255: the NUL lands at buffer[255]", 1, 1, Pattern(255)},
        {"item 300 goes out as 44", 300, 44, Raw("x")},
        {"item -1 goes out as 255", -1, 255, Raw("yz")},
    };
    NoStrayPorts ports;
    for (const auto& reader : kReaders) {
        for (const auto& c : cases) {
            INFO(reader.name);
            INFO(c.what);
            // The length travels as a single byte, so the contents in the table must stay at 255
            // bytes or fewer.
            const auto length = static_cast<std::uint8_t>(c.content.size());
            // The read takes two rounds: the request brings a head of letter, ACK and length, and
            // only after the PC's own ACK does the terminal send the content. That go-ahead is
            // expected even for length 0.
            const Script terminal{Expect({reader.letter, c.itemByte}),
                                  Send({reader.letter, kAck, length}), Expect({kAck}),
                                  Send(c.content)};
            ItemBuffer buffer;
            // The filler marks the bytes the call has not written, which lets the checks below
            // find a write past the NUL.
            buffer.fill('\xAA');
            const Outcome outcome = RunAgainstTerminal(OnSerial(terminal), [&] {
                return reader.call(kTerminalPort, c.item, buffer.data());
            });
            CHECK(outcome.result == Ok);
            CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
            CHECK(Hex(BufferBytes(buffer, length), 300) == Hex(c.content, 300));
            CHECK(buffer[length] == '\0');
            // At length 255 the NUL takes the last element, so there is no byte behind it to look
            // at.
            if (length < 255) CHECK(buffer[length + 1u] == '\xAA');  // nothing beyond the NUL
        }
    }
}

TEST_CASE("a bad reply head ends the read before the go-ahead byte") {
    struct Case {
        const char* what;
        Bytes head;
        ResultCode expected;
    };
    NoStrayPorts ports;
    for (const auto& reader : kReaders) {
        // The table is built inside the loop because its heads contain the letter of the reader
        // under test.
        const Case cases[] = {
            {"second byte not 0xFE", {reader.letter, 0xFF, 4}, ProtocolError},
            {"another letter", {'Z', kAck, 4}, ProtocolError},
        };
        for (const auto& c : cases) {
            INFO(reader.name);
            INFO(c.what);
            ItemBuffer buffer;
            buffer.fill('\xAA');
            const Outcome outcome = RunAgainstTerminal(
                OnSerial({Expect({reader.letter, 2}), Send(c.head), Silence(300)}),
                [&] { return reader.call(kTerminalPort, 2, buffer.data()); });
            CHECK(outcome.result == c.expected);
            CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
            // The list ends with the item byte; a go-ahead after a bad head would add an ACK here.
            CHECK(Hex(AllSent(outcome.report)) == Hex({'C', reader.letter, 2}));
            // The length byte of a refused head must have no effect, so even the first char stays
            // as it was.
            CHECK(buffer[0] == '\xAA');
        }
    }
}

TEST_CASE("an item cut short: time-out, the bytes that came and zeros, no NUL written") {
    NoStrayPorts ports;
    ItemBuffer buffer;
    buffer.fill('\xAA');
    // The head promises 6 bytes and only 2 follow before the 3000 ms wait runs out.
    const Outcome outcome =
        RunAgainstTerminal(OnSerial({Expect({'A', 9}), Send({'A', kAck, 6}), Expect({kAck}),
                                     Send(Raw("ab")), Silence(3500)}),
                           [&] { return tlGetMachInfo(kTerminalPort, 9, buffer.data()); });
    CHECK(outcome.result == Timeout);
    // Indexes 0 to 5 hold the two bytes and four zeros. Index 6, where the NUL of a complete item
    // would go, still has the filler.
    CHECK(Hex(BufferBytes(buffer, 7)) == Hex({'a', 'b', 0, 0, 0, 0, 0xAA}));
}

TEST_CASE("system item 6 waits 300 ms for its reply, every other item 3000 ms") {
    struct Case {
        const char* what;
        ItemCall call;
        std::uint8_t letter;
        std::int32_t item;
        std::int64_t atLeastMs;
        // Used twice: as the upper bound for the call and as the length of the terminal's silence,
        // so the script outlasts every wait being measured.
        std::int64_t belowMs;
    };
    // Item 262 is 0x106 and goes out as 6, yet it waits the full 3000 ms. The short wait therefore
    // depends on the number the caller passes, not on the byte sent, and it applies to the system
    // call alone, as machine item 6 shows.
    const Case cases[] = {
        {"system item 6", tlGetMachSysInfo, '0', 6, 250, 1500},
        {"system item 262 (low byte 6) also", tlGetMachSysInfo, '0', 262, 2900, 5000},
        {"system item 5", tlGetMachSysInfo, '0', 5, 2900, 5000},
        {"machine item 6", tlGetMachInfo, 'A', 6, 2900, 5000},
    };
    NoStrayPorts ports;
    for (const auto& c : cases) {
        INFO(c.what);
        ItemBuffer buffer{};
        const Outcome outcome =
            RunAgainstTerminal(OnSerial({Expect({c.letter, static_cast<std::uint8_t>(c.item)}),
                                         Silence(static_cast<int>(c.belowMs))}),
                               [&] { return c.call(kTerminalPort, c.item, buffer.data()); });
        CHECK(outcome.result == Timeout);
        CHECK(outcome.elapsedMs >= c.atLeastMs);
        CHECK(outcome.elapsedMs < c.belowMs);
    }
}

TEST_CASE("write an item: exactly the L bytes the terminal asks for, then its ACK") {
    // The write call takes no length. The terminal's head decides how much is sent, so with a
    // length of 8 only the first 8 of these 20 bytes go out.
    const Bytes data = Raw("0123456789ABCDEFGHIJ");
    struct Case {
        const char* what;
        std::uint8_t length;
        Script tail;  // after the reply head
        ResultCode expected;
        Bytes sent;  // after the handshake and the request
    };
    NoStrayPorts ports;
    for (const auto& writer : kWriters) {
        // Unlike a read, there is no go-ahead byte here: the data itself answers the head. With
        // length 0 nothing is sent and the terminal's closing byte comes straight after its head.
        const Case cases[] = {
            {"8 of 20 bytes", 8, Script{Expect(Raw("01234567")), Send({kAck})}, Ok,
             Raw("01234567")},
            {"length 0: nothing but the ACK", 0, Script{Send({kAck})}, Ok, {}},
            {"final byte not 0xFE", 3, Script{Expect(Raw("012")), Send({0x15})}, ProtocolError,
             Raw("012")},
            {"final byte missing", 3, Script{Expect(Raw("012")), Silence(3500)}, Timeout,
             Raw("012")},
        };
        for (const auto& c : cases) {
            INFO(writer.name);
            INFO(c.what);
            const Script terminal{Expect({writer.letter, 1}), Send({writer.letter, kAck, c.length}),
                                  c.tail};
            const Outcome outcome = RunAgainstTerminal(OnSerial(terminal), [&] {
                // The cast is needed because Bytes holds unsigned bytes while the call takes a
                // const char pointer.
                return writer.call(kTerminalPort, 1, reinterpret_cast<const char*>(data.data()));
            });
            CHECK(outcome.result == c.expected);
            CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
            // Every call writes item 1, so the expected bytes are the handshake, the letter, 1 and
            // then exactly the requested data.
            CHECK(Hex(AllSent(outcome.report)) == Hex(Join({{'C', writer.letter, 1}, c.sent})));
        }
    }
}

TEST_CASE("a write whose reply head is wrong sends no data") {
    NoStrayPorts ports;
    for (const auto& writer : kWriters) {
        INFO(writer.name);
        // The head carries the right letter and a length that fits the text, so the 0x00 in place
        // of the ACK is the only reason to stop.
        const Outcome outcome = RunAgainstTerminal(
            OnSerial({Expect({writer.letter, 7}), Send({writer.letter, 0x00, 4}), Silence(300)}),
            [&] { return writer.call(kTerminalPort, 7, "abcd"); });
        CHECK(outcome.result == ProtocolError);
        CHECK(Hex(AllSent(outcome.report)) == Hex({'C', writer.letter, 7}));
    }
}

TEST_CASE("item calls refuse absent buffers and report a port that does not open") {
    NoStrayPorts ports;
    ItemBuffer buffer{};
    CHECK(tlGetMachInfo(kAbsentPort, 1, buffer.data()) == NoDevice);
    CHECK(tlSetMachSysInfo(kAbsentPort, 1, "x") == NoDevice);
    // No terminal is started here, so InvalidParameter shows that the buffer is checked before the
    // port is tried.
    CHECK(tlGetMachInfo(kTerminalPort, 1, nullptr) == InvalidParameter);
    CHECK(tlGetMachSysInfo(kTerminalPort, 1, nullptr) == InvalidParameter);
    CHECK(tlSetMachInfo(kTerminalPort, 1, nullptr) == InvalidParameter);
    CHECK(tlSetMachSysInfo(kTerminalPort, 1, nullptr) == InvalidParameter);
}

#if !defined(_WIN32)
TEST_CASE("items over USB: an empty item asks the transport for nothing and succeeds") {
    UsbRoot usbRoot;
    {
        ScriptedPeer peer = ScriptedPeer::Usb("term");
        REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
        ItemBuffer buffer;
        buffer.fill('\xAA');
        // The go-ahead still goes out for length 0, but no message follows it. A call that tried
        // to read the empty content would wait for something that never comes.
        peer.Run({Expect({'0', 3}), Send({'0', kAck, 0}), Expect({kAck}), Silence(200)});
        CHECK(tlGetMachSysInfoMul(TL_USB_PORT, 3, buffer.data(), 0) == Ok);
        const PeerReport report = peer.Finish();
        CHECK_MESSAGE(report.ok, report.mismatch);
        CHECK(buffer[0] == '\0');
        // The closing NUL is the only char written for an empty item.
        CHECK(buffer[1] == '\xAA');
    }
}

TEST_CASE(
    "items over USB: a reply head or item split over messages is whole, one cut short fails") {
    struct Case {
        const char* what;
        Script terminal;
        ResultCode expected;
        // Only as many bytes as listed here are compared, so a case ends its list with 0xAA where
        // it has to show that writing stopped.
        Bytes buffer;  // its first bytes afterwards
    };
    // With 98 of 100 bytes delivered, indexes 98 and 99 become zeros and index 100, the place of
    // the NUL, keeps the filler.
    const Bytes item = Pattern(100, 3);
    const Bytes nearlyAll(item.begin(), item.begin() + 98);
    // The first case cuts the 3-byte head into 2 and 1 and the 5-byte item into 2, 2 and 1. In the
    // last case the length never arrives, so the call cannot send its go-ahead and leaves the
    // buffer alone.
    const Case cases[] = {
        {"head in two messages, item in three",
         Script{Expect({'A', 9}), Send({'A', kAck}), Send({5}), Expect({kAck}), Send(Raw("TE")),
                Send(Raw("RM")), Send(Raw("S"))},
         Ok, Join({Raw("TERMS"), {0, 0xAA}})},
        {"98 of 100 item bytes: time-out, no NUL written",
         Script{Expect({'A', 9}), Send({'A', kAck, 100}), Expect({kAck}), Send(nearlyAll),
                Silence(3500)},
         Timeout, Join({nearlyAll, {0, 0, 0xAA}})},
        {"head without its length byte: time-out, no go-ahead",
         Script{Expect({'A', 9}), Send({'A', kAck}), Silence(3500)},
         Timeout,
         {0xAA}},
    };
    NoStrayPorts ports;
    for (const auto& c : cases) {
        INFO(c.what);
        ItemBuffer buffer;
        buffer.fill('\xAA');
        const Outcome outcome = RunAgainstUsbTerminal(
            c.terminal, [&] { return tlGetMachInfoMul(TL_USB_PORT, 9, buffer.data(), 0); });
        CHECK(outcome.result == c.expected);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        CHECK(Hex(BufferBytes(buffer, c.buffer.size()), 300) == Hex(c.buffer, 300));
    }
    // System item 6 keeps its short wait for the part that never comes.
    ItemBuffer buffer{};
    // Two of the 8 announced bytes arrive. The terminal then stays silent for 1000 ms, well past
    // the item's 300 ms wait.
    const Outcome quick = RunAgainstUsbTerminal(
        Script{Expect({'0', 6}), Send({'0', kAck, 8}), Expect({kAck}), Send(Raw("12")),
               Silence(1000)},
        [&] { return tlGetMachSysInfoMul(TL_USB_PORT, 6, buffer.data(), 0); });
    CHECK(quick.result == Timeout);
    // Falling back to the usual 3000 ms for the rest of the item would break this bound.
    CHECK(quick.elapsedMs < 1500);
}
#endif
