// Memory transfer against the scripted terminal: blocks, grants, address rounding, the
// 4000 ms wait, and hostile sizes that must never touch memory past the caller's buffer.
#include <doctest.h>

#include <vector>

#include "command_test_support.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

// Runs the memory upload and download calls against scripted peers, then compares the result code,
// the bytes exchanged, the caller's buffer and the progress reports with what each script implies.
// Both directions open alike: a command byte goes out, its echo comes back with a two-byte block
// size, and a request with area, address and length follows. An upload then receives a grant and
// asks for blocks with ACKs, while a download sends blocks and waits for an ACK after each.
// UploadServing and DownloadTaking build complete serial exchanges; the failure cases spell out
// scripts that stop midway.
constexpr std::uint8_t kUpload = 0x40;
constexpr std::uint8_t kDownload = '9';
// Differs from zero on purpose: a receive zero-fills the space it asked for, so 0xAA marks bytes
// that no receive reached and 0 marks bytes that were asked for but never came.
constexpr std::uint8_t kFill = 0xAA;

// The area is a single byte on the wire, although the calls take a wider number: 0x1234 must
// arrive as 0x34 and 0x37F as 0x7F.
Bytes Request(std::uint8_t area, std::uint32_t address, std::uint32_t length) {
    return Join({{area}, U32(address), U32(length)});
}

// Copies the half-open range [from, to). The bounds are not checked, so callers must keep from <=
// to <= bytes.size().
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t to) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

// A terminal that grants `granted` bytes and serves them in blocks of blockSize.
std::vector<Step> UploadServing(const Bytes& request, std::uint16_t blockSize,
                                const Bytes& memory) {
    std::vector<Step> steps = {
        Expect({kUpload}), Send(Join({{kUpload}, U16(blockSize)})), Expect(request).As("request"),
        Send(Join({{kAck}, U32(static_cast<std::uint32_t>(memory.size()))}))};
    // The ACK comes before each block because it asks for the block, the first one included; none
    // follows the last. With 600 bytes and blocks of 256 the slices are 0-256, 256-512 and
    // 512-600. Empty memory adds no steps, and blockSize must not be 0, or `at` would never
    // advance.
    for (std::size_t at = 0; at < memory.size(); at += blockSize) {
        steps.push_back(Expect({kAck}).As("block request"));
        steps.push_back(Send(Slice(memory, at, std::min(memory.size(), at + blockSize))));
    }
    return steps;
}

// A terminal that announces blockSize for a download and acknowledges every block.
std::vector<Step> DownloadTaking(const Bytes& request, std::uint16_t blockSize, const Bytes& data) {
    std::vector<Step> steps = {Expect({kDownload}), Send(Join({{kDownload}, U16(blockSize)})),
                               Expect(request).As("request"), Send({kAck})};
    // Here the ACK follows the block and confirms it, on top of the one that already accepted the
    // request. 600 bytes in blocks of 256 therefore take four ACKs in all; an empty download takes
    // just the one for the request.
    for (std::size_t at = 0; at < data.size(); at += blockSize) {
        steps.push_back(Expect(Slice(data, at, std::min(data.size(), at + blockSize))).As("block"));
        steps.push_back(Send({kAck}));
    }
    return steps;
}

}  // namespace

TEST_CASE("upload: the granted length in blocks, straight into the caller's buffer") {
    struct Case {
        const char* what;
        std::int32_t asked;
        std::size_t granted;
        std::uint16_t blockSize;
        std::vector<int> progress;
    };
    // Percentages are shares of the granted length, cut to integers: of 600 granted, 256 bytes
    // give 42 and 512 give 85. Measured against the 1000 asked, the first block would give 25. The
    // opening 0 is reported even when nothing is granted.
    const Case cases[] = {
        {"1000 asked, 600 granted: blocks of 256, 256, 88", 1000, 600, 256, {0, 42, 85, 100}},
        {"granted as asked, one short block", 100, 100, 256, {0, 100}},
        {"exactly two blocks, no empty third", 512, 512, 256, {0, 50, 100}},
        {"nothing granted: no block is asked for", 64, 0, 256, {0}},
    };
    NoStrayPorts ports;
    for (const auto& c : cases) {
        INFO(c.what);
        const Bytes memory = Pattern(c.granted, 7);
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(c.asked), kFill);
        // In and out parameter: it goes in as the room in the buffer and comes back as the length
        // the terminal granted.
        std::int32_t length = c.asked;
        const Script terminal(UploadServing(
            Request(0x34, 0x89ABCDEF, static_cast<std::uint32_t>(c.asked)), c.blockSize, memory));
        const Outcome outcome = RunAgainstTerminal(OnSerial(terminal), [&] {
            return tlUploadMemory(kTerminalPort, 0x1234, 0x89ABCDEF, &length, buffer.data());
        });
        CHECK(outcome.result == Ok);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        CHECK(outcome.report.unread.empty());
        CHECK(length == static_cast<std::int32_t>(c.granted));
        CHECK(Hex(Slice(buffer, 0, c.granted), 1000) == Hex(memory, 1000));
        // The room beyond the grant must keep its fill. In the first case these are the last 400
        // of 1000 bytes.
        CHECK(Bytes(buffer.begin() + static_cast<std::ptrdiff_t>(c.granted), buffer.end()) ==
              Repeat(kFill, buffer.size() - c.granted));
        CHECK(outcome.progress == c.progress);
    }
}

TEST_CASE("upload refuses hostile replies before any block moves") {
    struct Case {
        const char* what;
        Script terminal;
        ResultCode expected;
        Bytes sent;  // after the handshake
        std::int32_t lengthAfter;
    };
    const Bytes request = Request(1, 0x100, 300);
    // Block size bytes 0, 1 mean 256, low byte first. The two grants probe both sides of a bounds
    // check: 301 is one byte too many, and 0xFFFFFFFF would be -1 if read as signed, which a plain
    // "greater than 300" test would let through.
    const Case cases[] = {
        {"wrong echo",
         Script{Expect({kUpload}), Send({'9', 0, 1}), Silence(300)},
         ProtocolError,
         {kUpload},
         300},
        {"block size 0",
         Script{Expect({kUpload}), Send({kUpload, 0, 0}), Silence(300)},
         ProtocolError,
         {kUpload},
         300},
        {"grant not led by 0xFE",
         Script{Expect({kUpload}), Send({kUpload, 0, 1}), Expect(request),
                Send(Join({{0x00}, U32(300)})), Silence(300)},
         ProtocolError, Join({{kUpload}, request}), 300},
        {"301 granted for 300 asked: would overrun the buffer",
         Script{Expect({kUpload}), Send({kUpload, 0, 1}), Expect(request),
                Send(Join({{kAck}, U32(301)})), Silence(300)},
         ProtocolError, Join({{kUpload}, request}), 300},
        {"0xFFFFFFFF granted",
         Script{Expect({kUpload}), Send({kUpload, 0, 1}), Expect(request),
                Send(Join({{kAck}, U32(0xFFFFFFFF)})), Silence(300)},
         ProtocolError, Join({{kUpload}, request}), 300},
    };
    NoStrayPorts ports;
    for (const auto& c : cases) {
        INFO(c.what);
        std::vector<std::uint8_t> buffer(300, kFill);
        std::int32_t length = 300;
        const Outcome outcome = RunAgainstTerminal(OnSerial(c.terminal), [&] {
            return tlUploadMemory(kTerminalPort, 1, 0x100, &length, buffer.data());
        });
        CHECK(outcome.result == c.expected);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        // The leading 'C' belongs to the serial handshake. Comparing all sent bytes also proves
        // that no ACK followed a refused grant, so no block was requested.
        CHECK(Hex(AllSent(outcome.report)) == Hex(Join({{'C'}, c.sent})));
        // The caller's length must still hold 300, since a refused grant may not be written back.
        CHECK(length == c.lengthAfter);
        CHECK(buffer == Repeat(kFill, 300));
        // Even the opening 0 is missing: reporting starts once a grant has been accepted.
        CHECK(outcome.progress.empty());
    }
}

TEST_CASE("upload waits 4000 ms for a block; one that brings nothing ends the call") {
    NoStrayPorts ports;
    const Bytes memory = Pattern(200, 3);
    std::vector<std::uint8_t> buffer(200, kFill);
    std::int32_t length = 200;
    // Two blocks of 100 are due but the second is never sent. The silence of 5000 ms outlasts the
    // 4000 ms wait, so the call has to give up by itself.
    const Script terminal{Expect({kUpload}),
                          Send({kUpload, 100, 0}),
                          Expect(Request(0, 0, 200)),
                          Send(Join({{kAck}, U32(200)})),
                          Expect({kAck}),
                          Send(Slice(memory, 0, 100)),
                          Expect({kAck}),
                          Silence(5000)};
    const Outcome outcome = RunAgainstTerminal(OnSerial(terminal), [&] {
        return tlUploadMemory(kTerminalPort, 0, 0, &length, buffer.data());
    });
    CHECK(outcome.result == Timeout);
    CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
    // The lower bound leaves 100 ms for timer tolerance. The upper bound stays below 8000 ms, so a
    // second full wait, as a retry would need, fails the test.
    CHECK(outcome.elapsedMs >= 3900);
    CHECK(outcome.elapsedMs < 7000);
    CHECK(length == 200);  // the grant stays known after a later failure
    CHECK(Slice(buffer, 0, 100) == Slice(memory, 0, 100));
    CHECK(Slice(buffer, 100, 200) == Bytes(100, 0));  // the receive zero-filled what it asked for
    // 100 of 200 bytes arrived, so reporting stops at 50; a failed transfer does not report 100.
    CHECK(outcome.progress == std::vector<int>{0, 50});
}

TEST_CASE("download: the address rounded to a block, then the caller's bytes in blocks") {
    struct Case {
        const char* what;
        std::uint32_t address;
        std::uint16_t blockSize;
        std::uint32_t announced;
        std::size_t length;
        std::vector<int> progress;
    };
    // Announced address = address / blockSize * blockSize in signed 32-bit arithmetic. 0x1234 /
    // 0x100 is 0x12, giving 0x1200. 0x80000001 is -2147483647; divided by 256 and cut toward zero
    // it is -8388607, and times 256 it is -2147483392, or 0x80000100. That address lies above the
    // one asked for, where unsigned rounding would give 0x80000000.
    const Case cases[] = {
        {"0x1234 with blocks of 0x100 announces 0x1200",
         0x1234,
         0x100,
         0x1200,
         600,
         {0, 42, 85, 100}},
        {"an aligned address stays", 0x2000, 0x100, 0x2000, 256, {0, 100}},
        {"blocks of 1000: 0x1234 (4660) becomes 4000", 0x1234, 1000, 4000, 10, {0, 100}},
        {"above 2^31 the signed quotient is cut toward zero",
         0x80000001,
         0x100,
         0x80000100,
         3,
         {0, 100}},
        {"0 bytes: request and ACK, no block", 0x10, 0x100, 0x0, 0, {0}},
    };
    NoStrayPorts ports;
    for (const auto& c : cases) {
        INFO(c.what);
        // Rounding moves only the announced address. The length and the data stay as the caller
        // gave them, with no padding for the bytes skipped.
        const Bytes data = Pattern(c.length, 11);
        const Script terminal(DownloadTaking(
            Request(0x7F, c.announced, static_cast<std::uint32_t>(c.length)), c.blockSize, data));
        const Outcome outcome = RunAgainstTerminal(OnSerial(terminal), [&] {
            return tlDownloadMemory(kTerminalPort, 0x37F, c.address,
                                    static_cast<std::int32_t>(c.length), data.data());
        });
        CHECK(outcome.result == Ok);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        CHECK(outcome.report.unread.empty());
        CHECK(outcome.progress == c.progress);
    }
}

TEST_CASE("download failures: each ends the call where it happens") {
    const Bytes data = Pattern(300, 5);
    // 0x400 is already a multiple of 256, so rounding leaves it alone and the request can be
    // written down directly.
    const Bytes request = Request(2, 0x400, 300);
    const Bytes head = {kDownload, 0x00, 0x01};  // blocks of 256
    struct Case {
        const char* what;
        Script terminal;
        ResultCode expected;
        Bytes sent;
        // Lower bound on the elapsed time: 0 where the terminal's answer ends the call, 3900 where
        // the 4000 ms wait has to run out.
        std::int64_t atLeastMs;
    };
    const Case cases[] = {
        {"wrong echo",
         Script{Expect({kDownload}), Send({kUpload, 0, 1}), Silence(300)},
         ProtocolError,
         {kDownload},
         0},
        {"block size 0",
         Script{Expect({kDownload}), Send({kDownload, 0, 0}), Silence(300)},
         ProtocolError,
         {kDownload},
         0},
        {"request refused",
         Script{Expect({kDownload}), Send(head), Expect(request), Send({0x00}), Silence(300)},
         ProtocolError, Join({{kDownload}, request}), 0},
        {"block answered with another byte",
         Script{Expect({kDownload}), Send(head), Expect(request), Send({kAck}),
                Expect(Slice(data, 0, 256)), Send({0x15}), Silence(300)},
         ProtocolError, Join({{kDownload}, request, Slice(data, 0, 256)}), 0},
        {"block not answered within 4000 ms",
         Script{Expect({kDownload}), Send(head), Expect(request), Send({kAck}),
                Expect(Slice(data, 0, 256)), Silence(5000)},
         Timeout, Join({{kDownload}, request, Slice(data, 0, 256)}), 3900},
    };
    NoStrayPorts ports;
    for (const auto& c : cases) {
        INFO(c.what);
        const Outcome outcome = RunAgainstTerminal(OnSerial(c.terminal), [&] {
            return tlDownloadMemory(kTerminalPort, 2, 0x400, 300, data.data());
        });
        CHECK(outcome.result == c.expected);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        // 300 bytes make blocks of 256 and 44. When the first is refused or left unanswered, the
        // second must not appear among the sent bytes.
        CHECK(Hex(AllSent(outcome.report), 400) == Hex(Join({{'C'}, c.sent}), 400));
        CHECK(outcome.elapsedMs >= c.atLeastMs);
    }
}

TEST_CASE("memory calls refuse what cannot describe a buffer, before any link opens") {
    NoStrayPorts ports;
    std::uint8_t buffer[4] = {};
    std::int32_t negative = -1;
    std::int32_t some = 4;
    CHECK(tlUploadMemory(kTerminalPort, 0, 0, nullptr, buffer) == InvalidParameter);
    CHECK(tlUploadMemory(kTerminalPort, 0, 0, &negative, buffer) == InvalidParameter);
    CHECK(tlUploadMemory(kTerminalPort, 0, 0, &some, nullptr) == InvalidParameter);
    CHECK(tlDownloadMemory(kTerminalPort, 0, 0, -1, buffer) == InvalidParameter);
    CHECK(tlDownloadMemory(kTerminalPort, 0, 0, 4, nullptr) == InvalidParameter);
    // These arguments are valid, so the call gets past the parameter check and fails on the port
    // instead, with a different code.
    CHECK(tlUploadMemory(kAbsentPort, 0, 0, &some, buffer) == NoDevice);
    CHECK(tlDownloadMemory(kAbsentPort, 0, 0, 4, buffer) == NoDevice);
    // Neither the refused null buffer nor the missing device may change the caller's length.
    CHECK(some == 4);
}

#if !defined(_WIN32)
// On USB a block may arrive shorter than asked: the next block is placed right after it, and
// only the last block is cut to what is still missing.
TEST_CASE("USB upload places short blocks back to back") {
    // Declared outside the inner block so that it outlives the peer, which is destroyed first.
    UsbRoot usbRoot;
    {
        ScriptedPeer peer = ScriptedPeer::Usb("term");
        REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
        const Bytes memory = Pattern(600, 9);
        // The last message carries 56 bytes more than the 244 still missing: they must not
        // land past the granted length.
        peer.Run({Expect({kUpload}), Send({kUpload, 0x00, 0x01}), Expect(Request(5, 0x8000, 600)),
                  Send(Join({{kAck}, U32(600)})), Expect({kAck}),
                  Send(Slice(memory, 0, 100)),                    // asked 256, 100 come
                  Expect({kAck}), Send(Slice(memory, 100, 356)),  // asked 256
                  Expect({kAck}), Send(Join({Slice(memory, 356, 600), Repeat(0x55, 56)}))});
        // The 100 spare bytes catch an overrun inside the vector: if the 56 surplus bytes of 0x55
        // were copied, they would replace the fill at 600-655 and fail the last check.
        std::vector<std::uint8_t> buffer(700, kFill);
        std::int32_t length = 600;
        CHECK(tlUploadMemoryMul(TL_USB_PORT, 5, 0x8000, &length, buffer.data(), 0) == Ok);
        const PeerReport report = peer.Finish();
        CHECK_MESSAGE(report.ok, report.mismatch);
        CHECK(Slice(buffer, 0, 600) == memory);
        CHECK(Slice(buffer, 600, 700) == Repeat(kFill, 100));
    }
}

// The blocks before the last keep their placement back to back; the last block is the end of the
// granted memory, completed within its wait, and a tail that never comes is the receive's failure.
TEST_CASE("USB upload: the last block whole from several messages, or the receive's code") {
    const Bytes memory = Pattern(600, 11);
    // Shared start of both cases. It ends after the third ACK, with 512 of 600 bytes served and
    // the last 88 requested. It holds no 'C' handshake, which belongs to the serial link.
    const Script opening{Expect({kUpload}),
                         Send({kUpload, 0x00, 0x01}),
                         Expect(Request(5, 0x8000, 600)),
                         Send(Join({{kAck}, U32(600)})),
                         Expect({kAck}),
                         Send(Slice(memory, 0, 256)),
                         Expect({kAck}),
                         Send(Slice(memory, 256, 512)),
                         Expect({kAck})};
    struct Case {
        const char* what;
        Script terminal;
        ResultCode expected;
        Bytes buffer;
    };
    // Unlike an earlier block, a short last block is not accepted as it comes: after 40 of 88
    // bytes the call keeps waiting for the other 48. If they stay away, the buffer holds 552 real
    // bytes and 48 zeros, not 0xAA, because the receive cleared its space first.
    const Case cases[] = {
        {"the last 88 bytes in messages of 40 and 48",
         Script{opening, Send(Slice(memory, 512, 552)), Send(Slice(memory, 552, 600))}, Ok, memory},
        {"40 of the last 88 bytes: time-out, the bytes that came and zeros",
         Script{opening, Send(Slice(memory, 512, 552)), Silence(4500)}, Timeout,
         Join({Slice(memory, 0, 552), Repeat(0, 48)})},
    };
    NoStrayPorts ports;
    for (const auto& c : cases) {
        INFO(c.what);
        std::vector<std::uint8_t> buffer(600, kFill);
        std::int32_t length = 600;
        const Outcome outcome = RunAgainstUsbTerminal(c.terminal, [&] {
            return tlUploadMemoryMul(TL_USB_PORT, 5, 0x8000, &length, buffer.data(), 0);
        });
        CHECK(outcome.result == c.expected);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        // Holds for the time-out too: the length reports the grant, not how many bytes arrived.
        CHECK(length == 600);
        CHECK(Hex(buffer, 700) == Hex(c.buffer, 700));
    }
}
#endif
