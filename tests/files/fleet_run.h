// A fleet of terminals at once, one driving thread each: every thread moves its own 1 MiB file
// to its terminal and back, round after round. Every byte is compared on both sides (what the
// terminal stored, what came back to the PC, the PC source left unchanged), and each thread's
// progress callback is called only on that thread and only for its own terminal, and from the
// first round on the process holds no more handles or descriptors. Shared by
// the native fleet test and the Windows client that drives a fleet under wine.
#pragma once

#include <doctest.h>

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "checkpoints.h"
#include "command_test_support.h"
#include "fault_cases.h"
#include "terminal_control.h"

namespace termlink::testing {

constexpr int kMostFleetDrivers = 12;
constexpr std::size_t kFleetFileBytes = 1024 * 1024;
// The terminals' block size: large blocks keep the exchanges per MiB few, so the run stays
// about moving bytes on many links at once rather than about round trips.
constexpr std::uint16_t kFleetBlockSize = 16384;

struct FleetDriver {
    int index;  // below kMostFleetDrivers
    std::int32_t port;
    std::int32_t selector;  // a USB terminal's; 0 on serial
    TerminalControl* terminal;
};

namespace fleet {

// What one driving thread saw of its own progress callback.
struct ProgressSeen {
    std::thread::id owner;
    std::int32_t selector = 0;         // the thread's USB selector; 0 on serial
    std::vector<int> percents;         // in the order reported
    std::atomic<int> foreignCalls{0};  // calls on another thread or for another terminal
};

// One per driver: a callback can only find its driver's record through static storage.
inline std::array<ProgressSeen, kMostFleetDrivers>& Seen() {
    static std::array<ProgressSeen, kMostFleetDrivers> seen;
    return seen;
}

// One callback of each form per driver, so that a call can only be meant for that driver.
template <int Driver>
void TL_API Progress(std::int32_t percent) {
    ProgressSeen& mine = Seen()[Driver];
    if (std::this_thread::get_id() != mine.owner || mine.selector != 0) {
        ++mine.foreignCalls;
        return;
    }
    mine.percents.push_back(percent);
}

template <int Driver>
void TL_API ProgressMul(std::int32_t percent, std::int32_t selector) {
    ProgressSeen& mine = Seen()[Driver];
    if (std::this_thread::get_id() != mine.owner || selector != mine.selector) {
        ++mine.foreignCalls;
        return;
    }
    mine.percents.push_back(percent);
}

// The callback of a driver: the two-argument form for a USB driver (it has a selector).
template <int... Drivers>
void* Callback(const FleetDriver& driver, std::integer_sequence<int, Drivers...>) {
    static const std::array<std::pair<void*, void*>, kMostFleetDrivers> callbacks = {
        std::make_pair(reinterpret_cast<void*>(&Progress<Drivers>),
                       reinterpret_cast<void*>(&ProgressMul<Drivers>))...};
    const auto& forms = callbacks[static_cast<std::size_t>(driver.index)];
    return driver.selector != 0 ? forms.second : forms.first;
}

// One run of 0 to 100 per transfer.
inline bool OneRisingRunPerTransfer(const std::vector<int>& percents, int transfers) {
    std::vector<std::vector<int>> runs;
    for (const int percent : percents) {
        if (percent == 0) runs.emplace_back();
        if (runs.empty()) return false;
        runs.back().push_back(percent);
    }
    if (static_cast<int>(runs.size()) != transfers) return false;
    for (const auto& run : runs) {
        if (!RisingToHundred(run)) return false;
    }
    return true;
}

// One transfer of a driver. The serial handshake allows only a short time; on a loaded machine
// it may be missed before the command starts (no progress is reported then). Such a call tells
// nothing about the transfer: it is made again, as the fault runs do.
template <typename Call>
ResultCode Transfer(const FleetDriver& driver, char letter, std::atomic<int>& handshakesMissed,
                    Call call) {
    const bool serial = driver.selector == 0;
    ResultCode r = Ok;
    for (int attempt = 0; attempt < kHandshakeAttempts; ++attempt) {
        if (attempt > 0) PauseBeforeAttempt(attempt);
        if (serial) driver.terminal->ClearLog();
        r = call();
        if (!serial || r != ProtocolError || driver.terminal->CommandBegan(letter)) break;
        ++handshakesMissed;
    }
    return r;
}

// Rounds [first, end) of one thread; the first failure, or empty.
inline std::string Drive(const FleetDriver& driver, const TemporaryFolder& folder, int first,
                         int end, std::atomic<int>& handshakesMissed) {
    ProgressSeen& mine = Seen()[static_cast<std::size_t>(driver.index)];
    mine.owner = std::this_thread::get_id();
    mine.selector = driver.selector;
    tlSetProgress(TL_PROGRESS_CALLBACK,
                  Callback(driver, std::make_integer_sequence<int, kMostFleetDrivers>()));
    const std::string name = "fleet" + std::to_string(driver.index) + ".bin";
    const std::string where = "terminal " + std::to_string(driver.index) + ": ";
    for (int round = first; round < end; ++round) {
        const Bytes content =
            Pattern(kFleetFileBytes, static_cast<std::uint32_t>(driver.index * 100 + round + 1));
        const std::string source = folder.Path("t" + std::to_string(driver.index) + "-up.bin");
        const std::string back = folder.Path("t" + std::to_string(driver.index) + "-back.bin");
        if (!WriteWholeFile(source, content)) return where + "cannot write " + source;

        const std::string step = where + "round " + std::to_string(round) + ": ";
        if (ResultCode r = Transfer(driver, '1', handshakesMissed,
                                    [&] {
                                        return tlDownloadFileMul(driver.port, source.c_str(),
                                                                 name.c_str(), driver.selector);
                                    });
            r != Ok) {
            return step + "to the terminal: " + std::to_string(r);
        }
        if (!driver.terminal->HoldsFile(name, content))
            return step + "the terminal holds other bytes";
        if (ReadWholeFile(source) != content) return step + "the PC source changed";
        if (ResultCode r = Transfer(driver, '2', handshakesMissed,
                                    [&] {
                                        return tlUploadFileMul(driver.port, name.c_str(),
                                                               back.c_str(), driver.selector);
                                    });
            r != Ok) {
            return step + "from the terminal: " + std::to_string(r);
        }
        if (ReadWholeFile(back) != content) return step + "other bytes came back";
    }
    tlSetProgress(TL_PROGRESS_NONE, nullptr);
    return std::string();
}

}  // namespace fleet

struct FleetFigures {
    int handshakesMissed = 0;  // serial handshakes missed and made again
    // What the process held (handles or descriptors) once every thread had done its first
    // round, and once every thread had done its last, each time with all of them still alive.
    std::size_t heldAfterFirstRound = 0;
    std::size_t heldAtEnd = 0;
};

// Drives every terminal on a thread of its own for `rounds` rounds, then checks each driver's
// transfers and progress reports; `held` measures what the process holds.
inline FleetFigures RunFleet(const std::vector<FleetDriver>& drivers, const TemporaryFolder& folder,
                             int rounds, const std::function<std::size_t()>& held) {
    REQUIRE(drivers.size() <= static_cast<std::size_t>(kMostFleetDrivers));
    REQUIRE(rounds >= 1);
    for (const FleetDriver& driver : drivers)
        driver.terminal->SetBlockSize(kFleetBlockSize);
    std::array<std::string, kMostFleetDrivers> failures;
    std::atomic<int> handshakesMissed{0};
    Checkpoints checkpoints(static_cast<int>(drivers.size()));
    std::vector<std::thread> threads;
    for (const FleetDriver& driver : drivers) {
        threads.emplace_back([&, driver] {
            std::string& failure = failures[static_cast<std::size_t>(driver.index)];
            failure = fleet::Drive(driver, folder, 0, 1, handshakesMissed);
            checkpoints.Reach();
            if (failure.empty())
                failure = fleet::Drive(driver, folder, 1, rounds, handshakesMissed);
            checkpoints.Reach();
        });
    }
    FleetFigures figures;
    checkpoints.MeasureWhenAllWait([&] { figures.heldAfterFirstRound = held(); });
    checkpoints.MeasureWhenAllWait([&] { figures.heldAtEnd = held(); });
    for (auto& thread : threads)
        thread.join();
    figures.handshakesMissed = handshakesMissed;

    for (const FleetDriver& driver : drivers) {
        const auto index = static_cast<std::size_t>(driver.index);
        const std::string link = driver.selector != 0 ? "USB" : "serial";
        INFO("terminal " << driver.index << " (" << link << ")");
        CHECK(failures[index] == "");
        CHECK(fleet::Seen()[index].foreignCalls == 0);
        CHECK(fleet::OneRisingRunPerTransfer(fleet::Seen()[index].percents, 2 * rounds));
    }
    CHECK(figures.heldAtEnd == figures.heldAfterFirstRound);
    return figures;
}

}  // namespace termlink::testing
