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

}  // namespace termlink
