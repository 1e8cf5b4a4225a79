/*
 * Names the answer steps and fixes which of them each command letter has. One shared table feeds
 * both the lookup, which accepts a name only for a command that lists that step, and the help
 * text, so the two cannot disagree. Both spell steps through NameOf, so a new step needs a case
 * there as well as its place in the table.
 */
#include "answer_steps.h"

namespace termlink::termsim {

const char* NameOf(AnswerStep step) {
    switch (step) {
    case AnswerStep::Echo: return "echo";
    case AnswerStep::Reply: return "reply";
    case AnswerStep::Head: return "head";
    case AnswerStep::Ack: return "ack";
    case AnswerStep::Data: return "data";
    case AnswerStep::AckHeader: return "ack-header";
    case AnswerStep::AckBlock: return "ack-block";
    case AnswerStep::AckFinal: return "ack-final";
    case AnswerStep::Size: return "size";
    case AnswerStep::Block: return "block";
    case AnswerStep::Final: return "final";
    case AnswerStep::Count: return "count";
    case AnswerStep::Entry: return "entry";
    case AnswerStep::Grant: return "grant";
    case AnswerStep::AckRequest: return "ack-request";
    case AnswerStep::AckRange: return "ack-range";
    case AnswerStep::Record: return "record";
    case AnswerStep::AckRecord: return "ack-record";
    }
    // A value without a case gives "?" rather than a null pointer, so callers can build or compare
    // strings with the result.
    return "?";
}

const std::map<char, std::vector<AnswerStep>>& AnswerStepTable() {
    using S = AnswerStep;
    // Built on the first call and then handed out by reference. The map orders its keys, so the
    // help runs from '0' to 'Q' whatever the order of the rows here.
    static const std::map<char, std::vector<AnswerStep>> table = {
        {'C', {S::Echo}},
        {'B', {}},
        {'E', {S::Reply}},
        {'7', {S::Echo, S::Ack}},
        {'A', {S::Head, S::Data}},
        {'0', {S::Head, S::Data}},
        {'H', {S::Head, S::Ack}},
        {'G', {S::Head, S::Ack}},
        {'1', {S::Head, S::AckHeader, S::AckBlock, S::AckFinal}},
        {'2', {S::Head, S::Size, S::Block, S::Final}},
        {'4', {S::Head, S::Count, S::Entry, S::Final}},
        {'5', {S::Head, S::Count, S::Entry, S::Final}},
        {'F', {S::Head, S::Ack, S::Entry}},
        {'3', {S::Head, S::Final}},
        {'Q', {S::Head, S::Final}},
        {'6', {S::Echo, S::Final}},
        {'D', {S::Echo, S::Final}},
        {'@', {S::Head, S::Grant, S::Block}},
        {'9', {S::Head, S::AckRequest, S::AckBlock}},
        {'I', {S::Head, S::AckRange, S::Record}},
        {'P', {S::Head, S::AckRange, S::AckRecord}},
    };
    return table;
}

std::optional<AnswerStep> FindAnswerStep(char command, const std::string& name) {
    const auto found = AnswerStepTable().find(command);
    if (found == AnswerStepTable().end()) return std::nullopt;
    for (const AnswerStep step : found->second) {
        // Compares the text, within this command's steps only: "size" is found for '2' but gives
        // nullopt for '1'.
        if (name == NameOf(step)) return step;
    }
    return std::nullopt;
}

std::string AnswerStepHelp() {
    std::string help;
    for (const auto& [command, steps] : AnswerStepTable()) {
        // 'B' has a row without steps; skipping it avoids a bare "B:" line.
        if (steps.empty()) continue;
        help += "  ";
        help += command;
        help += ":";
        for (const AnswerStep step : steps)
            help += std::string(" ") + NameOf(step);
        help += "\n";
    }
    return help;
}

}  // namespace termlink::termsim
