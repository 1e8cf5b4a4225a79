// The exchange log: what it keeps, and a sink that reads the log it listens to.
#include <doctest.h>

#include <string>
#include <vector>

#include "exchange_log.h"

namespace termsim = termlink::termsim;

TEST_CASE("exchange log: a sink may read the log while a line is being added") {
    termsim::ExchangeLog log;
    std::vector<std::size_t> seen;
    // The command line's sink only prints; one that looks at the log must not hang the
    // terminal's thread on the log's own lock.
    log.SetSink([&](const std::string&) { seen.push_back(log.Lines().size()); });
    log.Add("COM2 C echo T->PC 43");
    log.Add("COM2 E reply T->PC 18 06 01 08 00 00");
    CHECK(seen == std::vector<std::size_t>{1, 2});
    CHECK(log.Lines() ==
          std::vector<std::string>{"COM2 C echo T->PC 43", "COM2 E reply T->PC 18 06 01 08 00 00"});
}

TEST_CASE("exchange log: lines are wanted while they are kept or printed") {
    termsim::ExchangeLog log;
    CHECK(log.Wanted());  // kept by default: tests read what crossed the link
    log.SetKeeping(false);
    CHECK_FALSE(log.Wanted());  // termsim without --log: the steps build no lines
    std::vector<std::string> printed;
    log.SetSink([&](const std::string& line) { printed.push_back(line); });
    CHECK(log.Wanted());
    log.Add("COM1 C echo T->PC 43");
    CHECK(printed == std::vector<std::string>{"COM1 C echo T->PC 43"});
    CHECK(log.Lines().empty());
}
