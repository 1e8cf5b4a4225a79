// The scripted peer: plays the terminal's side of an exchange from a list of steps, on the far
// end of a serial port (pty; under wine the far end of a COM port pair) or a USB device folder.
//
//   ScriptedPeer peer = ScriptedPeer::Serial(2);        // TERMLINK_COM2 now names its pty
//   peer.Run({Handshake(), Expect({'7'}), Send({'7'}), Expect(clock), Send({0xFE})});
//   ResultCode result = tlSetDateTime(2, clock.data());
//   PeerReport report = peer.Finish();                  // waits for the script to end
//   CHECK(report.ok);                                   // report.mismatch says what differed
//
// The steps run on a thread of their own; Finish() joins it and returns everything the PC sent.
// Distinct peers: safe. One peer: use it from one test thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "peer_bytes.h"

namespace termlink::testing {

class PeerChannel;

// How long an Expect waits for the PC's bytes unless told otherwise: long enough for any
// command's own time-outs to run out first.
constexpr int kDefaultExpectMs = 10000;

struct Step {
    enum class Kind { Expect, ExpectAny, Send, Silence, Delay, Close };
    Kind kind = Kind::Delay;
    Bytes bytes;            // Expect: the exact bytes; Send: the bytes (one message on USB)
    std::size_t count = 0;  // ExpectAny: how many bytes
    int ms = 0;             // Expect/ExpectAny: longest wait; Silence/Delay: duration
    std::string label;      // shown in the report, e.g. "header"

    // Names the step in mismatch reports: Expect(header).As("download header").
    Step As(std::string name) const;
};

// The PC must send exactly these bytes within waitMs.
Step Expect(Bytes bytes, int waitMs = kDefaultExpectMs);
// The PC must send count bytes (any values) within waitMs; they are recorded.
Step ExpectAny(std::size_t count, int waitMs = kDefaultExpectMs);
// The terminal sends these bytes.
Step Send(Bytes bytes);
// The PC must send nothing for ms milliseconds.
Step Silence(int ms);
// The terminal waits ms milliseconds; whatever the PC sends meanwhile is kept for the next step.
Step Delay(int ms);
// The terminal disappears: pty master / pipe sockets closed. Later steps see a cut link.
Step Close();

// A script: steps and groups of steps (such as Handshake()) in order.
class Script {
public:
    Script() = default;
    Script(Step step) { steps_.push_back(std::move(step)); }       // NOLINT: implicit
    Script(std::vector<Step> steps) : steps_(std::move(steps)) {}  // NOLINT: implicit
    Script(std::initializer_list<Script> parts);
    const std::vector<Step>& Steps() const { return steps_; }

private:
    std::vector<Step> steps_;
};

// The serial handshake from the terminal's side: 'C' in, 'C' out.
Script Handshake();

struct StepRecord {
    std::string description;    // "Expect 37", "Send fe", ...
    Bytes received;             // what the PC sent during this step
    std::uint64_t startMs = 0;  // since Run()
    std::uint64_t endMs = 0;
};

struct PeerReport {
    bool ok = false;
    std::string mismatch;           // empty when ok; else the first failing step and a hex diff
    Bytes received;                 // every byte the PC sent during the script, in order
    Bytes unread;                   // bytes the PC sent after the last step (read by Finish)
    std::vector<StepRecord> steps;  // one per step that ran
};

class ScriptedPeer {
public:
    // Far end of serial port `port`. POSIX: a pty, and TERMLINK_COM<port> set to its slave for
    // this process (restored when the peer goes). Windows: COM<port + 10>.
    static ScriptedPeer Serial(int port);
    // A USB terminal: device folder `name` under $TERMLINK_USB_DIR. When the variable is unset
    // a temporary folder is made and named in it (both undone when the peer goes). POSIX only.
    static ScriptedPeer Usb(const std::string& name);

    ScriptedPeer(ScriptedPeer&&) noexcept;
    ScriptedPeer& operator=(ScriptedPeer&&) noexcept;
    ~ScriptedPeer();

    // false when the link stand-in could not be made; SetupError() says why.
    bool Ready() const;
    const std::string& SetupError() const;

    // The pty slave path, the COM port name or the device folder: where the PC finds it.
    std::string DevicePath() const;

    // Starts the script on the peer's thread. A peer can run several scripts, one at a time.
    void Run(const Script& script);
    // Waits for the script to end and reports.
    PeerReport Finish();

    // The terminal disappears at once (also when no script runs).
    void Cut();

private:
    struct State;
    explicit ScriptedPeer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace termlink::testing
