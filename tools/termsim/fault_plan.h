// Faults on demand: the terminal misbehaves at a named step of a named command.
//
//   COMMAND:STEP[#WHICH]=ACTION[:VALUE][*TIMES]
//
//   COMMAND  the command letter (1 2 3 4 5 6 7 9 @ A B D E F G H I P Q 0), or C for the
//            serial handshake
//   STEP     a step of that command at which the terminal answers (see answer_steps.h)
//   WHICH    the n-th time the step comes within one command (1-based, default 1), or *
//   ACTION   silent       say nothing and give the command up
//            late:MS      answer MS milliseconds late (given up if the PC speaks meanwhile)
//            wrong[:0xNN] first byte of the answer wrong (all bits flipped, or NN), then give up
//            ff           first byte of the answer 0xFF (same as wrong:0xff)
//            short[:N]    send only the first N bytes (default: all but the last), then give up
//            cut          USB: close both pipes; serial: the line goes dead until the next
//                         handshake
//   TIMES    how many commands the fault hits (default 1), or * for every one
//
// Examples: 1:ack-header=wrong   2:block#2=silent   6:final=ff   E:reply=late:4000*3
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace termlink::termsim {

enum class FaultAction { Silent, Late, Wrong, Short, Cut };

struct Fault {
    char command = 0;
    std::string step;  // a step of the command in the answer step table
    int which = 1;     // 0: every time the step comes
    FaultAction action = FaultAction::Silent;
    std::uint32_t lateMs = 0;
    std::optional<std::uint8_t> wrongByte;  // Wrong: the byte to send instead of the first
    std::optional<std::size_t> shortCount;  // Short: how many bytes go out
    int times = 1;                          // 0: every command
};

// Parses one clause; on failure returns nullopt and sets *error.
std::optional<Fault> ParseFault(const std::string& text, std::string* error);
std::string DescribeFault(const Fault& fault);

// The faults of one terminal. Thread-safe: tests may change the plan while it serves.
class FaultPlan {
public:
    void Add(const Fault& fault);
    void Clear();
    // The fault for this step now, used up as its TIMES say. occurrence is 1-based within the
    // command; commandSerial tells commands apart (a fault counts once per command).
    std::optional<Fault> Take(char command, const char* step, int occurrence,
                              std::uint64_t commandSerial);

private:
    struct Entry {
        Fault fault;
        int used = 0;
        std::uint64_t lastCommand = 0;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace termlink::termsim
