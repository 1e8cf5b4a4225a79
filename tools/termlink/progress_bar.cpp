#include "progress_bar.h"

#include <termlink.h>

#include <algorithm>

#include "host.h"

namespace termlink::cli {
namespace {

constexpr int kBarCells = 30;

// The library's callback carries no context pointer: the bar of the running transfer is
// reached through this thread's slot, set only while a ProgressRouting lives.
thread_local ProgressBar* activeBar = nullptr;

void TL_API OnProgress(std::int32_t percent) {
    if (activeBar != nullptr) {
        activeBar->Show(percent);
    }
}

void TL_API OnProgressWithSelector(std::int32_t percent, std::int32_t) {
    OnProgress(percent);
}

}  // namespace

std::string RenderProgressLine(const std::string& label, int percent) {
    percent = std::clamp(percent, 0, 100);
    int filled = percent * kBarCells / 100;
    std::string line = label + " [";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(kBarCells - filled), '-');
    char number[8];
    std::snprintf(number, sizeof number, "] %3d%%", percent);
    return line + number;
}

ProgressBar::ProgressBar(std::string label, std::FILE* stream)
    : label_(std::move(label)), stream_(stream), enabled_(IsTerminal(stream)) {}

ProgressBar::~ProgressBar() {
    if (drawnWidth_ > 0) {
        std::string blank = "\r" + std::string(drawnWidth_, ' ') + "\r";
        std::fputs(blank.c_str(), stream_);
        std::fflush(stream_);
    }
}

void ProgressBar::Show(int percent) {
    if (!enabled_) {
        return;
    }
    std::string line = RenderProgressLine(label_, percent);
    drawnWidth_ = std::max(drawnWidth_, line.size());
    std::fputs(("\r" + line).c_str(), stream_);
    std::fflush(stream_);
}

ProgressRouting::ProgressRouting(ProgressBar& bar, std::int32_t port, std::int32_t deviceSelector) {
    if (!bar.Enabled()) {
        tlSetProgress(TL_PROGRESS_NONE, nullptr);
        return;
    }
    activeBar = &bar;
    if (port == TL_USB_PORT && deviceSelector != 0) {
        TlProgressCallbackMul callback = &OnProgressWithSelector;
        tlSetProgress(TL_PROGRESS_CALLBACK, reinterpret_cast<void*>(callback));
    } else {
        TlProgressCallback callback = &OnProgress;
        tlSetProgress(TL_PROGRESS_CALLBACK, reinterpret_cast<void*>(callback));
    }
}

ProgressRouting::~ProgressRouting() {
    tlSetProgress(TL_PROGRESS_NONE, nullptr);
    activeBar = nullptr;
}

}  // namespace termlink::cli
