// How the dock shows its board: on an interactive terminal a live table redrawn in place, one
// row per docked terminal (number, link, action, progress with bytes and rate, state);
// otherwise one plain line for each new action and each end of a job.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "dock_board.h"

namespace termlink::cli {

// One row of the table, and its heading.
std::string DockHeading();
std::string DockRowText(const DockRow& row);

// "12.0 KiB/40.0 KiB 35.2 KiB/s"; empty without a transfer.
std::string ProgressText(const DockRow& row);

// "usb:2903 12345678 send route.dbf" or "usb:2903 12345678 done - unplug".
std::string PlainLine(const DockRow& row);

// Shown once the first Ctrl-C is taken.
inline constexpr const char* kStoppingLine =
    "stopping: the transfers under way finish first (Ctrl-C again ends at once)";

class LiveView {
public:
    explicit LiveView(std::FILE* stream) : stream_(stream) {}
    // Draws the rows over the table drawn before; stopping adds the line that says a Ctrl-C
    // was taken.
    void Draw(const std::vector<DockRow>& rows, bool stopping);

private:
    std::FILE* stream_;
    std::size_t drawnLines_ = 0;
};

}  // namespace termlink::cli
