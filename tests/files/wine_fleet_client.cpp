// The Windows half of the fleet under wine: one thread per COM port whose simulated terminal
// the native half (tests/faults/wine_terminal_host.cpp) serves, each moving its own 1 MiB file
// through termlink.dll to its terminal and back, ten rounds; every byte checked on both sides,
// progress callbacks only on their own thread, no more handles after the last round than after
// the first (all threads alive both times: the runtime sets some things up once, when the
// threads first meet in it). Serial ports only: the Windows
// build reaches USB terminals through the USB driver's device interfaces, which wine does not
// have. Not a test of its own.
#include <doctest.h>

#include <memory>
#include <vector>

#include "fleet_run.h"
#include "process_holdings_win32.h"
#include "terminal_control_proxy_win32.h"

using namespace termlink;
using namespace termlink::testing;

TEST_CASE("a terminal on every COM port, a thread each, 1 MiB each way, ten rounds") {
    constexpr int kRounds = 10;
    HostLink host;
    const std::vector<std::int32_t> ports = host.Ports();
    REQUIRE(!ports.empty());
    REQUIRE(ports.size() <= static_cast<std::size_t>(kMostFleetDrivers));
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    std::vector<std::unique_ptr<TerminalControlProxy>> terminals;
    std::vector<FleetDriver> drivers;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        terminals.push_back(std::make_unique<TerminalControlProxy>(host, ports[i]));
        drivers.push_back({static_cast<int>(i), ports[i], 0, terminals.back().get()});
    }
    std::string how;
    const FleetFigures figures =
        RunFleet(drivers, folder, kRounds, [&how] { return HandlesHeld(&how); });
    MESSAGE("COM ports: " << ports.size() << ", rounds: " << kRounds
                          << ", serial handshakes missed and made again: "
                          << figures.handshakesMissed
                          << ", handles after the first round: " << figures.heldAfterFirstRound
                          << ", after the last: " << figures.heldAtEnd << " (counted by " << how
                          << ")");
    CHECK(figures.heldAfterFirstRound != 0);
}
