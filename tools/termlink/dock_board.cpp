/*
 * Keeps the rows of the dock's board under one mutex, so that jobs can write them while the view
 * reads. Each change goes through Update, which finds or adds the row by key, changes it under the
 * lock and passes a copy to the listener after releasing it. The listener itself is read without
 * the lock, so it must be set before jobs start.
 */
#include "dock_board.h"

#include <algorithm>

namespace termlink::cli {

template <typename Change>
void DockBoard::Update(const std::string& key, bool announce, Change change) {
    DockRow copy;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto row = std::find_if(rows_.begin(), rows_.end(),
                                [&](const DockRow& r) { return r.key == key; });
        if (row == rows_.end()) {
            rows_.push_back(DockRow{});
            // Taken anew, because push_back may move the rows.
            row = rows_.end() - 1;
            row->key = key;
        }
        change(*row);
        copy = *row;
    }
    if (announce && listener_) {
        listener_(copy);
    }
}

void DockBoard::Begin(const std::string& key) {
    Update(key, false, [&](DockRow& row) {
        // The reset clears the key as well, so it is put back; the row keeps its place in the
        // list.
        row = DockRow{};
        row.key = key;
    });
}

void DockBoard::SetNumber(const std::string& key, const std::string& number) {
    Update(key, false, [&](DockRow& row) { row.number = number; });
}

void DockBoard::SetAction(const std::string& key, const std::string& action,
                          std::uint64_t bytesTotal) {
    Update(key, true, [&](DockRow& row) {
        row.action = action;
        row.bytesDone = 0;
        row.bytesTotal = bytesTotal;
        row.bytesPerSecond = 0;
    });
}

void DockBoard::SetProgress(const std::string& key, std::uint64_t bytesDone,
                            double bytesPerSecond) {
    // Not announced, or plain output would get a line for each progress step.
    Update(key, false, [&](DockRow& row) {
        row.bytesDone = bytesDone;
        row.bytesPerSecond = bytesPerSecond;
    });
}

void DockBoard::Finish(const std::string& key, DockState state, const std::string& failure) {
    Update(key, true, [&](DockRow& row) {
        row.state = state;
        row.failure = failure;
        row.action.clear();
        row.bytesTotal = 0;
    });
}

// Returns a copy, so the caller can draw without holding the lock.
std::vector<DockRow> DockBoard::Rows() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rows_;
}

std::string StateText(const DockRow& row) {
    switch (row.state) {
    case DockState::Working: return "working";
    case DockState::Done: return "done - unplug";
    case DockState::Failed: return "failed: " + row.failure;
    case DockState::Stopped: return "stopped";
    }
    return {};
}

}  // namespace termlink::cli
