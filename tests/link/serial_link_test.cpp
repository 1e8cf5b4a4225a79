// Serial links against the scripted peer: the 'C' handshake, exclusive ports, time-outs.
#include <doctest.h>

#include <cstring>
#include <vector>

#include "link/link_context.h"
#include "link/transport.h"
#include "link_test_support.h"
#include "no_stray_ports.h"
#include "platform/platform.h"
#include "scripted_peer.h"
#include "peer_system.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

// Only differences between two readings are used, to bound how long a call took.
std::uint64_t Now() { return platform::MonotonicMs(); }

}  // namespace

// A wrong answer and no answer both give ProtocolError, because the port itself did open. NoDevice
// is kept for a port that cannot be opened.
TEST_CASE("a serial open with the handshake answered, wrong or missing") {
    struct Case {
        const char* name;
        Script terminal;
        ResultCode expected;
    };
    const Case cases[] = {
        {"answered", Handshake(), Ok},
        {"wrong byte", Script{Expect({'C'}), Send({'X'})}, ProtocolError},
        {"silent", Script{Expect({'C'})}, ProtocolError},
    };
    NoStrayPorts ports;
    for (const auto& c : cases) {
        CAPTURE(c.name);
        ScriptedPeer peer = ScriptedPeer::Serial(2);
        REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
        OwnContext own;
        peer.Run(c.terminal);
        const auto start = Now();
        CHECK(OpenLink(own.context, 2, 0) == c.expected);
        CHECK(Now() - start < 2000);  // 50 ms settle + 20 ms handshake, with room to spare
        CHECK(own.context.LinkOpen() == (c.expected == Ok));
        // Called after failed opens too, which is allowed: closing a context without a link does
        // nothing.
        CloseLink(own.context);
        PeerReport report = peer.Finish();
        CHECK_MESSAGE(report.ok, report.mismatch);
        // Exactly one 'C' must have arrived, so a failed handshake is not tried again within the
        // same open.
        CHECK(report.received == Bytes{'C'});

        // The port is free again: a terminal that answers can be reached at once.
        peer.Run(Handshake());
        // This reuses the context of the first attempt, so a failed handshake must leave neither
        // the port held nor the context unusable.
        CHECK(OpenLink(own.context, 2, 0) == Ok);
        CHECK(own.context.timeoutMs == 3000u);
        CloseLink(own.context);
        CHECK_MESSAGE(peer.Finish().ok, "second open");
    }
}

TEST_CASE("a port that does not exist gives NoDevice without waiting for a handshake") {
    NoStrayPorts ports;
    OwnContext own;
    CHECK(OpenLink(own.context, 9, 0) == NoDevice);
    CHECK_FALSE(own.context.LinkOpen());
    CloseLink(own.context);  // harmless when nothing is open
    CloseLink(own.context);
}

#if defined(_WIN32)
TEST_CASE("a port held by someone else gives NoDevice") {
    OwnContext own;
    CHECK(OpenLink(own.context, 1, 0) == NoDevice);  // COM1 is held (a folder) in the test set-up
}
#else
TEST_CASE("a second open of a held port gives NoDevice; the first link keeps working") {
    NoStrayPorts ports;
    ScriptedPeer peer = ScriptedPeer::Serial(2);
    REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
    // After the handshake the script waits for 0x45. A 'C' sent by the refused second open would
    // arrive in its place and spoil the script.
    peer.Run({Handshake(), Expect({0x45}), Send({1, 2, 3, 4, 5, 6})});
    // Both contexts are declared after the peer, so they are destroyed before it and their links
    // close while the peer still exists.
    OwnContext first;
    OwnContext second;
    REQUIRE(OpenLink(first.context, 2, 0) == Ok);
    // The refusal has to come from the port being held, before any byte is sent, since the first
    // link shares the line.
    CHECK(OpenLink(second.context, 2, 0) == NoDevice);

    const std::uint8_t request = 0x45;
    std::uint8_t reply[6] = {};
    SendBytes(first.context, &request, 1, nullptr);
    CHECK(ReceiveBytes(first.context, reply, 6, nullptr) == Ok);
    CHECK(reply[5] == 6);
    CloseLink(first.context);
    CHECK_MESSAGE(peer.Finish().ok, "first link");

    // The same thread opening the port again without closing: the old handle still holds it.
    peer.Run(Handshake());
    REQUIRE(OpenLink(first.context, 2, 0) == Ok);
    // Although this open fails, it also costs the context its earlier link. A caller that opens
    // again without closing ends up with no link at all.
    CHECK(OpenLink(first.context, 2, 0) == NoDevice);
    // The link that was replaced is released, not leaked: the port can be opened again.
    peer.Finish();
    peer.Run(Handshake());
    // No CloseLink was called on the first context, so this succeeds only if the failed open above
    // released the handle it replaced.
    CHECK(OpenLink(second.context, 2, 0) == Ok);
    CHECK_MESSAGE(peer.Finish().ok, "after replacement");
}
#endif

// One link goes through three receives in a row, so each step also shows that the one before left
// no bytes or state behind.
TEST_CASE("serial receive: silence, part of the bytes, all of them") {
    NoStrayPorts ports;
    ScriptedPeer peer = ScriptedPeer::Serial(2);
    REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
    OwnContext own;
    // The peer sends only after '?' and '!', which guarantees silence during the first receive and
    // puts the test in control of when bytes arrive.
    peer.Run({Handshake(), Expect({'?'}), Send({0x11, 0x22}), Expect({'!'}), Send({1, 2, 3, 4})});
    REQUIRE(OpenLink(own.context, 2, 0) == Ok);
    SetLinkTimeout(own.context, 300);

    std::uint8_t buffer[4];
    // 99 is a count that no receive here can give, so an output left unwritten is noticed.
    std::uint32_t count = 99;

    // Nothing sent: Timeout, count 0, buffer zeroed.
    std::memset(buffer, 0xAA, sizeof buffer);
    auto start = Now();
    CHECK(ReceiveBytes(own.context, buffer, 4, &count) == Timeout);
    // The lower bound sits 50 ms under the timeout to allow for timer rounding. The upper bound of
    // 2000 ms is still below the usual 3000 ms, so it also fails if the shorter timeout is
    // ignored.
    CHECK(Now() - start >= 250);
    CHECK(Now() - start < 2000);  // the wait's end holds, whichever way the wait is taken
    CHECK(count == 0);
    CHECK(std::vector<std::uint8_t>(buffer, buffer + 4) == Bytes{0, 0, 0, 0});

    // Part of the bytes: Timeout, and the two that came are kept.
    const std::uint8_t ask = '?';
    SendBytes(own.context, &ask, 1, nullptr);
    std::memset(buffer, 0xAA, sizeof buffer);
    // A serial receive wants the full count: 2 of 4 bytes is a Timeout. The caller must look at
    // the count to learn that data came, and the unfilled tail reads as zero instead of 0xAA.
    CHECK(ReceiveBytes(own.context, buffer, 4, &count) == Timeout);
    CHECK(count == 2);
    CHECK(std::vector<std::uint8_t>(buffer, buffer + 4) == Bytes{0x11, 0x22, 0, 0});

    // All of them.
    const std::uint8_t more = '!';
    SendBytes(own.context, &more, 1, &count);
    CHECK(count == 1);
    // The two bytes of the partial receive were used up by it, so this one starts at 1 and not at
    // 0x11.
    CHECK(ReceiveBytes(own.context, buffer, 4, &count) == Ok);
    CHECK(count == 4);
    CHECK(std::vector<std::uint8_t>(buffer, buffer + 4) == Bytes{1, 2, 3, 4});
    CloseLink(own.context);
    CHECK_MESSAGE(peer.Finish().ok, "receive script");
}

#if !defined(_WIN32)
TEST_CASE("a receive on a line that hangs up ends with Timeout and the bytes that came") {
    NoStrayPorts ports;
    ScriptedPeer peer = ScriptedPeer::Serial(2);
    REQUIRE(peer.Ready());
    OwnContext own;
    // The byte comes after about 200 ms and the hang-up after about 400 ms, both well inside the
    // link's 3000 ms wait.
    peer.Run({Handshake(), Delay(200), Send({0x31}), Delay(200), Close()});
    REQUIRE(OpenLink(own.context, 2, 0) == Ok);
    std::uint8_t buffer[4];
    std::uint32_t count = 0;
    const auto start = Now();
    CHECK(ReceiveBytes(own.context, buffer, 4, &count) == Timeout);
    CHECK(Now() - start < 2500);  // ends at the hang-up, not after the link's 3000 ms
    CHECK(count == 1);
    CHECK(buffer[0] == 0x31);
    CloseLink(own.context);
    peer.Finish();
}
#endif

// doctest runs the whole case again for each subcase, so every one starts with its own
// NoStrayPorts and peers.
TEST_CASE("tlCheckPort tries COM1 to COM4 in order and closes what it found") {
    NoStrayPorts ports;
    SUBCASE("no terminal anywhere") { CHECK(tlCheckPort() == NoDevice); }
    SUBCASE("a terminal on COM3 only") {
        ScriptedPeer third = ScriptedPeer::Serial(3);
        REQUIRE_MESSAGE(third.Ready(), third.SetupError());
        third.Run(Handshake());
        // Success is reported as the port number itself, while failure is a negative result code.
        CHECK(tlCheckPort() == 3);
        CHECK_MESSAGE(third.Finish().ok, "COM3");
    }
    SUBCASE("terminals on COM2 and COM3: the lower port wins") {
        ScriptedPeer second = ScriptedPeer::Serial(2);
        ScriptedPeer third = ScriptedPeer::Serial(3);
        REQUIRE(second.Ready());
        REQUIRE(third.Ready());
        second.Run(Handshake());
        // The higher port has a working peer that expects silence, so its report fails if the
        // search goes on after COM2 has answered.
        third.Run(Silence(300));  // never asked
        CHECK(tlCheckPort() == 2);
        CHECK(second.Finish().ok);
        PeerReport untouched = third.Finish();
        CHECK_MESSAGE(untouched.ok, untouched.mismatch);
    }
}

TEST_CASE("a serial link leaves the thread's device selector as it was") {
    NoStrayPorts ports;
    ScriptedPeer peer = ScriptedPeer::Serial(2);
    REQUIRE(peer.Ready());
    OwnContext own;
    // 1234 is set by hand and 77 is passed to the open. Neither the argument nor a reset may
    // replace the stored value, because a serial link has no use for a selector.
    own.context.deviceSelector = 1234;
    peer.Run(Handshake());
    REQUIRE(OpenLink(own.context, 2, 77) == Ok);
    CHECK(own.context.deviceSelector == 1234);
    CloseLink(own.context);
    CHECK(peer.Finish().ok);
}
