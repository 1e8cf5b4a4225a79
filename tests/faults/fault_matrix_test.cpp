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
#include "fault_plan.h"
#include "simulator.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

enum class Kind { Silent, LateWithin, LatePast, Wrong, Short, Cut };
constexpr Kind kKinds[] = {Kind::Silent, Kind::LateWithin, Kind::LatePast, Kind::Wrong, Kind::Short, Kind::Cut};

// What each answer step ends its command with when the answer does not come in time (silent,
// cut short, late past the wait, or a serial line gone dead), when the USB link is cut there,
// and when its first byte is wrong (the terminal then gives the command up). A late answer
// within the wait changes nothing.
struct StepOutcome {
    char command;
    const char* step;
    ResultCode missing;
    ResultCode cut;
    ResultCode wrong;
};

// Short names for the table.
constexpr ResultCode kOk = Ok;
constexpr ResultCode kTime = Timeout;
constexpr ResultCode kProto = ProtocolError;
constexpr ResultCode kRead = ReadFailed;

const StepOutcome kSteps[] = {
    {'C', "echo", kProto, kProto, kProto},
    {'E', "reply", kTime, kRead, kOk},  // the clock bytes are passed on unchecked
    {'7', "echo", kTime, kRead, kProto},
    {'7', "ack", kTime, kRead, kProto},
    {'A', "head", kTime, kRead, kProto},
    {'A', "data", kTime, kRead, kOk},  // the item's bytes are the terminal's
    {'0', "head", kTime, kRead, kProto},
    {'0', "data", kTime, kRead, kOk},
    {'H', "head", kTime, kRead, kProto},
    {'H', "ack", kTime, kRead, kProto},
    {'G', "head", kTime, kRead, kProto},
    {'G', "ack", kTime, kRead, kProto},
    {'1', "head", kTime, kRead, kProto},
    {'1', "ack-header", kProto, kProto, kProto},
    {'1', "ack-block", kTime, kRead, kProto},
    {'1', "ack-final", kProto, kProto, kProto},
    {'2', "head", kTime, kRead, kProto},
    {'2', "size", kProto, kProto, kProto},
    {'2', "block", kTime, kRead, kTime},  // the first of two blocks taken; the second never comes
    {'2', "final", kTime, kRead, kProto},
    {'4', "head", kProto, kProto, kProto},
    {'4', "count", kTime, kRead, kTime},  // another count; its entries never come
    {'4', "entry", kTime, kRead, kTime},  // an entry taken; what follows never comes
    {'4', "final", kTime, kRead, kProto},
    {'5', "head", kProto, kProto, kProto},
    {'5', "count", kTime, kRead, kTime},
    {'5', "entry", kTime, kRead, kTime},
    {'5', "final", kTime, kRead, kProto},
    {'F', "head", kTime, kRead, kProto},
    {'F', "ack", kTime, kRead, InvalidParameter},  // no such file
    {'F', "entry", kTime, kRead, kOk},
    {'3', "head", kTime, kRead, kProto},
    {'3', "final", kProto, kProto, kProto},  // five waits, then -103
    {'Q', "head", kTime, kRead, kProto},
    {'Q', "final", kProto, kProto, kProto},
    {'6', "echo", kTime, kRead, kProto},
    {'6', "final", kTime, kRead, kProto},
    {'D', "echo", kTime, kRead, kProto},
    {'D', "final", kTime, kRead, kProto},
    {'@', "head", kTime, kRead, kProto},
    {'@', "grant", kTime, kRead, kProto},
    {'@', "block", kTime, kTime, kTime},  // a block that brings nothing is -102; the second never comes
    {'9', "head", kTime, kRead, kProto},
    {'9', "ack-request", kTime, kRead, kProto},
    {'9', "ack-block", kTime, kTime, kProto},  // any failed acknowledgement of a block is -102
    {'I', "head", kTime, kRead, kProto},
    {'I', "ack-range", kTime, kRead, kProto},
    {'I', "record", kTime, kRead, kTime},  // the first of two records taken; the second never comes
    {'P', "head", kTime, kRead, kProto},
    {'P', "ack-range", kTime, kRead, kProto},
    {'P', "ack-record", kProto, kProto, kProto},
};

struct Case {
    const CommandRun* run;
    const StepOutcome* step;
    Kind kind;
};

std::string Clause(const Case& c) {
    const std::uint32_t wait = c.run->waitMs;
    std::string action;
    switch (c.kind) {
        case Kind::Silent: action = "silent"; break;
        case Kind::LateWithin: action = "late:" + std::to_string(c.step->command == 'C' ? 2 : wait / 4); break;
        case Kind::LatePast: action = "late:" + std::to_string(c.step->command == 'C' ? 300 : wait + 1000); break;
        case Kind::Wrong: action = "wrong"; break;
        case Kind::Short: action = "short"; break;
        case Kind::Cut: action = "cut"; break;
    }
    return std::string(1, c.step->command) + ":" + c.step->step + "=" + action;
}

ResultCode Expected(const Case& c, bool usb) {
    const bool deleteAnswer = (c.step->command == '3' || c.step->command == 'Q') && std::string(c.step->step) == "final";
    switch (c.kind) {
        case Kind::LateWithin: return Ok;
        case Kind::LatePast: return deleteAnswer ? Ok : c.step->missing;  // within the second of five waits
        case Kind::Wrong: return c.step->wrong;
        case Kind::Cut: return usb ? c.step->cut : c.step->missing;  // a serial line only goes quiet
        case Kind::Silent:
        case Kind::Short: break;
    }
    return c.step->missing;
}

std::vector<Case> AllCases(bool usb) {
    std::vector<Case> cases;
    for (const StepOutcome& step : kSteps) {
        if (usb && step.command == 'C') continue;  // no handshake on USB
        const CommandRun* run = nullptr;
        for (const CommandRun& candidate : CommandRuns()) {
            if (candidate.letter == step.command) run = &candidate;
        }
        REQUIRE(run != nullptr);
        for (const Kind kind : kKinds) cases.push_back({run, &step, kind});
    }
    return cases;
}

// Findings of all threads, reported by the test's own thread.
struct Findings {
    std::mutex mutex;
    std::vector<std::string> problems;
    std::atomic<int> casesRun{0};
    std::atomic<int> survived{0};
    void Add(const std::string& problem) {
        std::lock_guard<std::mutex> lock(mutex);
        problems.push_back(problem);
    }
};

// The link of the failed command is closed: the port opens again at once, and the terminal
// serves the next command once it has given the failed one up.
std::string ReopenProblem(RunTarget& target) {
    const ResultCode first = command_runs::ReadClock(target, {}).result;
    if (first == NoDevice || first == PortInUse) return "the port did not open again: " + std::to_string(first);
    ResultCode again = first;
    for (int attempt = 0; again != Ok && attempt < 10; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        again = command_runs::ReadClock(target, {}).result;
    }
    return again == Ok ? std::string() : "the terminal was not served again: " + std::to_string(again);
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
        target.terminal.Faults().Clear();
        target.terminal.Faults().Add(*fault);
        const RunResult r = c.run->run(target, c.step->step);
        target.terminal.Faults().Clear();
        ++findings.casesRun;
        bool good = true;
        if (const ResultCode expected = Expected(c, usb); r.result != expected) {
            findings.Add(what + ": " + std::to_string(r.result) + " instead of " + std::to_string(expected));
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
void RunOnTerminals(termsim::Simulator& simulator, bool usb, const std::string& pcRoot, Findings& findings) {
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
    for (auto& thread : threads) thread.join();
}

}  // namespace

TEST_CASE("every fault at every answer step, serial and USB: documented codes, files, closed links, no leak") {
    constexpr int kTerminalsPerLink = 12;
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
    for (const std::string& problem : findings.problems) FAIL_CHECK(problem);
    MESSAGE("cases run: " << findings.casesRun.load() << ", faults survived: " << findings.survived.load()
                          << ", descriptors before: " << descriptorsBefore << ", after: " << descriptorsAfter);
    CHECK(findings.casesRun == static_cast<int>(AllCases(false).size() + AllCases(true).size()));
    CHECK(descriptorsAfter == descriptorsBefore);
}
