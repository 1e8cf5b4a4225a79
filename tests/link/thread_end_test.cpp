// Through the shared library: a thread that ends while it holds a link (a legacy openport
// without its closeport) takes the link with it, so the port is free for the next caller. The
// library learns of the thread's end from its thread-detach notification on Windows and from
// the thread slot itself elsewhere.
#include <doctest.h>

#include <cstdint>
#include <thread>

#include "no_stray_ports.h"
#include "scripted_peer.h"
#include "termlink_legacy.h"

using namespace termlink::testing;

TEST_CASE("a thread that ends holding an openport link frees its port") {
    constexpr std::int32_t kPort = 2;
    constexpr std::int32_t kOpened = 1;  // openport's success value
    NoStrayPorts ports;
    ScriptedPeer peer = ScriptedPeer::Serial(kPort);
    REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());

    peer.Run(Handshake());
    std::int32_t openedOnThread = 0;
    std::thread holder([&] { openedOnThread = openport(kPort); });
    holder.join();
    CHECK(openedOnThread == kOpened);
    CHECK_MESSAGE(peer.Finish().ok, "the ended thread's handshake");

    // Still held, the port would refuse this open and openport would pass the call on.
    peer.Run(Handshake());
    CHECK(openport(kPort) == kOpened);
    PeerReport report = peer.Finish();
    CHECK_MESSAGE(report.ok, report.mismatch);
    CHECK(report.received == Bytes{'C'});
    closeport();
}
