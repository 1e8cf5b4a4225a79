// A fleet at once through the shared library: eight USB terminals driven by eight threads and
// four serial terminals by four more, each thread moving its own 1 MiB file to its terminal
// and back, ten rounds. Every byte is compared on both sides (what the terminal stored, what
// came back to the PC, the PC source left unchanged), each thread's progress callback is called
// only on that thread and only for its own terminal, and no descriptor is left open.
#include <doctest.h>

#include <dirent.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "command_test_support.h"
#include "simulator.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

constexpr int kUsbTerminals = 8;
constexpr int kSerialTerminals = 4;
constexpr int kDrivers = kUsbTerminals + kSerialTerminals;
constexpr int kFirstSerialPort = 2;
constexpr int kRounds = 10;
constexpr std::size_t kFileBytes = 1024 * 1024;
// The terminals' block size: large blocks keep the exchanges per MiB few, so the run stays
// about moving bytes on many links at once rather than about round trips.
constexpr std::uint16_t kBlockSize = 16384;

// What one driving thread saw of its own progress callback.
struct ProgressSeen {
    std::thread::id owner;
    std::int32_t selector = 0;         // the thread's USB selector; 0 on serial
    std::vector<int> percents;         // in the order reported
    std::atomic<int> foreignCalls{0};  // calls on another thread or for another terminal
};

std::array<ProgressSeen, kDrivers> seen;

// One callback of each form per driver, so that a call can only be meant for that driver.
template <int Driver>
void TL_API Progress(std::int32_t percent) {
    ProgressSeen& mine = seen[Driver];
    if (std::this_thread::get_id() != mine.owner || mine.selector != 0) {
        ++mine.foreignCalls;
        return;
    }
    mine.percents.push_back(percent);
}

template <int Driver>
void TL_API ProgressMul(std::int32_t percent, std::int32_t selector) {
    ProgressSeen& mine = seen[Driver];
    if (std::this_thread::get_id() != mine.owner || selector != mine.selector) {
        ++mine.foreignCalls;
        return;
    }
    mine.percents.push_back(percent);
}

template <int... Drivers>
std::array<void*, kDrivers> Callbacks(std::integer_sequence<int, Drivers...>) {
    return {(Drivers < kUsbTerminals ? reinterpret_cast<void*>(&ProgressMul<Drivers>)
                                     : reinterpret_cast<void*>(&Progress<Drivers>))...};
}

// One run of 0 to 100 per transfer.
bool OneRisingRunPerTransfer(const std::vector<int>& percents, int transfers) {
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

int OpenDescriptors() {
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder) != nullptr)
            ++count;
        closedir(folder);
    }
    return count;
}

struct Driver {
    int index;
    std::int32_t port;
    std::int32_t selector;
    termsim::SimulatedTerminal* terminal;
};

// The rounds of one thread; the first failure, or empty.
std::string Drive(const Driver& driver, const TemporaryFolder& folder, void* callback) {
    ProgressSeen& mine = seen[driver.index];
    mine.owner = std::this_thread::get_id();
    mine.selector = driver.selector;
    tlSetProgress(TL_PROGRESS_CALLBACK, callback);
    const std::string name = "fleet" + std::to_string(driver.index) + ".bin";
    const std::string where = "terminal " + std::to_string(driver.index) + ": ";
    for (int round = 0; round < kRounds; ++round) {
        const Bytes content =
            Pattern(kFileBytes, static_cast<std::uint32_t>(driver.index * 100 + round + 1));
        const std::string source = folder.Path("t" + std::to_string(driver.index) + "-up.bin");
        const std::string back = folder.Path("t" + std::to_string(driver.index) + "-back.bin");
        if (!WriteWholeFile(source, content)) return where + "cannot write " + source;

        const std::string step = where + "round " + std::to_string(round) + ": ";
        if (ResultCode r =
                tlDownloadFileMul(driver.port, source.c_str(), name.c_str(), driver.selector);
            r != Ok) {
            return step + "to the terminal: " + std::to_string(r);
        }
        const auto stored = driver.terminal->Model().FindFile(name);
        if (!stored || stored->content != content) return step + "the terminal holds other bytes";
        if (ReadWholeFile(source) != content) return step + "the PC source changed";
        if (ResultCode r =
                tlUploadFileMul(driver.port, name.c_str(), back.c_str(), driver.selector);
            r != Ok) {
            return step + "from the terminal: " + std::to_string(r);
        }
        if (ReadWholeFile(back) != content) return step + "other bytes came back";
    }
    tlSetProgress(TL_PROGRESS_NONE, nullptr);
    return std::string();
}

}  // namespace

TEST_CASE("eight USB and four serial terminals on twelve threads, 1 MiB each way, ten rounds") {
    const int descriptorsBefore = OpenDescriptors();
    {
        NoStrayPorts ports;
        TemporaryFolder folder;
        REQUIRE(folder.Ready());
        termsim::TerminalOptions options;
        options.choices.blockSize = kBlockSize;
        auto usb = termsim::Simulator::Usb(kUsbTerminals, options);
        REQUIRE_MESSAGE(usb->Ready(), usb->Error());
        auto serial = termsim::Simulator::Serial(kFirstSerialPort, options, kSerialTerminals);
        REQUIRE_MESSAGE(serial->Ready(), serial->Error());

        std::vector<Driver> drivers;
        for (int i = 0; i < kUsbTerminals; ++i) {
            auto& terminal = usb->Terminal(i);
            drivers.push_back(
                {i, TL_USB_PORT, tlHashDeviceName(terminal.DevicePath().c_str()), &terminal});
        }
        for (int i = 0; i < kSerialTerminals; ++i) {
            drivers.push_back({kUsbTerminals + i, kFirstSerialPort + i, 0, &serial->Terminal(i)});
        }
        const auto callbacks = Callbacks(std::make_integer_sequence<int, kDrivers>());
        std::array<std::string, kDrivers> failures;
        std::vector<std::thread> threads;
        for (const Driver& driver : drivers) {
            threads.emplace_back([&, driver] {
                failures[driver.index] = Drive(driver, folder, callbacks[driver.index]);
            });
        }
        for (auto& thread : threads)
            thread.join();

        for (const Driver& driver : drivers) {
            const std::string link = driver.port == TL_USB_PORT ? "USB" : "serial";
            INFO("terminal " << driver.index << " (" << link << ")");
            CHECK(failures[driver.index] == "");
            CHECK(seen[driver.index].foreignCalls == 0);
            CHECK(OneRisingRunPerTransfer(seen[driver.index].percents, 2 * kRounds));
        }
    }
    CHECK(OpenDescriptors() == descriptorsBefore);
}
