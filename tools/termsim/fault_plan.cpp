/*
 * Turns fault clauses into Fault records and back into text, and picks the fault that applies at a
 * given step. ParseFault cuts a clause at its colon and equals sign, strips the count suffixes,
 * checks the step against the answer step table and then matches the action, so a Fault comes back
 * only when each part is accepted. FaultPlan keeps the added faults in order under its mutex; Take
 * hands out the first that matches and charges it once per command.
 */
#include "fault_plan.h"

#include <cstdlib>

#include "answer_steps.h"

namespace termlink::termsim {
namespace {

// Base 0 lets strtoull take decimal, 0x hex and leading-zero octal, so "0xff" gives 255 and "010"
// gives 8.
bool ParseNumber(const std::string& text, unsigned long long limit, unsigned long long* value) {
    // strtoull stops at once on an empty text, and the end check below would then accept it as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtoull(text.c_str(), &end, 0);
    // The end check refuses trailing characters, as in "12x". A number too large for the type
    // comes back as its maximum, which is above the limits used here.
    return *end == 0 && *value <= limit;
}

// Takes a count suffix off text: what follows `mark`, a number of 1 or more, or `every` (the
// text that means "each one") for 0. No mark: text and *count stay. false, with the suffix in
// *rejected, when it is no count.
bool TakeCountSuffix(std::string& text, char mark, const char* every, int* count,
                     std::string* rejected) {
    const auto at = text.find(mark);
    if (at == std::string::npos) return true;
    const std::string suffix = text.substr(at + 1);
    unsigned long long value = 0;
    if (suffix == every) {
        *count = 0;
    } else if (ParseNumber(suffix, 1000000, &value) && value > 0) {
        *count = static_cast<int>(value);
    } else {
        *rejected = suffix;
        return false;
    }
    text.resize(at);
    return true;
}

}  // namespace

std::optional<Fault> ParseFault(const std::string& text, std::string* error) {
    Fault fault;
    const auto colon = text.find(':');
    const auto equals = text.find('=');
    // The colon must be the second character, so a command is exactly one letter. The order check
    // keeps equals - 2 below from wrapping around.
    if (colon != 1 || equals == std::string::npos || equals < colon) {
        *error = "a fault reads COMMAND:STEP=ACTION, e.g. 1:ack-header=wrong (got '" + text + "')";
        return std::nullopt;
    }
    fault.command = text[0];
    std::string step = text.substr(2, equals - 2);
    std::string action = text.substr(equals + 1);

    std::string rejected;
    // The suffix comes off before the lookup, which needs the bare step: "block#2" becomes "block"
    // with which = 2.
    if (!TakeCountSuffix(step, '#', "*", &fault.which, &rejected)) {
        *error = "'" + rejected + "' is not a step occurrence (1, 2, ... or *)";
        return std::nullopt;
    }
    if (!FindAnswerStep(fault.command, step)) {
        *error = "command '" + std::string(1, fault.command) + "' has no step '" + step +
                 "'; steps:\n" + AnswerStepHelp();
        return std::nullopt;
    }
    fault.step = step;

    // Taken off before the value is split from the name, so "late:4000*3" leaves "late:4000" and
    // times = 3. Here an empty suffix means every command: "silent*" gives times = 0.
    if (!TakeCountSuffix(action, '*', "", &fault.times, &rejected)) {
        *error = "'" + rejected + "' is not a number of commands";
        return std::nullopt;
    }
    const auto actionColon = action.find(':');
    const std::string name = action.substr(0, actionColon);
    const std::string value =
        actionColon == std::string::npos ? std::string() : action.substr(actionColon + 1);
    unsigned long long number = 0;
    if (name == "silent" && value.empty()) {
        fault.action = FaultAction::Silent;
    } else if (name == "late" && ParseNumber(value, 3600000, &number)) {
        fault.action = FaultAction::Late;
        fault.lateMs = static_cast<std::uint32_t>(number);
    } else if (name == "wrong" && (value.empty() || ParseNumber(value, 255, &number))) {
        fault.action = FaultAction::Wrong;
        // Without a value wrongByte stays unset, which keeps a plain "wrong" apart from "wrong:0".
        if (!value.empty()) fault.wrongByte = static_cast<std::uint8_t>(number);
    } else if (name == "ff" && value.empty()) {
        fault.action = FaultAction::Wrong;
        fault.wrongByte = 0xFF;
    } else if (name == "short" && (value.empty() || ParseNumber(value, 1u << 20, &number))) {
        fault.action = FaultAction::Short;
        if (!value.empty()) fault.shortCount = static_cast<std::size_t>(number);
    } else if (name == "cut" && value.empty()) {
        fault.action = FaultAction::Cut;
    } else {
        *error =
            "unknown action '" + action + "' (silent, late:MS, wrong[:0xNN], ff, short[:N], cut)";
        return std::nullopt;
    }
    return fault;
}

// Writes the syntax ParseFault reads, leaving out counts of 1. The wrong byte is printed in
// decimal, so "ff" comes out as "wrong:255".
std::string DescribeFault(const Fault& fault) {
    std::string text = std::string(1, fault.command) + ":" + fault.step;
    if (fault.which != 1) text += fault.which == 0 ? "#*" : "#" + std::to_string(fault.which);
    switch (fault.action) {
    case FaultAction::Silent: text += "=silent"; break;
    case FaultAction::Late: text += "=late:" + std::to_string(fault.lateMs); break;
    case FaultAction::Wrong:
        text += "=wrong";
        if (fault.wrongByte) text += ":" + std::to_string(*fault.wrongByte);
        break;
    case FaultAction::Short:
        text += "=short";
        if (fault.shortCount) text += ":" + std::to_string(*fault.shortCount);
        break;
    case FaultAction::Cut: text += "=cut"; break;
    }
    if (fault.times != 1) text += fault.times == 0 ? "*" : "*" + std::to_string(fault.times);
    return text;
}

void FaultPlan::Add(const Fault& fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(Entry{fault});
}

void FaultPlan::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

// Entries are tried in the order they were added. With which = 0 and times = 1, each matching step
// of command 7 gets the fault while used stays at 1; in command 8 the entry is spent.
std::optional<Fault> FaultPlan::Take(char command, const char* step, int occurrence,
                                     std::uint64_t commandSerial) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& entry : entries_) {
        const Fault& fault = entry.fault;
        if (fault.command != command || fault.step != step) continue;
        if (fault.which != 0 && fault.which != occurrence) continue;
        // lastCommand starts at 0, so without the used check a first command with serial 0 would
        // look already charged.
        const bool sameCommand = entry.lastCommand == commandSerial && entry.used > 0;
        if (!sameCommand) {
            // A spent entry is passed over rather than ending the search, so a later entry for the
            // same step can apply.
            if (fault.times != 0 && entry.used >= fault.times) continue;
            ++entry.used;
            entry.lastCommand = commandSerial;
        }
        return fault;
    }
    return std::nullopt;
}

}  // namespace termlink::termsim
