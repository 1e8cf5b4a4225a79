// Every step of the simulator's fault table, with every kind of fault, over serial and over USB:
// the result code each command documents for it, the PC files its failure table leaves, a link
// that is closed afterwards (the same port opens again at once) and no descriptor left open.
// The cases run on several terminals at once, one thread each: they mostly wait on time-outs.
#include <doctest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "fault_cases.h"
#include "open_descriptors.h"
#include "simulated_terminal_control.h"
#include "simulator.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

// Runs the cases of one kind of link on the simulator's terminals, one thread each. On USB the
// first terminal runs the data records' cases (only it gets them) before it joins the others.
void RunOnTerminals(termsim::Simulator& simulator, bool usb, const std::string& pcRoot,
                    Findings& findings) {
    std::vector<Case> records;
    std::vector<Case> others;
    for (const Case& c : AllCases(usb))
        (usb && ReachesFirstTerminalOnly(c) ? records : others).push_back(c);
    CaseQueue firstOnly(records);
    CaseQueue shared(others);
    const std::size_t count = simulator.Count();
    std::vector<std::unique_ptr<SimulatedTerminalControl>> controls;
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string folder = pcRoot + "/" + (usb ? "usb-" : "serial-") + std::to_string(i);
        std::filesystem::create_directories(folder);
        termsim::SimulatedTerminal& terminal = simulator.Terminal(i);
        controls.push_back(std::make_unique<SimulatedTerminalControl>(terminal));
        const std::int32_t port = usb ? TL_USB_PORT : kTerminalPort + static_cast<std::int32_t>(i);
        const std::int32_t selector = usb ? tlHashDeviceName(terminal.DevicePath().c_str()) : 0;
        threads.emplace_back([&, i, folder, port, selector] {
            const RunTarget target{*controls[i], port, selector, folder};
            if (i == 0) RunCases(target, firstOnly, usb, findings);
            RunCases(target, shared, usb, findings);
        });
    }
    for (auto& thread : threads)
        thread.join();
}

}  // namespace

TEST_CASE(
    "every fault at every answer step, serial and USB: documented codes, files, closed links, no "
    "leak") {
    constexpr int kTerminalsPerLink = 10;
    NoStrayPorts ports;
    TemporaryFolder pc("termlink-faults-");
    REQUIRE(pc.Ready());
    Findings findings;
    const std::size_t descriptorsBefore = OpenDescriptorCount();
    {
        auto serial = termsim::Simulator::Serial(kTerminalPort, {}, kTerminalsPerLink);
        REQUIRE_MESSAGE(serial->Ready(), serial->Error());
        auto usb = termsim::Simulator::Usb(kTerminalsPerLink);
        REQUIRE_MESSAGE(usb->Ready(), usb->Error());
        std::thread serialLinks([&] { RunOnTerminals(*serial, false, pc.Root(), findings); });
        RunOnTerminals(*usb, true, pc.Root(), findings);
        serialLinks.join();
    }
    const std::size_t descriptorsAfter = OpenDescriptorCount();
    for (const std::string& problem : findings.problems)
        FAIL_CHECK(problem);
    MESSAGE("cases run: " << findings.casesRun.load()
                          << ", faults survived: " << findings.survived.load()
                          << ", serial handshakes missed and run again: "
                          << findings.handshakesMissed.load() << ", descriptors before: "
                          << descriptorsBefore << ", after: " << descriptorsAfter);
    CHECK(findings.casesRun == static_cast<int>(AllCases(false).size() + AllCases(true).size()));
    CHECK(descriptorsAfter == descriptorsBefore);
}
