// The fault plan: its syntax and how often a fault hits.
#include <doctest.h>

#include "fault_plan.h"

namespace termsim = termlink::termsim;

using termsim::FaultAction;

TEST_CASE("fault plan: clauses that parse") {
    // The fields each clause must parse into. `which` is the occurrence of the step within a
    // command and `times` the number of commands hit. Both are 1 when left out, and 0 stands for
    // the asterisk: every occurrence, or no limit on commands.
    struct Case {
        const char* text;
        char command;
        const char* step;
        int which;
        FaultAction action;
        int times;
    };
    const Case cases[] = {
        {"1:ack-header=wrong", '1', "ack-header", 1, FaultAction::Wrong, 1},
        {"2:block#3=silent", '2', "block", 3, FaultAction::Silent, 1},
        {"2:block#*=short:10*", '2', "block", 0, FaultAction::Short, 0},
        {"6:final=ff", '6', "final", 1, FaultAction::Wrong, 1},
        {"E:reply=late:4000*3", 'E', "reply", 1, FaultAction::Late, 3},
        {"@:grant=cut", '@', "grant", 1, FaultAction::Cut, 1},
        {"C:echo=wrong:0x41", 'C', "echo", 1, FaultAction::Wrong, 1},
    };
    for (const auto& entry : cases) {
        CAPTURE(entry.text);
        std::string error;
        const auto fault = termsim::ParseFault(entry.text, &error);
        REQUIRE_MESSAGE(fault.has_value(), error);
        CHECK(fault->command == entry.command);
        CHECK(fault->step == entry.step);
        CHECK(fault->which == entry.which);
        CHECK(fault->action == entry.action);
        CHECK(fault->times == entry.times);
    }
    std::string error;
    // The "ff" form is a wrong answer with the byte 0xFF. The values that belong to one kind of
    // action are checked here, since the table above compares just the fields common to all.
    CHECK(termsim::ParseFault("6:final=ff", &error)->wrongByte == 0xFF);
    CHECK(termsim::ParseFault("E:reply=late:4000", &error)->lateMs == 4000);
    CHECK(termsim::ParseFault("2:block=short:10", &error)->shortCount == 10u);
}

TEST_CASE("fault plan: clauses that do not parse say why") {
    const char* cases[] = {
        "1:ack-header",         // no action
        "1:nonsense=silent",    // no such step
        "X:head=silent",        // no such command
        "B:head=silent",        // start program answers nothing
        "2:block#0=silent",     // occurrences count from 1
        "2:block=late",         // late needs its milliseconds
        "2:block=wrong:0x100",  // not a byte
        "2:block=explode",     "12:head=silent",
    };
    for (const char* text : cases) {
        CAPTURE(text);
        std::string error;
        // A rejected clause must give both signs: no fault, and a text saying why.
        CHECK_FALSE(termsim::ParseFault(text, &error).has_value());
        CHECK_FALSE(error.empty());
    }
}

// `Take` gets the command, the step, the occurrence within that command and a running number that
// tells one command from the next.
TEST_CASE("fault plan: a fault hits its occurrence in as many commands as it says") {
    std::string error;
    termsim::FaultPlan plan;
    plan.Add(*termsim::ParseFault("2:block#2=silent*2", &error));
    plan.Add(*termsim::ParseFault("4:entry#*=late:5", &error));

    CHECK_FALSE(plan.Take('2', "block", 1, 1).has_value());
    // Block 2 hits in commands 1 and 2, which spends "*2", so command 3 goes through. Block 1
    // misses and uses nothing up.
    CHECK(plan.Take('2', "block", 2, 1).has_value());
    CHECK(plan.Take('2', "block", 2, 2).has_value());
    CHECK_FALSE(plan.Take('2', "block", 2, 3).has_value());  // used up after two commands

    // Every entry of one command, but only that one command.
    CHECK(plan.Take('4', "entry", 1, 4).has_value());
    // The count is spent per command, not per hit: entry 2 still belongs to command 4, where the
    // fault is already active. Command 5 comes too late.
    CHECK(plan.Take('4', "entry", 2, 4).has_value());
    CHECK_FALSE(plan.Take('4', "entry", 1, 5).has_value());
    CHECK_FALSE(plan.Take('5', "entry", 1, 6).has_value());
}
