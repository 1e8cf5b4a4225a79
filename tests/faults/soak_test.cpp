// A long run: 1,000 commands in a row against one simulated USB terminal, every twentieth with
// a fault at one of its answer steps. Each command ends as documented, and from the 100th
// command on the process holds no more descriptors and no more memory than it did then (the
// descriptors counted once the simulator has let go of each link).
#include <doctest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include <unistd.h>

#include "open_descriptors.h"
#include "simulated_terminal_control.h"
#include "simulator.h"
#include "soak_run.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

// Resident memory of the process in KiB (/proc/self/statm counts pages).
long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The simulated terminal runs in this process and closes its end of a link a moment after the
// library's call has returned: the first count is taken once things have settled, and a later
// count above it is taken again until it comes down (for up to a second), so that only
// descriptors that stay count.
class SettledDescriptors {
public:
    std::size_t Count() {
        if (!first_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            first_ = OpenDescriptorCount();
            return *first_;
        }
        std::size_t count = OpenDescriptorCount();
        for (int wait = 0; count > *first_ && wait < 50; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            count = OpenDescriptorCount();
        }
        return count;
    }

private:
    std::optional<std::size_t> first_;
};

}  // namespace

TEST_CASE(
    "1,000 commands with a fault in one of 20: each ends as documented, descriptors and memory "
    "flat") {
    NoStrayPorts ports;
    TemporaryFolder pc("termlink-soak-");
    REQUIRE(pc.Ready());
    auto simulator = termsim::Simulator::Usb(1);
    REQUIRE_MESSAGE(simulator->Ready(), simulator->Error());
    SimulatedTerminalControl terminal(simulator->Terminal());
    RunTarget target{terminal, TL_USB_PORT, 0, pc.Root()};
    SettledDescriptors settled;

    // Faults that end a command without a long wait, so that the run stays near two minutes: a
    // cut link, a wrong byte, an answer late within its wait.
    const SoakFigures figures =
        RunSoak(target, true, {Kind::Cut, Kind::Wrong, Kind::LateWithin}, [&settled] {
            return Holdings{settled.Count(), ResidentKiB()};
        });
    MESSAGE("commands: " << kSoakCommands << ", faults: " << figures.faults
                         << ", seconds: " << figures.seconds << ", descriptors at the 100th: "
                         << figures.steady.handles << ", most after: " << figures.largest.handles
                         << ", resident KiB at the 100th: " << figures.steady.memoryKiB
                         << ", most after: " << figures.largest.memoryKiB);
    CHECK(figures.largest.handles <= figures.steady.handles);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed blocks in its quarantine, so resident memory grows without a
    // leak; its leak check at exit stands in for this measure there.
    MESSAGE("resident memory not measured under AddressSanitizer");
#else
    // Flat, with room for the allocator's own bookkeeping pages.
    CHECK(figures.largest.memoryKiB <= figures.steady.memoryKiB + 512);
#endif
}
