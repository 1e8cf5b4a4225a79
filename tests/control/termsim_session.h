// One session of every device-control, item, memory and data export against a simulated
// terminal with its default contents (see docs/termsim.md), on one port. Shared by the native
// end-to-end test and the Windows client that runs under wine; the caller then checks what
// the terminal holds.
#pragma once

#include <doctest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "command_test_support.h"

namespace termlink::testing {

// What a session leaves on the terminal.
struct SessionPlan {
    static constexpr std::uint8_t kClock[6] = {25, 2, 28, 23, 59, 30};
    static constexpr std::uint8_t kMemoryArea = 3;
    static constexpr std::uint32_t kMemoryAddress = 0x1234;  // blocks of 1024: lands at 0x1000
    static constexpr std::uint32_t kMemoryLandsAt = 0x1000;
    static constexpr std::uint32_t kMemoryLength = 3000;
    static constexpr std::uint16_t kFirstRecord = 5;
    static constexpr std::uint16_t kLastRecord = 7;
    static constexpr std::uint16_t kRecordSize = 64;
    static Bytes Memory() { return Pattern(kMemoryLength, 21); }
    static Bytes Records() { return Pattern(3 * kRecordSize, 22); }
};

// Every export of the family on `port`; the Mul forms with `selector` when it is not 0.
// Data records always go to the first terminal (those exports have no selector).
inline void RunSession(std::int32_t port, std::int32_t selector, const std::string& folder) {
    using Plan = SessionPlan;
    const bool mul = selector != 0;
    // The callback form follows the thread's device selector.
    ProgressRecorder recorder;
    if (mul) tlSetProgress(TL_PROGRESS_CALLBACK, ProgressRecorder::TargetWithSelector());

    // Clock.
    CHECK((mul ? tlSetDateTimeMul(port, Plan::kClock, selector)
               : tlSetDateTime(port, Plan::kClock)) == Ok);
    std::uint8_t clock[6] = {};
    CHECK((mul ? tlGetDateTimeMul(port, clock, selector) : tlGetDateTime(port, clock)) == Ok);
    CHECK(std::memcmp(clock, Plan::kClock, 6) == 0);

    // Items: the defaults, then a write that the terminal cuts to the item's length.
    char text[256] = {};
    CHECK((mul ? tlGetMachSysInfoMul(port, 4, text, selector) : tlGetMachSysInfo(port, 4, text)) ==
          Ok);
    CHECK(std::string(text) == "TERMSIM V1.00");
    CHECK((mul ? tlGetMachInfoMul(port, 9, text, selector) : tlGetMachInfo(port, 9, text)) == Ok);
    CHECK(std::string(text) == "TERMSIM HANDHELD");
    CHECK((mul ? tlSetMachInfoMul(port, 1, "abcdefghijkl", selector)
               : tlSetMachInfo(port, 1, "abcdefghijkl")) == Ok);
    CHECK((mul ? tlGetMachInfoMul(port, 1, text, selector) : tlGetMachInfo(port, 1, text)) == Ok);
    CHECK(std::string(text) == "abcdefgh");
    CHECK((mul ? tlSetMachSysInfoMul(port, 2, "TERMOS 9.9", selector)
               : tlSetMachSysInfo(port, 2, "TERMOS 9.9")) == Ok);
    CHECK((mul ? tlGetMachSysInfoMul(port, 2, text, selector) : tlGetMachSysInfo(port, 2, text)) ==
          Ok);
    CHECK(std::string(text) == "TERMOS 9.9");
    CHECK((mul ? tlGetMachInfoMul(port, 200, text, selector) : tlGetMachInfo(port, 200, text)) ==
          ProtocolError);

    // Memory: down to a rounded address, back up from where it landed.
    const Bytes memory = Plan::Memory();
    const auto length = static_cast<std::int32_t>(memory.size());
    CHECK((mul ? tlDownloadMemoryMul(port, Plan::kMemoryArea, Plan::kMemoryAddress, length,
                                     memory.data(), selector)
               : tlDownloadMemory(port, Plan::kMemoryArea, Plan::kMemoryAddress, length,
                                  memory.data())) == Ok);
    CHECK(RisingToHundred(ProgressRecorder::Values()));
    std::vector<std::uint8_t> buffer(memory.size() + 16, 0xEE);
    std::int32_t granted = length;
    CHECK((mul ? tlUploadMemoryMul(port, Plan::kMemoryArea, Plan::kMemoryLandsAt, &granted,
                                   buffer.data(), selector)
               : tlUploadMemory(port, Plan::kMemoryArea, Plan::kMemoryLandsAt, &granted,
                                buffer.data())) == Ok);
    CHECK(granted == length);
    CHECK(Bytes(buffer.begin(), buffer.begin() + length) == memory);
    CHECK(Bytes(buffer.begin() + length, buffer.end()) == Bytes(16, 0xEE));

    if (mul)
        CHECK(ProgressRecorder::SelectorValues() ==
              std::vector<int>(ProgressRecorder::Values().size(), selector));

    // Data records: a PC file down into a range, the range back into another PC file. Their
    // USB link opens with selector 0, which the thread keeps from then on: one-argument form.
    ProgressRecorder dataRecorder;
    const Bytes records = Plan::Records();
    const std::string in = folder + kPathSeparator + "in.dat";
    const std::string out = folder + kPathSeparator + "out.dat";
    CHECK(WriteWholeFile(in, records));
    CHECK(tlDownloadData(port, Plan::kFirstRecord, Plan::kLastRecord, in.c_str()) == Ok);
    CHECK(tlUploadData(port, Plan::kFirstRecord, Plan::kLastRecord, out.c_str()) == Ok);
    CHECK(ReadWholeFile(out) == records);
    CHECK(ProgressRecorder::Values() == std::vector<int>{0, 33, 66, 100, 0, 33, 66, 100});

    // Start program last: the call returns once 'B' is written, before the terminal reads it,
    // and a next serial open empties the line's queues.
    CHECK((mul ? tlGoRunMul(port, selector) : tlGoRun(port)) == Ok);
}

}  // namespace termlink::testing
