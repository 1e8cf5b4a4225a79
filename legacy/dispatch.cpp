/*
 * Closes the calling thread's open link, then returns the port search's result unchanged.
 */
#include "legacy/dispatch.h"

#include "link/link_context.h"

namespace termlink::legacy {

std::int32_t ProbeTerminal() {
    if (LinkContext* context = CurrentLinkContext()) CloseLink(*context);
    return tlCheckPort();
}

}  // namespace termlink::legacy
