// What one session of termsim_session.h leaves on the simulated terminal, checked on the
// terminal's model (the native side: the simulator runs in this process).
#pragma once

#include <doctest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "terminal_model.h"
#include "termsim_session.h"

namespace termlink::testing {

// addressed: the terminal that took the session's commands; records: the one that took the
// data records (the same terminal, but for the USB Mul forms: those exports have no selector).
inline void CheckTerminalAfterSession(termsim::TerminalModel& addressed,
                                      termsim::TerminalModel& records) {
    using Plan = SessionPlan;
    // The start program byte is taken after the call has returned.
    for (int i = 0; i < 200 && addressed.ProgramStarts() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    CHECK(addressed.Now() == termsim::DateTime{25, 2, 28, 23, 59, 30});
    CHECK(addressed.ProgramStarts() == 1);
    CHECK(addressed.Item(termsim::ItemSet::Machine, 1) == Raw("abcdefgh"));
    CHECK(addressed.Item(termsim::ItemSet::System, 2) == Raw("TERMOS 9.9"));
    CHECK(addressed.ReadMemory(Plan::kMemoryArea, Plan::kMemoryLandsAt, Plan::kMemoryLength) ==
          Plan::Memory());
    Bytes stored;
    for (std::uint16_t number = Plan::kFirstRecord; number <= Plan::kLastRecord; ++number) {
        const Bytes record = records.ReadRecord(number, Plan::kRecordSize);
        stored.insert(stored.end(), record.begin(), record.end());
    }
    CHECK(stored == Plan::Records());
}

}  // namespace termlink::testing
