// A long run: 1,000 commands in a row against one simulated USB terminal, every twentieth with
// a fault at one of its answer steps. Each command ends as documented, and from the 100th
// command on the process holds no more descriptors and no more memory than it did then.
#include <doctest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "command_runs.h"
#include "fault_outcomes.h"
#include "simulator.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

constexpr int kCommands = 1000;
constexpr int kFaultEvery = 20;
constexpr int kSteadyFrom = 100;

// Faults that end a command without a long wait, so that the run stays near two minutes: a
// cut link, a wrong byte, an answer late within its wait.
constexpr Kind kSoakKinds[] = {Kind::Cut, Kind::Wrong, Kind::LateWithin};

// Resident memory of the process in KiB (/proc/self/statm counts pages).
long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The commands that reach a USB terminal, in the order of the step table.
std::vector<const CommandRun*> UsbCommands() {
    std::vector<const CommandRun*> commands;
    for (const CommandRun& run : CommandRuns()) {
        if (run.letter != 'C') commands.push_back(&run);
    }
    return commands;
}

// The answer steps of one command.
std::vector<const StepOutcome*> StepsOf(char letter) {
    std::vector<const StepOutcome*> steps;
    for (const StepOutcome& step : kSteps) {
        if (step.command == letter) steps.push_back(&step);
    }
    return steps;
}

}  // namespace

TEST_CASE(
    "1,000 commands with a fault in one of 20: each ends as documented, descriptors and memory "
    "flat") {
    NoStrayPorts ports;
    TemporaryFolder pc("termlink-soak-");
    REQUIRE(pc.Ready());
    auto simulator = termsim::Simulator::Usb(1);
    REQUIRE_MESSAGE(simulator->Ready(), simulator->Error());
    termsim::SimulatedTerminal& terminal = simulator->Terminal();
    RunTarget target{terminal, TL_USB_PORT, 0, pc.Root()};

    const std::vector<const CommandRun*> commands = UsbCommands();
    std::size_t steadyDescriptors = 0;
    long steadyKiB = 0;
    long largestKiB = 0;
    std::size_t largestDescriptors = 0;
    int faults = 0;
    int faultIndex = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= kCommands; ++i) {
        const CommandRun& command = *commands[static_cast<std::size_t>(i) % commands.size()];
        std::string step;
        ResultCode expected = Ok;
        if (i % kFaultEvery == 0) {
            // Walk the commands' steps and the fault kinds in turn.
            const auto steps = StepsOf(command.letter);
            const StepOutcome& outcome =
                *steps[static_cast<std::size_t>(faultIndex) % steps.size()];
            const Case c{&command, &outcome,
                         kSoakKinds[static_cast<std::size_t>(faultIndex) % std::size(kSoakKinds)]};
            ++faultIndex;
            std::string error;
            const auto fault = termsim::ParseFault(Clause(c), &error);
            REQUIRE_MESSAGE(fault, error);
            terminal.Faults().Add(*fault);
            step = outcome.step;
            expected = Expected(c, true);
            ++faults;
        }
        const RunResult r = command.run(target, step);
        terminal.Faults().Clear();
        terminal.Log()
            .Clear();  // the simulator's record of the exchanges, not the library's memory
        if (r.result != expected || !r.filesProblem.empty()) {
            FAIL_CHECK("command " << i << " ('" << command.letter << "', fault at '" << step
                                  << "'): " << r.result << " instead of " << expected << " "
                                  << r.filesProblem);
        }
        if (i == kSteadyFrom) {
            steadyDescriptors = OpenDescriptorCount();
            steadyKiB = ResidentKiB();
        } else if (i > kSteadyFrom) {
            largestDescriptors = std::max(largestDescriptors, OpenDescriptorCount());
            largestKiB = std::max(largestKiB, ResidentKiB());
        }
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    MESSAGE("commands: " << kCommands << ", faults: " << faults << ", seconds: " << seconds
                         << ", descriptors at the 100th: " << steadyDescriptors << ", most after: "
                         << largestDescriptors << ", resident KiB at the 100th: " << steadyKiB
                         << ", most after: " << largestKiB);
    CHECK(largestDescriptors <= steadyDescriptors);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed blocks in its quarantine, so resident memory grows without a
    // leak; its leak check at exit stands in for this measure there.
    MESSAGE("resident memory not measured under AddressSanitizer");
#else
    // Flat, with room for the allocator's own bookkeeping pages.
    CHECK(largestKiB <= steadyKiB + 512);
#endif
}
