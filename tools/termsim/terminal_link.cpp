/*
 * Carries one terminal's side of the exchange: it reads the PC's bytes, sends answers and applies
 * the planned faults to them. BeginCommand must come before a command's receives and replies,
 * since it sets the choices, step counts and link generation they use. A false or empty result
 * means that the command is to be given up. Bytes that belong to the PC's next command are kept in
 * pending_, which is read before the channel. Waits are cut into short slices so that a stop
 * request is noticed soon.
 */
#include "terminal_link.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace termlink::termsim {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSliceMs = 50;  // how often waits look at the stop request

// Negative once the deadline has passed, so callers compare with zero or clamp.
long long MsLeft(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

}  // namespace

TerminalLink::TerminalLink(termlink::testing::PeerChannel& channel, bool serial, FaultPlan& faults,
                           ExchangeLog& log, const std::atomic<bool>& stop,
                           std::string terminalName)
    : channel_(channel),
      serial_(serial),
      faults_(faults),
      log_(log),
      stop_(stop),
      terminalName_(std::move(terminalName)) {}

// Kept bytes are handed out first, without waiting and without touching the channel. The result
// may be fewer than n bytes, 0 on a timeout, or negative when the channel has failed.
int TerminalLink::ReadSome(std::uint8_t* buffer, std::size_t n, int waitMs) {
    if (!pending_.empty()) {
        const std::size_t count = std::min(n, pending_.size());
        std::copy_n(pending_.begin(), count, buffer);
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
        return static_cast<int>(count);
    }
    return channel_.Read(buffer, n, waitMs);
}

// Returns nothing on a timeout, a stop or a failed channel. Serve asks for 100 ms at a time, which
// becomes reads of at most 50 ms each.
std::optional<std::uint8_t> TerminalLink::NextIdleByte(int waitMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    while (!stop_) {
        std::uint8_t byte = 0;
        const int count = ReadSome(
            &byte, 1, static_cast<int>(std::clamp<long long>(MsLeft(deadline), 0, kSliceMs)));
        if (count < 0) {
            // A failed channel returns at once, so without this pause the loop in Serve would
            // spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMs));  // cut for good
            return std::nullopt;
        }
        if (count == 1) {
            // After a simulated cut on a link that could not be dropped, everything is swallowed
            // until the PC sends the handshake byte.
            if (lineDead_ && byte != 'C') continue;
            lineDead_ = false;
            return byte;
        }
        if (MsLeft(deadline) <= 0) return std::nullopt;
    }
    return std::nullopt;
}

// The serial number stays the same for all replies of one command, which lets the fault plan tell
// commands apart. The generation is remembered so that a link reopened by the PC in mid-command
// shows up in LinkChanged.
void TerminalLink::BeginCommand(char letter, const Choices& choices) {
    command_ = letter;
    ++commandSerial_;
    commandGeneration_ = channel_.LinkGeneration();
    occurrences_.fill(0);
    choices_ = choices;
}

void TerminalLink::EndCommand() { command_ = 0; }

bool TerminalLink::LinkChanged() const { return channel_.LinkGeneration() != commandGeneration_; }

void TerminalLink::Note(const std::string& text) {
    if (!log_.Wanted()) return;
    log_.Add(terminalName_ + " " + std::string(1, command_) + " " + text);
}

void TerminalLink::Log(const char* step, const char* direction, const std::uint8_t* data,
                       std::size_t n, const std::string& extra) {
    if (!log_.Wanted()) return;  // the line is built only for a log that someone reads
    std::string line = terminalName_ + " " + std::string(1, command_) + " " + step + " " +
                       direction + " " + HexText(data, n);
    if (!extra.empty()) line += "  [" + extra + "]";
    log_.Add(line);
}

std::optional<Bytes> TerminalLink::Receive(const char* step, std::size_t n) {
    Bytes got(n);
    if (!ReceiveInto(step, got.data(), n)) return std::nullopt;
    return got;
}

bool TerminalLink::ReceiveInto(const char* step, std::uint8_t* out, std::size_t n) {
    // One deadline covers all n bytes; bytes that trickle in do not extend it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(choices_.idleTimeoutMs);
    std::size_t got = 0;
    while (got < n && !stop_) {
        const long long left = MsLeft(deadline);
        if (left <= 0) break;
        const int count =
            ReadSome(out + got, n - got, static_cast<int>(std::min<long long>(left, kSliceMs)));
        if (count < 0) break;
        got += static_cast<std::size_t>(count);
        if (count > 0 && LinkChanged()) {
            // These bytes came on a new link: they start the PC's next command.
            pending_.insert(pending_.end(), out, out + got);
            Log(step, "PC->T", nullptr, 0, "a new link opened: command given up");
            return false;
        }
    }
    if (got < n) {
        if (log_.Wanted()) {
            Log(step, "PC->T", out, got,
                "PC stopped after " + std::to_string(got) + " of " + std::to_string(n) +
                    " bytes: command given up");
        }
        // The bytes that did arrive are not kept for later, and out may be partly filled.
        return false;
    }
    Log(step, "PC->T", out, n);
    return true;
}

bool TerminalLink::ReceiveGoAhead(const char* step) {
    std::uint8_t byte = 0;
    if (!ReceiveInto(step, &byte, 1)) return false;
    if (byte == 0xFE) return true;
    // The byte may be the letter of a new command, so it goes back to the front, where
    // NextIdleByte finds it first.
    pending_.push_front(byte);
    Note(std::string(step) + ": not a go-ahead byte: command given up");
    return false;
}

// True only when the full time has passed with no word from the PC. A stop, a failed channel, a
// new link or any byte gives false.
bool TerminalLink::WaitWatchingPc(std::uint32_t ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    std::uint8_t buffer[4096];
    while (!stop_) {
        const long long left = MsLeft(deadline);
        if (left <= 0) return true;
        // Bytes already kept count as the PC having spoken, so the channel is not read and the 1
        // stands for "something is there".
        const int count = pending_.empty()
                              ? channel_.Read(buffer, sizeof buffer,
                                              static_cast<int>(std::min<long long>(left, kSliceMs)))
                              : 1;
        if (count < 0) return false;
        if (count > 0) {
            if (pending_.empty()) pending_.insert(pending_.end(), buffer, buffer + count);
            return false;  // the PC has moved on: keep what it sent for the next command
        }
        if (LinkChanged()) return false;
    }
    return false;
}

// Sends one answer, altered or held back if the fault plan has an entry for this step. True tells
// the handler to go on; false tells it to give up, even where a damaged answer was sent.
bool TerminalLink::Reply(AnswerStep answer, const std::uint8_t* data, std::size_t n) {
    const char* step = NameOf(answer);
    // Counted from 1 within the command, so a plan entry 2:block#2 meets the second block answer
    // of command 2.
    const int occurrence = ++occurrences_[static_cast<std::size_t>(answer)];
    const std::optional<Fault> fault = faults_.Take(command_, step, occurrence, commandSerial_);
    // A late fault adds to the usual delay: 200 ms with late:500 makes 700 ms.
    std::uint32_t delay = choices_.answerDelayMs;
    if (fault && fault->action == FaultAction::Late) delay += fault->lateMs;
    if (delay > 0 && !WaitWatchingPc(delay)) {
        Log(step, "T->PC", nullptr, 0,
            "the PC spoke or left during the answer delay: command given up");
        return false;
    }
    if (!fault) {
        // Logged before it goes out: the PC may act on the answer before this thread runs again.
        Log(step, "T->PC", data, n);
        // An empty answer is logged but not written, and counts as delivered.
        if (n != 0 && !channel_.Write(data, n)) {
            Note(std::string(step) + ": not delivered, the PC's side is closed: command given up");
            return false;
        }
        return true;
    }
    const std::string faultText = "fault " + DescribeFault(*fault);
    // The fault works on a copy, leaving the caller's data as it was.
    Bytes out(data, data + n);
    bool carryOn = true;
    switch (fault->action) {
    case FaultAction::Late: break;
    case FaultAction::Silent: Log(step, "T->PC", nullptr, 0, faultText); return false;
    // Only the first byte changes. Without a given value its bits are inverted, so 0x06 goes out
    // as 0xF9, which always differs from the right byte.
    case FaultAction::Wrong:
        if (!out.empty())
            out[0] = fault->wrongByte ? *fault->wrongByte : static_cast<std::uint8_t>(~out[0]);
        carryOn = false;
        break;
    case FaultAction::Short:
        // A five-byte answer loses its last byte by default, and short:2 sends two. A count above
        // the answer's length sends it whole, but the command still ends.
        out.resize(std::min(out.size(), fault->shortCount ? *fault->shortCount
                                                          : (out.empty() ? 0 : out.size() - 1)));
        carryOn = false;
        break;
    case FaultAction::Cut:
        // Where the link cannot be dropped, the cut is played by ignoring the PC until its next
        // handshake.
        if (!channel_.DropLink()) lineDead_ = true;
        Log(step, "T->PC", nullptr, 0, faultText);
        return false;
    }
    Log(step, "T->PC", out.data(), out.size(), faultText);
    if (!out.empty() && !channel_.Write(out.data(), out.size())) {
        Note(std::string(step) + ": not delivered, the PC's side is closed: command given up");
        return false;
    }
    // Still true only for a late answer, which is complete and correct; a wrong or short one ends
    // the command here.
    return carryOn;
}

}  // namespace termlink::termsim
