// A fleet at once through the shared library: eight USB terminals driven by eight threads and
// four serial terminals by four more, each thread moving its own 1 MiB file to its terminal
// and back, ten rounds. Every byte is compared on both sides (what the terminal stored, what
// came back to the PC, the PC source left unchanged), each thread's progress callback is called
// only on that thread and only for its own terminal, and no descriptor is left open.
#include <doctest.h>

#include <dirent.h>

#include <memory>
#include <string>
#include <vector>

#include "fleet_run.h"
#include "simulated_terminal_control.h"
#include "simulator.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

constexpr int kUsbTerminals = 8;
constexpr int kSerialTerminals = 4;
constexpr int kFirstSerialPort = 2;
constexpr int kRounds = 10;

int OpenDescriptors() {
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder) != nullptr)
            ++count;
        closedir(folder);
    }
    return count;
}

}  // namespace

TEST_CASE("eight USB and four serial terminals on twelve threads, 1 MiB each way, ten rounds") {
    const int descriptorsBefore = OpenDescriptors();
    {
        NoStrayPorts ports;
        TemporaryFolder folder;
        REQUIRE(folder.Ready());
        auto usb = termsim::Simulator::Usb(kUsbTerminals);
        REQUIRE_MESSAGE(usb->Ready(), usb->Error());
        auto serial = termsim::Simulator::Serial(kFirstSerialPort, {}, kSerialTerminals);
        REQUIRE_MESSAGE(serial->Ready(), serial->Error());

        std::vector<std::unique_ptr<SimulatedTerminalControl>> controls;
        std::vector<FleetDriver> drivers;
        for (int i = 0; i < kUsbTerminals; ++i) {
            auto& terminal = usb->Terminal(i);
            controls.push_back(std::make_unique<SimulatedTerminalControl>(terminal));
            drivers.push_back({i, TL_USB_PORT, tlHashDeviceName(terminal.DevicePath().c_str()),
                               controls.back().get()});
        }
        for (int i = 0; i < kSerialTerminals; ++i) {
            controls.push_back(std::make_unique<SimulatedTerminalControl>(serial->Terminal(i)));
            drivers.push_back({kUsbTerminals + i, kFirstSerialPort + i, 0, controls.back().get()});
        }
        const FleetFigures figures = RunFleet(
            drivers, folder, kRounds, [] { return static_cast<std::size_t>(OpenDescriptors()); });
        MESSAGE("rounds: " << kRounds << ", serial handshakes missed and made again: "
                           << figures.handshakesMissed << ", descriptors after the first round: "
                           << figures.heldAfterFirstRound << ", at the end: " << figures.heldAtEnd);
    }
    CHECK(OpenDescriptors() == descriptorsBefore);
}
