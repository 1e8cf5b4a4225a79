// One terminal's side of its link while it serves commands: reads the PC's bytes, sends the
// answers of each step with the answer delay and the faults of the plan applied, and logs
// every step. A command handler asks it for each step of its exchange table; a false or empty
// result means "give the command up" (the PC has stopped, or a fault ended it).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "answer_steps.h"
#include "choices.h"
#include "exchange_log.h"
#include "fault_plan.h"
#include "file_store.h"
#include "peer_channel.h"

namespace termlink::termsim {

class TerminalLink {
public:
    TerminalLink(termlink::testing::PeerChannel& channel, bool serial, FaultPlan& faults,
                 ExchangeLog& log, const std::atomic<bool>& stop, std::string terminalName);

    bool Serial() const { return serial_; }

    // Idle: the next byte from the PC, waiting at most waitMs. A serial line that a fault cut
    // stays dead (bytes dropped) until the PC's next handshake letter.
    std::optional<std::uint8_t> NextIdleByte(int waitMs);

    void BeginCommand(char letter, const Choices& choices);
    void EndCommand();

    // Exactly n bytes of the PC within the idle time-out.
    std::optional<Bytes> Receive(const char* step, std::size_t n);
    // The same into out (room for n bytes): the blocks of a transfer go straight where they stay.
    bool ReceiveInto(const char* step, std::uint8_t* out, std::size_t n);
    // The PC's go-ahead byte 0xFE. Another byte is kept as the start of the PC's next command.
    bool ReceiveGoAhead(const char* step);
    // The terminal's answer at one of the command's answer steps, where the plan's faults hit.
    bool Reply(AnswerStep step, const Bytes& bytes) {
        return Reply(step, bytes.data(), bytes.size());
    }
    bool Reply(AnswerStep step, const std::uint8_t* data, std::size_t n);

    // Notes a line in the log (for outcomes such as "refused: no such file").
    void Note(const std::string& text);

private:
    bool WaitWatchingPc(std::uint32_t ms);  // false when the PC spoke or the link changed
    bool LinkChanged() const;
    void Log(const char* step, const char* direction, const std::uint8_t* data, std::size_t n,
             const std::string& extra = std::string());
    int ReadSome(std::uint8_t* buffer, std::size_t n, int waitMs);

    termlink::testing::PeerChannel& channel_;
    bool serial_;
    FaultPlan& faults_;
    ExchangeLog& log_;
    const std::atomic<bool>& stop_;
    std::string terminalName_;

    std::deque<std::uint8_t> pending_;  // bytes read ahead that belong to the next command
    char command_ = 0;
    std::uint64_t commandSerial_ = 0;
    std::uint64_t commandGeneration_ = 0;
    std::array<int, kAnswerStepCount> occurrences_{};
    Choices choices_;
    bool lineDead_ = false;
};

}  // namespace termlink::termsim
