// Progress reporting of long transfers: nowhere, a callback, a progress window, or a
// registered window message, as the thread's tlSetProgress() settings say.
#pragma once

#include <cstdint>

#include "link/link_context.h"

namespace termlink {

// The windows a transfer holds while it reports (mode 2). Not stored in the context.
struct ProgressWindows {
    std::uintptr_t window = 0;
    std::uintptr_t bar = 0;
    std::uintptr_t text = 0;
};

// Called once before a transfer's data phase; caption (GBK) may be null.
void ProgressStart(LinkContext& context, ProgressWindows* windows, const char* caption);
// Called with each new percentage.
void ProgressUpdate(LinkContext& context, const ProgressWindows& windows, std::int32_t percent);
// Clean-up of a transfer: destroys the progress window of mode 2, if one was made.
void ProgressClose(LinkContext& context, ProgressWindows* windows);

// Reports strictly rising percentages of one transfer: Report(done, total) passes
// done * 100 / total to ProgressUpdate only when it exceeds every value reported before.
class ProgressMeter {
public:
    ProgressMeter(LinkContext& context, const ProgressWindows& windows)
        : context_(context), windows_(windows) {}
    void Report(std::uint64_t done, std::uint64_t total);

private:
    LinkContext& context_;
    const ProgressWindows& windows_;
    std::int32_t greatest_ = 0;
};

}  // namespace termlink
