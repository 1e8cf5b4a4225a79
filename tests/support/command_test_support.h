// Shared pieces of the command tests: a scripted terminal on COM2, the run of one call
// against it, and a recorder of the progress a transfer reports.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <doctest.h>

#include "no_stray_ports.h"
#include "peer_system.h"
#include "scripted_peer.h"
#include "scripted_terminal.h"
#include "termlink.h"
#include "test_files.h"
#include "usb_root.h"

namespace termlink::testing {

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

#if !defined(_WIN32)
// The same with the terminal as the only USB terminal (its device folder under a USB root of
// the test's own), where one Send is one message: how a reply split or cut short reaches the PC.
template <typename Call>
Outcome RunAgainstUsbTerminal(const Script& terminal, Call call) {
    UsbRoot usbRoot;
    ScriptedPeer peer = ScriptedPeer::Usb("terminal0");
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
#endif

// Strictly rising percentages that start with the start report 0 and end at 100.
inline bool RisingToHundred(const std::vector<int>& values) {
    if (values.size() < 2 || values.front() != 0 || values.back() != 100) return false;
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (values[i] <= values[i - 1]) return false;
    }
    return true;
}

}  // namespace termlink::testing
