// The dock's board: one row per docked terminal, written by the terminals' jobs and shown by
// the dock's view (dock_view.h). Thread-safe.
#pragma once

#include <termlink.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace termlink::cli {

enum class DockState { Working, Done, Failed, Stopped };

struct DockRow {
    std::string key;     // which link: "usb:<selector>" or "COM3"
    std::string number;  // the terminal's number, escaped for display; empty until read
    std::string action;  // what the job does now, e.g. "fetch reads.dbf"
    std::uint64_t bytesDone = 0;
    std::uint64_t bytesTotal = 0;  // of the current transfer; 0 when none
    double bytesPerSecond = 0;
    DockState state = DockState::Working;
    std::string failure;  // when Failed: the code's name, or the reason
};

class DockBoard {
public:
    // Called (under no lock of the board) with each row that changes in a way the plain
    // output reports: a new action or a new state.
    using Listener = std::function<void(const DockRow&)>;
    void SetListener(Listener listener) { listener_ = std::move(listener); }

    void Begin(const std::string& key);  // a new job on that link: a fresh row
    void SetNumber(const std::string& key, const std::string& number);
    void SetAction(const std::string& key, const std::string& action, std::uint64_t bytesTotal);
    void SetProgress(const std::string& key, std::uint64_t bytesDone, double bytesPerSecond);
    void Finish(const std::string& key, DockState state, const std::string& failure);

    std::vector<DockRow> Rows() const;  // in the order the terminals were first docked

private:
    template <typename Change>
    void Update(const std::string& key, bool announce, Change change);

    mutable std::mutex mutex_;
    std::vector<DockRow> rows_;
    Listener listener_;
};

// "failed: Timeout", "done — unplug", "working".
std::string StateText(const DockRow& row);

}  // namespace termlink::cli
