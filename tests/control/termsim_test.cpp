// Every export of the family against the terminal simulator, end to end through the shared
// library: serial on a pty, USB by device selector.
#include <doctest.h>

#include <chrono>
#include <thread>

#include "simulator.h"
#include "termsim_session.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

using Plan = SessionPlan;

// What a session leaves on the terminal it addressed (and on the one that took the records).
void CheckTerminalAfterSession(termsim::TerminalModel& addressed, termsim::TerminalModel& records) {
    // The start program byte is taken after the call has returned.
    for (int i = 0; i < 200 && addressed.ProgramStarts() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    CHECK(addressed.Now() == termsim::DateTime{25, 2, 28, 23, 59, 30});
    CHECK(addressed.ProgramStarts() == 1);
    CHECK(addressed.Item(termsim::ItemSet::Machine, 1) == Raw("abcdefgh"));
    CHECK(addressed.ReadMemory(Plan::kMemoryArea, Plan::kMemoryLandsAt, Plan::kMemoryLength) == Plan::Memory());
    Bytes stored;
    for (std::uint16_t number = Plan::kFirstRecord; number <= Plan::kLastRecord; ++number) {
        const Bytes record = records.ReadRecord(number, Plan::kRecordSize);
        stored.insert(stored.end(), record.begin(), record.end());
    }
    CHECK(stored == Plan::Records());
}

}  // namespace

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
        ScopedEnvironment usbRoot{"TERMLINK_USB_DIR", MakeTemporaryFolder("termlink-control-sim")};
        {
            auto simulator = termsim::Simulator::Usb(2);
            CHECK_MESSAGE(simulator->Ready(), simulator->Error());
            if (!simulator->Ready()) return;
            const std::int32_t selector = tlHashDeviceName(simulator->Terminal(1).DevicePath().c_str());
            RunSession(TL_USB_PORT, selector, folder.Root());
            // The selected terminal took every command but the data records, which have no
            // selector and go to the first terminal.
            CheckTerminalAfterSession(simulator->Terminal(1).Model(), simulator->Terminal(0).Model());
            CHECK(simulator->Terminal(0).Model().ProgramStarts() == 0);
        }
        RemoveEmptyFolder(GetEnvironment("TERMLINK_USB_DIR").value_or(""));
    }).join();
}
