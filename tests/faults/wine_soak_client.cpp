// The Windows half of the soak under wine: 1,000 commands in a row through termlink.dll
// against the simulated terminal that the native half (wine_terminal_host.cpp) serves behind
// the first COM port, every twentieth with a fault; from the 100th command on the process
// holds no more handles and no more heap than it did then. Over a COM port: the Windows build
// reaches USB terminals only through the USB driver's device interfaces, which wine does not
// have. Not a test of its own.
#include <doctest.h>

#include "process_holdings_win32.h"
#include "soak_run.h"
#include "terminal_control_proxy_win32.h"

using namespace termlink;
using namespace termlink::testing;

TEST_CASE(
    "1,000 commands over a COM port with a fault in one of 20: each ends as documented, "
    "handles and heap flat") {
    HostLink host;
    const std::vector<std::int32_t> ports = host.Ports();
    REQUIRE(!ports.empty());
    TemporaryFolder pc("termlink-soak-");
    REQUIRE(pc.Ready());
    TerminalControlProxy terminal(host, ports.front());
    RunTarget target{terminal, ports.front(), 0, pc.Root()};

    // Faults that end a command without a long wait: a wrong byte, an answer late within its
    // wait. (A cut serial line only goes quiet, so it waits as long as a silent terminal.)
    std::string how;
    const SoakFigures figures = RunSoak(target, false, {Kind::Wrong, Kind::LateWithin}, [&how] {
        return Holdings{HandlesHeld(&how), HeapKiBInUse()};
    });
    MESSAGE("commands: " << kSoakCommands << ", faults: " << figures.faults
                         << ", serial handshakes missed and run again: " << figures.handshakesMissed
                         << ", seconds: " << figures.seconds
                         << ", handles at the 100th: " << figures.steady.handles
                         << ", most after: " << figures.largest.handles << " (counted by " << how
                         << "), heap KiB in use at the 100th: " << figures.steady.memoryKiB
                         << ", most after: " << figures.largest.memoryKiB);
    CHECK(figures.steady.handles != 0);
    CHECK(figures.largest.handles <= figures.steady.handles);
    // Flat, with room for the heaps' own bookkeeping.
    CHECK(figures.largest.memoryKiB <= figures.steady.memoryKiB + 512);
}
