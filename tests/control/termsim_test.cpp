// Every export of the family against the terminal simulator, end to end through the shared
// library: serial on a pty, USB by device selector.
#include <doctest.h>

#include <thread>

#include "simulator.h"
#include "termsim_session_check.h"

using namespace termlink;
using namespace termlink::testing;

TEST_CASE("every export over a serial link to the simulator") {
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    auto simulator = termsim::Simulator::Serial(kTerminalPort);
    REQUIRE_MESSAGE(simulator->Ready(), simulator->Error());
    RunSession(kTerminalPort, 0, folder.Root());
    CheckTerminalAfterSession(simulator->Terminal().Model(), simulator->Terminal().Model());
}

TEST_CASE("every export over USB, the Mul forms reaching the terminal of their selector") {
    // The device selector stays with the thread: run this on a thread of its own.
    std::thread([] {
        NoStrayPorts ports;
        TemporaryFolder folder;
        {
            auto simulator = termsim::Simulator::Usb(2);
            CHECK_MESSAGE(simulator->Ready(), simulator->Error());
            if (!simulator->Ready()) return;
            const std::int32_t selector =
                tlHashDeviceName(simulator->Terminal(1).DevicePath().c_str());
            RunSession(TL_USB_PORT, selector, folder.Root());
            // The selected terminal took every command but the data records, which have no
            // selector and go to the first terminal.
            CheckTerminalAfterSession(simulator->Terminal(1).Model(),
                                      simulator->Terminal(0).Model());
            CHECK(simulator->Terminal(0).Model().ProgramStarts() == 0);
        }
    }).join();
}
