// The faults the tests play at the simulator's answer steps, and what each command documents for
// them: the clause that sets a fault up, and the result code the command ends with.
#pragma once

#include <string>

#include "command_runs.h"

namespace termlink::testing {

enum class Kind { Silent, LateWithin, LatePast, Wrong, Short, Cut };
inline constexpr Kind kKinds[] = {Kind::Silent, Kind::LateWithin, Kind::LatePast,
                                  Kind::Wrong,  Kind::Short,      Kind::Cut};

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

inline const StepOutcome kSteps[] = {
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
    {'@', "block", kTime, kTime,
     kTime},  // a block that brings nothing is -102; the second never comes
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

inline std::string Clause(const Case& c) {
    const std::uint32_t wait = c.run->waitMs;
    std::string action;
    switch (c.kind) {
    case Kind::Silent: action = "silent"; break;
    case Kind::LateWithin:
        action = "late:" + std::to_string(c.step->command == 'C' ? 2 : wait / 4);
        break;
    case Kind::LatePast:
        action = "late:" + std::to_string(c.step->command == 'C' ? 300 : wait + 1000);
        break;
    case Kind::Wrong: action = "wrong"; break;
    case Kind::Short: action = "short"; break;
    case Kind::Cut: action = "cut"; break;
    }
    return std::string(1, c.step->command) + ":" + c.step->step + "=" + action;
}

inline ResultCode Expected(const Case& c, bool usb) {
    const bool deleteAnswer =
        (c.step->command == '3' || c.step->command == 'Q') && std::string(c.step->step) == "final";
    switch (c.kind) {
    case Kind::LateWithin: return Ok;
    case Kind::LatePast:
        return deleteAnswer ? Ok : c.step->missing;  // within the second of five waits
    case Kind::Wrong: return c.step->wrong;
    case Kind::Cut: return usb ? c.step->cut : c.step->missing;  // a serial line only goes quiet
    case Kind::Silent:
    case Kind::Short: break;
    }
    return c.step->missing;
}

}  // namespace termlink::testing
