#include "fault_plan.h"

#include <cstdlib>

#include "answer_steps.h"

namespace termsim {
namespace {

bool ParseNumber(const std::string& text, unsigned long long limit, unsigned long long* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtoull(text.c_str(), &end, 0);
    return *end == 0 && *value <= limit;
}

// A count of 1 or more, or 0 for `every` (the text that means "each one").
std::optional<int> ParseCount(const std::string& text, const char* every) {
    unsigned long long value = 0;
    if (text == every) return 0;
    if (ParseNumber(text, 1000000, &value) && value > 0) return static_cast<int>(value);
    return std::nullopt;
}

}  // namespace

std::optional<Fault> ParseFault(const std::string& text, std::string* error) {
    Fault fault;
    const auto colon = text.find(':');
    const auto equals = text.find('=');
    if (colon != 1 || equals == std::string::npos || equals < colon) {
        *error = "a fault reads COMMAND:STEP=ACTION, e.g. 1:ack-header=wrong (got '" + text + "')";
        return std::nullopt;
    }
    fault.command = text[0];
    std::string step = text.substr(2, equals - 2);
    std::string action = text.substr(equals + 1);

    if (const auto hash = step.find('#'); hash != std::string::npos) {
        const std::string which = step.substr(hash + 1);
        const std::optional<int> occurrence = ParseCount(which, "*");
        if (!occurrence) {
            *error = "'" + which + "' is not a step occurrence (1, 2, ... or *)";
            return std::nullopt;
        }
        fault.which = *occurrence;
        step.resize(hash);
    }
    if (!FindAnswerStep(fault.command, step)) {
        *error = "command '" + std::string(1, fault.command) + "' has no step '" + step + "'; steps:\n" +
                 AnswerStepHelp();
        return std::nullopt;
    }
    fault.step = step;

    if (const auto star = action.find('*'); star != std::string::npos) {
        const std::string times = action.substr(star + 1);
        const std::optional<int> commands = ParseCount(times, "");
        if (!commands) {
            *error = "'" + times + "' is not a number of commands";
            return std::nullopt;
        }
        fault.times = *commands;
        action.resize(star);
    }
    const auto actionColon = action.find(':');
    const std::string name = action.substr(0, actionColon);
    const std::string value = actionColon == std::string::npos ? std::string() : action.substr(actionColon + 1);
    unsigned long long number = 0;
    if (name == "silent" && value.empty()) {
        fault.action = FaultAction::Silent;
    } else if (name == "late" && ParseNumber(value, 3600000, &number)) {
        fault.action = FaultAction::Late;
        fault.lateMs = static_cast<std::uint32_t>(number);
    } else if (name == "wrong" && (value.empty() || ParseNumber(value, 255, &number))) {
        fault.action = FaultAction::Wrong;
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
        *error = "unknown action '" + action + "' (silent, late:MS, wrong[:0xNN], ff, short[:N], cut)";
        return std::nullopt;
    }
    return fault;
}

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

std::optional<Fault> FaultPlan::Take(char command, const std::string& step, int occurrence,
                                     std::uint64_t commandSerial) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& entry : entries_) {
        const Fault& fault = entry.fault;
        if (fault.command != command || fault.step != step) continue;
        if (fault.which != 0 && fault.which != occurrence) continue;
        const bool sameCommand = entry.lastCommand == commandSerial && entry.used > 0;
        if (!sameCommand) {
            if (fault.times != 0 && entry.used >= fault.times) continue;
            ++entry.used;
            entry.lastCommand = commandSerial;
        }
        return fault;
    }
    return std::nullopt;
}

}  // namespace termsim
