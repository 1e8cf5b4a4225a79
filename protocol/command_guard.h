// Keeps exceptions inside the library: an export runs its command through CatchAllFailures.
#pragma once

#include "termlink.h"

namespace termlink {

// The command's own result, or ProtocolError when anything was thrown (in practice only an
// allocation can fail). The command's scope guards have run by then: link, progress window,
// buffers and files are closed.
template <typename Command>
ResultCode CatchAllFailures(Command&& command) noexcept {
    try {
        return command();
    } catch (...) {
        return TL_PROTOCOL_ERROR;
    }
}

}  // namespace termlink
