// The steps at which a terminal answers the PC, named after the commands' exchange tables: the
// points where a fault of the plan can hit. The command handlers answer through these values,
// and the fault plan accepts, for each command, only the steps that the table below lists for
// it, so a step's name is spelt in one place.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace termlink::termsim {

enum class AnswerStep {
    Echo,        // the command letter sent back (handshake, set clock, restore, remove from bin)
    Reply,       // the whole answer (read clock)
    Head,        // the command's opening answer (letter and its parameters)
    Ack,         // an acknowledgement (set clock, item writes, file information)
    Data,        // an item's value
    AckHeader,   // file download: the header taken or refused
    AckBlock,    // a block taken
    AckFinal,    // file download: the file stored
    Size,        // file upload: the file's size
    Block,       // a block of a file or of memory
    Final,       // the command's closing answer
    Count,       // file lists: the number of entries
    Entry,       // file lists and information: one entry
    Grant,       // memory upload: the length granted
    AckRequest,  // memory download: the range taken or refused
    AckRange,    // data records: the range taken
    Record,      // data upload: one record
    AckRecord,   // data download: a record taken
};
constexpr std::size_t kAnswerStepCount = static_cast<std::size_t>(AnswerStep::AckRecord) + 1;

// The step's name in fault clauses and in the exchange log ("ack-header").
const char* NameOf(AnswerStep step);

// The answer steps of each command letter (C: the serial handshake), in exchange order.
// Commands that answer nothing (B, start program) have none.
const std::map<char, std::vector<AnswerStep>>& AnswerStepTable();

// The step of that command with that name; nullopt when the command has no such step.
std::optional<AnswerStep> FindAnswerStep(char command, const std::string& name);

// The help text listing every command's steps, one command a line.
std::string AnswerStepHelp();

}  // namespace termlink::termsim
