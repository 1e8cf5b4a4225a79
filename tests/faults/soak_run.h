// The long run of commands against one terminal: every command of the link in turn, every
// twentieth with a fault at one of its answer steps, each ending as documented; and what the
// process holds (handles or descriptors, memory) from the 100th command on. Shared by the
// native soak and the Windows client that runs it under wine.
#pragma once

#include <doctest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "fault_cases.h"

namespace termlink::testing {

constexpr int kSoakCommands = 1000;
constexpr int kSoakFaultEvery = 20;
constexpr int kSoakSteadyFrom = 100;

// What the process holds at one moment.
struct Holdings {
    std::size_t handles = 0;  // descriptors on Linux
    long memoryKiB = 0;
};

struct SoakFigures {
    int faults = 0;
    int handshakesMissed = 0;
    long long seconds = 0;
    Holdings steady;   // at the 100th command
    Holdings largest;  // the most of each after it
};

// The commands that reach a terminal over the link, in the order of the step table (USB has
// no handshake of its own).
inline std::vector<const CommandRun*> LinkCommands(bool usb) {
    std::vector<const CommandRun*> commands;
    for (const CommandRun& run : CommandRuns()) {
        if (!usb || run.letter != 'C') commands.push_back(&run);
    }
    return commands;
}

// The answer steps of one command.
inline std::vector<const StepOutcome*> StepsOf(char letter) {
    std::vector<const StepOutcome*> steps;
    for (const StepOutcome& step : kSteps) {
        if (step.command == letter) steps.push_back(&step);
    }
    return steps;
}

// Runs the soak; the faults walk the commands, their steps and `kinds` in turn. A command that ends
// otherwise than documented fails the test case.
inline SoakFigures RunSoak(RunTarget& target, bool usb, const std::vector<Kind>& kinds,
                           const std::function<Holdings()>& measure) {
    const std::vector<const CommandRun*> commands = LinkCommands(usb);
    SoakFigures figures;
    std::atomic<int> handshakesMissed{0};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= kSoakCommands; ++i) {
        const bool faulted = i % kSoakFaultEvery == 0;
        // The faulted commands walk the commands too, whatever their number.
        const auto index = static_cast<std::size_t>(faulted ? figures.faults : i);
        const CommandRun& command = *commands[index % commands.size()];
        std::string step;
        std::string clause;
        ResultCode expected = Ok;
        if (faulted) {
            // The n-th fault of a command is at its n-th step; the kinds go round across them.
            const std::size_t round = index / commands.size();
            const auto steps = StepsOf(command.letter);
            const Case c{&command, steps[round % steps.size()],
                         kinds[(index + round) % kinds.size()]};
            ++figures.faults;
            clause = Clause(c);
            step = c.step->step;
            expected = Expected(c, usb);
        }
        std::string error;
        const RunResult r =
            RunWithFault(target, command, step, clause, expected, usb, handshakesMissed, &error);
        REQUIRE_MESSAGE(error.empty(), error);
        if (r.result != expected || !r.filesProblem.empty()) {
            FAIL_CHECK("command " << i << " ('" << std::string(1, command.letter) << "', fault at '"
                                  << step << "'): " << r.result << " instead of " << expected << " "
                                  << r.filesProblem);
        }
        if (i == kSoakSteadyFrom) {
            figures.steady = measure();
        } else if (i > kSoakSteadyFrom) {
            const Holdings now = measure();
            figures.largest.handles = std::max(figures.largest.handles, now.handles);
            figures.largest.memoryKiB = std::max(figures.largest.memoryKiB, now.memoryKiB);
        }
    }
    figures.seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    figures.handshakesMissed = handshakesMissed;
    return figures;
}

}  // namespace termlink::testing
