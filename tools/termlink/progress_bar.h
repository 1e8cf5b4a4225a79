// The progress line of long transfers, fed by the library's progress callback (mode 1): the
// share done, bytes done of the total, the rate and the time left, fitted to the width of the
// user's terminal. Drawn only when its stream is an interactive terminal: piped or redirected
// output stays free of it.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace termlink::cli {

// What one progress line shows.
struct ProgressState {
    std::string label;                   // "get meters.dbf", display text
    int percent = 0;                     // 0 to 100
    std::optional<std::uint64_t> total;  // bytes of the whole transfer, when known
    double elapsedSeconds = 0;
};

// One line of at most columns - 1 columns (the last column is left free: a line that fills it
// wraps on some terminals), e.g.
//   get meters.dbf  45% [#######-------]  90.0 KiB / 200.0 KiB  11.3 KiB/s  0:09 left
// The bar goes first when room is short, then the time left, the rate and the sizes; the
// label is cut last.
std::string RenderProgressLine(const ProgressState& state, std::size_t columns);

// "1 byte", "5000 bytes", "1.5 MiB": a size for people.
std::string ByteCount(std::uint64_t bytes);

// "200000 bytes in 17.4 s, 11.3 KiB/s": the end of a transfer's success line.
std::string TransferSummary(std::uint64_t bytes, double seconds);

// Columns a display text takes (UTF-8 CJK characters take two).
std::size_t DisplayColumns(const std::string& text);

class ProgressBar {
public:
    // quiet: never draws. total: the transfer's size in bytes, when known.
    ProgressBar(std::string label, std::FILE* stream, bool quiet,
                std::optional<std::uint64_t> total = std::nullopt);
    ~ProgressBar();  // erases the line it drew, leaving the terminal as it was
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    bool Enabled() const { return enabled_; }
    void Show(int percent);
    // Seconds since the bar was made: the transfer's duration for its summary.
    double Elapsed() const;

private:
    std::string label_;
    std::FILE* stream_;
    bool enabled_;
    std::optional<std::uint64_t> total_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::size_t drawnWidth_ = 0;
};

// While it lives, the library's progress reports on this thread move `bar`. The library calls
// the one-argument callback while the thread's device selector is 0 and the two-argument one
// after a USB link with a non-zero selector, so the form follows the link about to be opened.
// With a bar that does not draw, progress reporting stays off.
class ProgressRouting {
public:
    ProgressRouting(ProgressBar& bar, std::int32_t port, std::int32_t deviceSelector);
    ~ProgressRouting();
    ProgressRouting(const ProgressRouting&) = delete;
    ProgressRouting& operator=(const ProgressRouting&) = delete;
};

}  // namespace termlink::cli
