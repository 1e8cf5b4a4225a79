// Keeps exceptions inside the library: every export runs its body through CallWithoutThrowing,
// so nothing thrown (in practice only a failed allocation) crosses the C boundary. The body's
// own scope guards have run by the time the fallback is returned: link, progress window,
// buffers and files are closed.
//
// The fallback of each family of exports (the value a caller sees when its call threw) is
// listed for callers at the top of include/termlink.h:
//   terminal commands                    kCommandFallback  (-103, ProtocolError)
//   table conversions                    kTableFallback    (-104, FileOpenError)
//   the link's exports                   each its own: tlCheckPort -107 (no terminal found),
//                                        tlGetMachListMul 0 with the count listed so far,
//                                        tlSetProgress 0
//   legacy exports                       the failure value of the older library's convention
#pragma once

#include "termlink.h"

namespace termlink {

constexpr ResultCode kCommandFallback = TL_PROTOCOL_ERROR;
constexpr ResultCode kTableFallback = TL_FILE_OPEN_ERROR;

template <typename Result, typename Body>
Result CallWithoutThrowing(Result fallback, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

}  // namespace termlink
