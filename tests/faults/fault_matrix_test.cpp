// Every step of the simulator's fault table, with every kind of fault, over serial and over USB:
// the result code each command documents for it, the PC files its failure table leaves, a link
// that is closed afterwards (the same port opens again at once) and no descriptor left open.
// The cases run on several terminals at once, one thread each: they mostly wait on time-outs.
#include <doctest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "command_runs.h"
#include "fault_outcomes.h"
#include "simulator.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

std::vector<Case> AllCases(bool usb) {
    std::vector<Case> cases;
    for (const StepOutcome& step : kSteps) {
        if (usb && step.command == 'C') continue;  // no handshake on USB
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

// The terminal's log shows the command begun (its letter came after a handshake).
bool CommandStarted(termsim::SimulatedTerminal& terminal, char letter) {
    const std::string mark = std::string(" ") + letter + " command: ";
    for (const std::string& line : terminal.Log().Lines()) {
        if (line.find(mark) != std::string::npos) return true;
    }
    return false;
}

// The link of the failed command is closed: the port opens again at once, and the terminal
// serves the next command once it has given the failed one up.
std::string ReopenProblem(RunTarget& target) {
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

void RunCases(RunTarget target, const std::vector<Case>& cases, bool usb, Findings& findings) {
    for (const Case& c : cases) {
        const std::string clause = Clause(c);
        const std::string what = std::string(usb ? "USB " : "serial ") + clause;
        std::string error;
        const auto fault = termsim::ParseFault(clause, &error);
        if (!fault) {
            findings.Add(what + ": " + error);
            continue;
        }
        const ResultCode expected = Expected(c, usb);
        RunResult r;
        for (int attempt = 0; attempt < 2; ++attempt) {
            target.terminal.Log().Clear();
            target.terminal.Faults().Clear();
            target.terminal.Faults().Add(*fault);
            r = c.run->run(target, c.step->step);
            target.terminal.Faults().Clear();
            // The serial handshake allows 20 ms; with many terminals served at once it may be
            // missed before the command starts. Such a run tells nothing: it is run once more.
            if (usb || c.step->command == 'C' || r.result != ProtocolError ||
                expected == ProtocolError || CommandStarted(target.terminal, c.step->command)) {
                break;
            }
            ++findings.handshakesMissed;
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

// Runs the cases of one kind of link on `count` terminals, one thread each. The data records
// have no device selector and always reach the first USB terminal, so its thread runs them all.
void RunOnTerminals(termsim::Simulator& simulator, bool usb, const std::string& pcRoot,
                    Findings& findings) {
    const std::size_t count = simulator.Count();
    std::vector<std::vector<Case>> shares(count);
    std::size_t next = usb ? 1 : 0;
    for (const Case& c : AllCases(usb)) {
        const bool records = c.step->command == 'I' || c.step->command == 'P';
        if (usb && records) {
            shares[0].push_back(c);
            continue;
        }
        shares[next].push_back(c);
        next = next + 1 < count ? next + 1 : (usb ? 1 : 0);
    }
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string folder = pcRoot + "/" + (usb ? "usb-" : "serial-") + std::to_string(i);
        std::filesystem::create_directories(folder);
        termsim::SimulatedTerminal& terminal = simulator.Terminal(i);
        const std::int32_t port = usb ? TL_USB_PORT : kTerminalPort + static_cast<std::int32_t>(i);
        const std::int32_t selector = usb ? tlHashDeviceName(terminal.DevicePath().c_str()) : 0;
        threads.emplace_back([&, i, folder, port, selector] {
            RunCases(RunTarget{terminal, port, selector, folder}, shares[i], usb, findings);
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
