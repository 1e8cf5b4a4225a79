/*
 * Builds scripts as flat lists of steps and plays them on a worker thread against a serial or USB
 * channel, gathering what the PC sends into a report. Serial or Usb makes the channel, Run starts
 * the worker, RunScript passes the steps in order to RunStep until one fails, and Finish joins the
 * worker and hands the report over. While a script runs, the worker alone reads, writes and cuts
 * the channel. The test thread therefore asks for a cut or a stop through atomic flags, and reads
 * or cuts the channel itself only after joining.
 */
#include "scripted_peer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "peer_channel.h"
#include "peer_system.h"
#include "usb_root.h"

namespace termlink::testing {

// ---- Steps ----------------------------------------------------------------------------------

Step Step::As(std::string name) const {
    // Works on a copy, so the step it is called on keeps its own label.
    Step named = *this;
    named.label = std::move(name);
    return named;
}

Step Expect(Bytes bytes, int waitMs) {
    Step step;
    step.kind = Step::Kind::Expect;
    step.bytes = std::move(bytes);
    step.ms = waitMs;
    return step;
}

Step ExpectAny(std::size_t count, int waitMs) {
    Step step;
    step.kind = Step::Kind::ExpectAny;
    step.count = count;
    step.ms = waitMs;
    return step;
}

Step Send(Bytes bytes) {
    Step step;
    step.kind = Step::Kind::Send;
    step.bytes = std::move(bytes);
    return step;
}

Step Silence(int ms) {
    Step step;
    step.kind = Step::Kind::Silence;
    step.ms = ms;
    return step;
}

Step Delay(int ms) {
    Step step;
    step.kind = Step::Kind::Delay;
    step.ms = ms;
    return step;
}

Step Close() {
    Step step;
    step.kind = Step::Kind::Close;
    return step;
}

Script::Script(std::initializer_list<Script> parts) {
    // Groups are flattened: {Handshake(), Expect({'7'})} becomes three steps, and reports number
    // them 1 to 3 with no trace of the grouping.
    for (const auto& part : parts)
        steps_.insert(steps_.end(), part.steps_.begin(), part.steps_.end());
}

Script Handshake() {
    return Script{Expect({'C'}).As("handshake"), Send({'C'}).As("handshake echo")};
}

namespace {

std::string Describe(const Step& step) {
    std::string text;
    switch (step.kind) {
    case Step::Kind::Expect: text = "Expect " + Hex(step.bytes, 16); break;
    case Step::Kind::ExpectAny: text = "ExpectAny " + std::to_string(step.count); break;
    case Step::Kind::Send: text = "Send " + Hex(step.bytes, 16); break;
    case Step::Kind::Silence: text = "Silence " + std::to_string(step.ms) + " ms"; break;
    case Step::Kind::Delay: text = "Delay " + std::to_string(step.ms) + " ms"; break;
    case Step::Kind::Close: text = "Close"; break;
    }
    // The label goes in front of the description, so Expect({'C'}).As("handshake") reads
    // "handshake: Expect 43".
    return step.label.empty() ? text : step.label + ": " + text;
}

using Clock = std::chrono::steady_clock;
constexpr int kSliceMs = 50;  // how often a waiting step looks at the stop and cut requests

}  // namespace

// ---- The peer -------------------------------------------------------------------------------

struct ScriptedPeer::State {
    std::unique_ptr<PeerChannel> channel;
    std::string setupError;
    std::unique_ptr<ScopedEnvironment> portVariable;  // TERMLINK_COM<n>
    std::unique_ptr<UsbRoot> usbRoot;                 // made by this peer when none was named

    std::thread worker;
    // Set only by the destructor, to end a script early.
    std::atomic<bool> stopRequested{false};
    // Taken with exchange(false), so each request is carried out once, by whichever thread looks
    // first.
    std::atomic<bool> cutRequested{false};
    std::atomic<bool> running{false};
    // Has no lock: the worker fills it, and the test thread touches it only before the worker
    // starts or after the join.
    PeerReport report;
    Clock::time_point start;

    // The stop request comes before the join, so a waiting Expect gives up at its next look
    // instead of using up its whole wait. The join comes before the channel goes, because the
    // worker still uses it.
    ~State() {
        stopRequested = true;
        JoinWorker();
        channel.reset();  // closes the pty, removes the device folder
        usbRoot.reset();  // after the device folder: it goes when empty
    }

    // Joins a finished or stopping script and carries out a cut asked for meanwhile.
    void JoinWorker() {
        if (worker.joinable()) worker.join();
        // Catches a cut requested after the script's last look; with the worker joined, nothing
        // else is using the channel.
        if (cutRequested.exchange(false) && channel) channel->Cut();
    }

    std::uint64_t ElapsedMs() const {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    }

    // Returns true only for a stop. A cut is carried out here but lets the step go on, so that its
    // next read meets the closed channel and reports the cut.
    bool Interrupted() {
        if (cutRequested.exchange(false) && channel) channel->Cut();
        return stopRequested;
    }

    // Reads until n bytes came, the wait ran out or the link was cut.
    Bytes ReadUpTo(std::size_t n, int waitMs, bool* cut) {
        // Bytes that came before a time-out, stop or cut are still returned, and the caller judges
        // them by their number. With n at 0 it returns at once, without reading.
        Bytes got;
        const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
        std::uint8_t buffer[4096];
        while (got.size() < n && !Interrupted()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0) break;
            // Asks only for what is missing, so bytes meant for the next step stay in the channel.
            // With n at 3 and one byte here, it asks for 2.
            const std::size_t want = std::min(n - got.size(), sizeof buffer);
            // Waits at most one slice at a time: with 120 ms left it waits up to 50 ms, then looks
            // at the flags again.
            const int count =
                channel->Read(buffer, want, static_cast<int>(std::min<long long>(left, kSliceMs)));
            if (count < 0) {
                *cut = true;
                break;
            }
            got.insert(got.end(), buffer, buffer + count);
        }
        return got;
    }

    // Runs one step; returns the failure text, empty when the step passed.
    std::string RunStep(const Step& step, StepRecord& record) {
        bool cut = false;
        switch (step.kind) {
        case Step::Kind::Expect: {
            record.received = ReadUpTo(step.bytes.size(), step.ms, &cut);
            // Added before the comparison, so the report also holds the bytes of a step that
            // fails.
            report.received.insert(report.received.end(), record.received.begin(),
                                   record.received.end());
            if (record.received == step.bytes) return std::string();
            // ReadUpTo returns at most the expected number of bytes, so a result that is not
            // shorter has the right length and differs in content. A short one came from a cut or
            // from the wait running out.
            std::string why =
                record.received.size() < step.bytes.size()
                    ? (cut ? "the link was cut; "
                           : "the PC sent only " + std::to_string(record.received.size()) + " of " +
                                 std::to_string(step.bytes.size()) + " bytes within " +
                                 std::to_string(step.ms) + " ms; ")
                    : std::string("wrong bytes; ");
            return why + "\n  " + HexDiff(step.bytes, record.received);
        }
        case Step::Kind::ExpectAny: {
            record.received = ReadUpTo(step.count, step.ms, &cut);
            report.received.insert(report.received.end(), record.received.begin(),
                                   record.received.end());
            if (record.received.size() == step.count) return std::string();
            return "the PC sent " + std::to_string(record.received.size()) + " of " +
                   std::to_string(step.count) + " bytes: " + Hex(record.received);
        }
        case Step::Kind::Send:
            if (!channel->Write(step.bytes.data(), step.bytes.size())) {
                // An undelivered message does not fail the step; it is noted in the record and the
                // script goes on.
                record.description += " (not delivered: the PC's side is closed)";
            }
            return std::string();
        case Step::Kind::Silence: {
            // One byte is enough to fail, so the wait ends at the first one instead of lasting the
            // full time.
            record.received = ReadUpTo(1, step.ms, &cut);
            report.received.insert(report.received.end(), record.received.begin(),
                                   record.received.end());
            if (record.received.empty()) return std::string();
            return "the PC sent " + Hex(record.received) + " during " + std::to_string(step.ms) +
                   " ms of expected silence";
        }
        case Step::Kind::Delay: {
            const auto until = Clock::now() + std::chrono::milliseconds(step.ms);
            // Sleeps in slices and reads nothing, so a stop or cut is seen within about 50 ms and
            // the PC's bytes wait in the channel.
            while (Clock::now() < until && !Interrupted()) {
                std::this_thread::sleep_for(std::min<Clock::duration>(
                    until - Clock::now(), std::chrono::milliseconds(kSliceMs)));
            }
            return std::string();
        }
        // Cuts directly, without the flag, because this already runs on the worker.
        case Step::Kind::Close: channel->Cut(); return std::string();
        }
        return std::string();
    }

    void RunScript(const std::vector<Step>& steps) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            // Also carries out a pending cut between steps, which matters for Send, since it does
            // not look at the flags itself.
            if (Interrupted()) {
                report.mismatch = "stopped before step " + std::to_string(i + 1);
                return;
            }
            StepRecord record;
            record.description = Describe(steps[i]);
            record.startMs = ElapsedMs();
            const std::string failure = RunStep(steps[i], record);
            record.endMs = ElapsedMs();
            // Recorded before the failure is looked at, so the failing step is the last one in the
            // report.
            report.steps.push_back(record);
            if (!failure.empty()) {
                report.mismatch =
                    "step " + std::to_string(i + 1) + " (" + record.description + "): " + failure;
                return;
            }
        }
        // Reached only when no step failed or was stopped; an empty script passes too.
        report.ok = true;
    }
};

// The constructor, moves and destructor are defined here because unique_ptr needs the complete
// State to delete it. Assigning over a peer destroys its old State, which stops and joins that
// peer's script.
ScriptedPeer::ScriptedPeer(std::unique_ptr<State> state) : state_(std::move(state)) {}
ScriptedPeer::ScriptedPeer(ScriptedPeer&&) noexcept = default;
ScriptedPeer& ScriptedPeer::operator=(ScriptedPeer&&) noexcept = default;
ScriptedPeer::~ScriptedPeer() = default;

ScriptedPeer ScriptedPeer::Serial(int port) {
    auto state = std::make_unique<State>();
    // On failure the channel stays null and setupError holds the reason; Ready() and Run() go by
    // the null channel.
    state->channel = OpenSerialChannel(port, &state->setupError);
#ifndef _WIN32
    if (state->channel) {
        state->portVariable = std::make_unique<ScopedEnvironment>(
            "TERMLINK_COM" + std::to_string(port), state->channel->DevicePath());
    }
#endif
    return ScriptedPeer(std::move(state));
}

ScriptedPeer ScriptedPeer::Usb(const std::string& name) {
    auto state = std::make_unique<State>();
    std::optional<std::string> root = GetEnvironment("TERMLINK_USB_DIR");
    // A folder named by the caller is used as it stands and not owned; usbRoot is made only when
    // the variable is unset or empty.
    if (!root || root->empty()) {
        state->usbRoot = std::make_unique<UsbRoot>();
        if (!state->usbRoot->Ready()) {
            state->setupError = "cannot make a temporary folder for USB terminals";
            return ScriptedPeer(std::move(state));
        }
        root = state->usbRoot->Path();
    }
    state->channel = OpenUsbChannel(*root + "/" + name, &state->setupError);
    return ScriptedPeer(std::move(state));
}

bool ScriptedPeer::Ready() const { return state_->channel != nullptr; }
const std::string& ScriptedPeer::SetupError() const { return state_->setupError; }

std::string ScriptedPeer::DevicePath() const {
    return state_->channel ? state_->channel->DevicePath() : std::string();
}

void ScriptedPeer::Run(const Script& script) {
    State& state = *state_;
    // Waits for an earlier script to end before the report is replaced; a result not fetched with
    // Finish() by then is lost.
    state.JoinWorker();
    state.report = PeerReport();
    state.start = Clock::now();
    if (!state.channel) {
        state.report.mismatch = "peer not ready: " + state.setupError;
        return;
    }
    // Set before the thread starts, so a Cut() right after Run() leaves the channel to the worker.
    state.running = true;
    // The steps are copied because the script is often a temporary. The reference to State stays
    // good when the peer is moved, as State itself stays in place on the heap.
    state.worker = std::thread([&state, steps = script.Steps()] {
        state.RunScript(steps);
        state.running = false;
    });
}

PeerReport ScriptedPeer::Finish() {
    State& state = *state_;
    state.JoinWorker();
    if (state.channel) {
        std::uint8_t buffer[4096];
        for (;;) {
            // Drains what came after the last step, until 20 ms pass with nothing or the link is
            // cut.
            const int count = state.channel->Read(buffer, sizeof buffer, 20);
            if (count <= 0) break;
            state.report.unread.insert(state.report.unread.end(), buffer, buffer + count);
        }
    }
    // Leaves an empty report behind, so a second Finish() without a new Run() returns ok as false.
    return std::exchange(state.report, PeerReport());
}

void ScriptedPeer::Cut() {
    State& state = *state_;
    // Set before running is read: if the script ends in between, the request stays set for the
    // next JoinWorker().
    state.cutRequested = true;
    // A running script cuts at its next look; otherwise cut here.
    if (!state.running) state.JoinWorker();
}

}  // namespace termlink::testing
