// Progress reporting of long transfers: nowhere, a callback, a progress window, or a
// registered window message, as the thread's tlSetProgress() settings say.
#pragma once

#include <cstdint>

#include "link/link_context.h"
#include "platform/progress_window.h"

namespace termlink {

// The progress window of mode 2 belongs to the transfer, not to the context: ProgressStart
// fills the caller's parts and ProgressClose destroys the window.

// Called once before a transfer's data phase; caption (GBK) may be null.
void ProgressStart(LinkContext& context, platform::ProgressWindowParts* window,
                   const char* caption);
// Called with each new percentage.
void ProgressUpdate(LinkContext& context, const platform::ProgressWindowParts& window,
                    std::int32_t percent);
// Clean-up of a transfer: destroys the progress window of mode 2, if one was made.
void ProgressClose(LinkContext& context, platform::ProgressWindowParts* window);

}  // namespace termlink
