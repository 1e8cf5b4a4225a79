// A link context of the test's own, so a test can hold two links at once as two threads would.
// Its link closes with it.
#pragma once

#include "link/link_context.h"

namespace termlink::testing {

struct OwnContext {
    LinkContext context;
};

}  // namespace termlink::testing
