/*
 * Passes log lines to an optional sink, keeps them in memory when asked, and formats bytes as hex
 * text. One mutex guards the sink, the keep flag and the lines. The setters recompute wanted_
 * under it, so it follows both settings.
 */
#include "exchange_log.h"

#include <cstdio>

namespace termlink::termsim {

namespace {
constexpr std::size_t kLogBytesShown = 24;
constexpr std::size_t kLinesKept = 10000;  // a long-running simulator keeps the latest only
}  // namespace

void ExchangeLog::SetSink(Sink sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    sink_ = std::move(sink);
    wanted_ = keeping_ || sink_;
}

void ExchangeLog::SetKeeping(bool keep) {
    std::lock_guard<std::mutex> lock(mutex_);
    keeping_ = keep;
    wanted_ = keeping_ || sink_;
}

void ExchangeLog::Add(const std::string& line) {
    Sink sink;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (keeping_) {
            // Dropping the older half at once keeps the costly shift rare: at 10000 lines, 5000
            // go.
            if (lines_.size() >= kLinesKept)
                lines_.erase(lines_.begin(), lines_.begin() + kLinesKept / 2);
            lines_.push_back(line);
        }
        // Copied under the lock but called after its release, so a sink may itself call the log
        // without deadlock.
        sink = sink_;
    }
    if (sink) sink(line);
}

std::vector<std::string> ExchangeLog::Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

void ExchangeLog::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

std::string HexText(const std::uint8_t* data, std::size_t n) {
    std::string text;
    char cell[4];
    for (std::size_t i = 0; i < n && i < kLogBytesShown; ++i) {
        std::snprintf(cell, sizeof cell, "%02x", data[i]);
        if (!text.empty()) text += ' ';
        text += cell;
    }
    // 30 bytes show as the first 24, then "... (30 bytes)".
    if (n > kLogBytesShown) text += " ... (" + std::to_string(n) + " bytes)";
    if (n == 0) text = "(nothing)";
    return text;
}

}  // namespace termlink::termsim
