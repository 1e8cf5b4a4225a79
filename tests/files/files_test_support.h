// Shared pieces of the file command tests: a terminal on COM2, a temporary folder with PC
// files in it, and a recorder of the progress a transfer reports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "peer_system.h"
#include "scripted_peer.h"
#include "termlink.h"

namespace termlink::testing {

// The serial port the scripted terminal sits on.
constexpr int kTerminalPort = 2;

#if defined(_WIN32)
// Under wine the test set-up pairs COM2..COM4 with their far ends: nothing to point away.
struct NoStrayPorts {
    NoStrayPorts() {}  // user-provided, so an otherwise idle guard is not an unused variable
};
constexpr char kSeparator = '\\';
#else
// Ports a test does not serve name nothing, so no real serial device is ever touched.
struct NoStrayPorts {
    ScopedEnvironment com1{"TERMLINK_COM1", "/nonexistent/com1"};
    ScopedEnvironment com2{"TERMLINK_COM2", "/nonexistent/com2"};
    ScopedEnvironment com3{"TERMLINK_COM3", "/nonexistent/com3"};
    ScopedEnvironment com4{"TERMLINK_COM4", "/nonexistent/com4"};
    ScopedEnvironment usb{"TERMLINK_USB_DIR", "/nonexistent/usb"};
};
constexpr char kSeparator = '/';
#endif

// A fresh temporary folder, removed with everything in it when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder() : path_(MakeTemporaryFolder("termlink-files")) {}
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool Ready() const { return !path_.empty(); }
    // The folder joined with a relative path written with '/'; the system's separator is used.
    std::string Path(const std::string& relative = "") const {
        std::string joined = path_;
        if (!relative.empty()) joined += kSeparator + relative;
        for (char& c : joined) {
            if (c == '/' || c == '\\') c = kSeparator;
        }
        return joined;
    }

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
    return std::filesystem::is_regular_file(path, ignored);
}

// The percentages reported through a progress callback while the recorder lives. Callbacks
// arrive on the transferring thread, which is the test's own thread.
class ProgressRecorder {
public:
    ProgressRecorder() {
        Reports().clear();
        tlSetProgress(TL_PROGRESS_CALLBACK, reinterpret_cast<void*>(&Record));
    }
    ~ProgressRecorder() { tlSetProgress(TL_PROGRESS_NONE, nullptr); }
    ProgressRecorder(const ProgressRecorder&) = delete;
    ProgressRecorder& operator=(const ProgressRecorder&) = delete;

    // Everything reported, the start report (0) included.
    const std::vector<int>& Values() const { return Reports(); }

private:
    static std::vector<int>& Reports() {
        static std::vector<int> reports;
        return reports;
    }
    static void TL_API Record(std::int32_t percent) { Reports().push_back(percent); }
};

// A serial terminal's reply to the link's opening handshake, then the command's script.
inline Script OnSerial(const Script& command) { return Script{Handshake(), command}; }

}  // namespace termlink::testing
