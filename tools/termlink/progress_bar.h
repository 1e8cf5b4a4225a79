// The progress bar of long transfers, fed by the library's progress callback (mode 1).
// Drawn only when its stream is an interactive terminal: piped or redirected output stays
// free of it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace termlink::cli {

// One line: "get data.dbf [##########----------]  50%".
std::string RenderProgressLine(const std::string& label, int percent);

class ProgressBar {
public:
    ProgressBar(std::string label, std::FILE* stream);
    ~ProgressBar();  // erases the line it drew, leaving the terminal as it was
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    bool Enabled() const { return enabled_; }
    void Show(int percent);

private:
    std::string label_;
    std::FILE* stream_;
    bool enabled_;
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
