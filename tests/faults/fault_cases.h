// The fault cases as the matrix and the soak run them on a terminal: every (answer step, fault
// kind) of a kind of link, their spread over several terminals, and the run of one command
// with its fault and the checks that follow it. Shared by the native tests and the Windows
// clients that run under wine.
#pragma once

#include <doctest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fault_outcomes.h"

namespace termlink::testing {

// Every step of the table with every kind of fault; USB has no handshake.
inline std::vector<Case> AllCases(bool usb) {
    std::vector<Case> cases;
    for (const StepOutcome& step : kSteps) {
        if (usb && step.command == 'C') continue;
        const CommandRun* run = nullptr;
        for (const CommandRun& candidate : CommandRuns()) {
            if (candidate.letter == step.command) run = &candidate;
        }
        REQUIRE(run != nullptr);
        for (const Kind kind : kKinds)
            cases.push_back({run, &step, kind});
    }
    return cases;
}

// The cases that several terminals' threads share, each thread taking the next one still
// free: a thread that drew short cases takes more, so that all finish near the same time.
class CaseQueue {
public:
    explicit CaseQueue(std::vector<Case> cases) : cases_(std::move(cases)) {}
    CaseQueue(const CaseQueue&) = delete;
    CaseQueue& operator=(const CaseQueue&) = delete;

    // The next case, or nullptr when none is left.
    const Case* Next() {
        const std::size_t index = next_++;
        return index < cases_.size() ? &cases_[index] : nullptr;
    }

private:
    const std::vector<Case> cases_;
    std::atomic<std::size_t> next_{0};
};

// The data records have no device selector and always reach the first USB terminal.
inline bool ReachesFirstTerminalOnly(const Case& c) {
    return c.step->command == 'I' || c.step->command == 'P';
}

// Findings of all threads, reported by the test's own thread.
struct Findings {
    std::mutex mutex;
    std::vector<std::string> problems;
    std::atomic<int> casesRun{0};
    std::atomic<int> survived{0};
    std::atomic<int> handshakesMissed{0};
    void Add(const std::string& problem) {
        std::lock_guard<std::mutex> lock(mutex);
        problems.push_back(problem);
    }
};

// A command whose serial handshake was missed never began: it is made again, at most this many
// times in all, after a pause that grows each time (a loaded machine may stall for a while).
constexpr int kHandshakeAttempts = 4;
inline void PauseBeforeAttempt(int attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250 * attempt));
}

// One command with a fault set up for it (clause empty: none). The serial handshake allows
// only a short time; on a loaded machine it may be missed before the command starts. Such a
// run tells nothing about the command: it is run again.
inline RunResult RunWithFault(RunTarget& target, const CommandRun& run, const std::string& step,
                              const std::string& clause, ResultCode expected, bool usb,
                              std::atomic<int>& handshakesMissed, std::string* error) {
    RunResult r;
    for (int attempt = 0; attempt < kHandshakeAttempts; ++attempt) {
        if (attempt > 0) PauseBeforeAttempt(attempt);
        // The plan is empty between runs: a fault is set up for its run alone.
        target.terminal.ClearLog();
        if (!clause.empty() && !target.terminal.SetFault(clause, error)) return r;
        r = run.run(target, step);
        if (!clause.empty()) target.terminal.ClearFaults();
        if (usb || run.letter == 'C' || r.result != ProtocolError || expected == ProtocolError ||
            target.terminal.CommandBegan(run.letter)) {
            break;
        }
        ++handshakesMissed;
    }
    return r;
}

// The link of the failed command is closed: the port opens again at once, and the terminal
// serves the next command once it has given the failed one up.
inline std::string ReopenProblem(RunTarget& target) {
    const ResultCode first = command_runs::ReadClock(target, {}).result;
    if (first == NoDevice || first == PortInUse)
        return "the port did not open again: " + std::to_string(first);
    ResultCode again = first;
    for (int attempt = 0; again != Ok && attempt < 10; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        again = command_runs::ReadClock(target, {}).result;
    }
    return again == Ok ? std::string()
                       : "the terminal was not served again: " + std::to_string(again);
}

// Runs cases from the queue on one terminal until none is left: each ends with its documented
// code, leaves the PC files its failure table names, and leaves the link closed.
inline void RunCases(RunTarget target, CaseQueue& queue, bool usb, Findings& findings) {
    while (const Case* next = queue.Next()) {
        const Case& c = *next;
        const std::string clause = Clause(c);
        const std::string what = std::string(usb ? "USB " : "serial ") + clause;
        const ResultCode expected = Expected(c, usb);
        std::string error;
        const RunResult r = RunWithFault(target, *c.run, c.step->step, clause, expected, usb,
                                         findings.handshakesMissed, &error);
        if (!error.empty()) {
            findings.Add(what + ": " + error);
            continue;
        }
        ++findings.casesRun;
        bool good = true;
        if (r.result != expected) {
            findings.Add(what + ": " + std::to_string(r.result) + " instead of " +
                         std::to_string(expected));
            good = false;
        }
        if (!r.filesProblem.empty()) {
            findings.Add(what + ": " + r.filesProblem);
            good = false;
        }
        if (const std::string problem = ReopenProblem(target); !problem.empty()) {
            findings.Add(what + ": " + problem);
            good = false;
        }
        if (good) ++findings.survived;
    }
}

}  // namespace termlink::testing
