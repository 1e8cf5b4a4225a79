// A link context of the test's own, so a test can hold two links at once as two threads would.
#pragma once

#include "link/link_context.h"
#include "platform/platform.h"

namespace termlink::testing {

struct OwnContext {
    LinkContext context;
    OwnContext() { context.ioEvent = platform::CreateIoEvent(); }
    ~OwnContext() {
        CloseLink(context);
        platform::CloseIoEvent(context.ioEvent);
    }
    OwnContext(const OwnContext&) = delete;
    OwnContext& operator=(const OwnContext&) = delete;
};

}  // namespace termlink::testing
