// Shared pieces of the command tests: a scripted terminal on COM2, the run of one call
// against it, a recorder of the progress a transfer reports, and a temporary folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <doctest.h>

#include "peer_system.h"
#include "scripted_peer.h"
#include "termlink.h"

namespace termlink::testing {

// The serial port the scripted terminal sits on, and one that names nothing.
constexpr int kTerminalPort = 2;
constexpr int kAbsentPort = 9;
constexpr std::uint8_t kAckByte = 0xFE;

#if defined(_WIN32)
// Under wine the test set-up pairs COM2..COM8 with their far ends; COM9 names nothing.
struct NoStrayPorts {
    NoStrayPorts() {}  // user-provided: a guard object, not an unused variable
};
constexpr char kSeparator = '\\';
#else
// Ports a test does not serve name nothing, so no real serial device is ever touched.
struct NoStrayPorts {
    ScopedEnvironment com1{"TERMLINK_COM1", "/nonexistent/com1"};
    ScopedEnvironment com2{"TERMLINK_COM2", "/nonexistent/com2"};
    ScopedEnvironment com3{"TERMLINK_COM3", "/nonexistent/com3"};
    ScopedEnvironment com4{"TERMLINK_COM4", "/nonexistent/com4"};
    ScopedEnvironment com9{"TERMLINK_COM9", "/nonexistent/com9"};
    ScopedEnvironment usb{"TERMLINK_USB_DIR", "/nonexistent/usb"};
};
constexpr char kSeparator = '/';
#endif

// A serial terminal's reply to the link's opening handshake, then the command's script.
inline Script OnSerial(const Script& command) { return Script{Handshake(), command}; }

// Everything the PC sent: during the script and after it.
inline Bytes AllSent(const PeerReport& report) { return Join({report.received, report.unread}); }

// The percentages reported through a progress callback while the recorder lives, in either
// form. Callbacks arrive on the transferring thread, which is the test's own thread.
class ProgressRecorder {
public:
    ProgressRecorder() {
        Reports().clear();
        Selectors().clear();
        tlSetProgress(TL_PROGRESS_CALLBACK, Target());
    }
    ~ProgressRecorder() { tlSetProgress(TL_PROGRESS_NONE, nullptr); }
    ProgressRecorder(const ProgressRecorder&) = delete;
    ProgressRecorder& operator=(const ProgressRecorder&) = delete;

    // The one-argument form (threads whose device selector is 0).
    static void* Target() { return reinterpret_cast<void*>(&Record); }
    // The two-argument form (threads that opened a USB link with a selector).
    static void* TargetWithSelector() { return reinterpret_cast<void*>(&RecordWithSelector); }

    // Everything reported, the start report (0) included.
    static const std::vector<int>& Values() { return Reports(); }
    // The selector of each two-argument report.
    static const std::vector<int>& SelectorValues() { return Selectors(); }

private:
    static std::vector<int>& Reports() {
        static std::vector<int> reports;
        return reports;
    }
    static std::vector<int>& Selectors() {
        static std::vector<int> selectors;
        return selectors;
    }
    static void TL_API Record(std::int32_t percent) { Reports().push_back(percent); }
    static void TL_API RecordWithSelector(std::int32_t percent, std::int32_t selector) {
        Reports().push_back(percent);
        Selectors().push_back(selector);
    }
};

struct Outcome {
    ResultCode result = 0;
    PeerReport report;
    std::vector<int> progress;
    std::int64_t elapsedMs = 0;  // of the call alone
};

// Runs call() while the terminal on COM2 plays its script; records the call's progress.
template <typename Call>
Outcome RunAgainstTerminal(const Script& terminal, Call call) {
    ScriptedPeer peer = ScriptedPeer::Serial(kTerminalPort);
    REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
    ProgressRecorder progress;
    peer.Run(terminal);
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    outcome.result = call();
    outcome.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    outcome.report = peer.Finish();
    outcome.progress = ProgressRecorder::Values();
    return outcome;
}

// Strictly rising percentages that start with the start report 0 and end at 100.
inline bool RisingToHundred(const std::vector<int>& values) {
    if (values.size() < 2 || values.front() != 0 || values.back() != 100) return false;
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (values[i] <= values[i - 1]) return false;
    }
    return true;
}

// A fresh temporary folder, removed with everything in it when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder() : path_(MakeTemporaryFolder("termlink-control")) {}
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool Ready() const { return !path_.empty(); }
    const std::string& Root() const { return path_; }
    std::string Path(const std::string& name) const { return path_ + kSeparator + name; }

private:
    std::string path_;
};

inline bool WriteWholeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline Bytes ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool FileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

}  // namespace termlink::testing
