// The byte transports every command moves its bytes through, on the thread's open link.
// Each call moves one buffer in one transfer, waits at most context.timeoutMs, never retries.
// A receive zero-fills the whole buffer first, so bytes not received read as 0. What differs
// between serial and USB (the device each direction uses, packet reads, the pipe recovery after
// a refusal) follows from the link's kind and its devices.
#pragma once

#include "link/link_context.h"

namespace termlink {

// Ok, Timeout, or WriteFailed when the transfer could not be started; *moved (may be null)
// receives the bytes sent.
ResultCode SendBytes(LinkContext& context, const std::uint8_t* data, std::uint32_t n,
                     std::uint32_t* moved);
// Ok, Timeout, or ReadFailed when the transfer could not be started; *moved (may be null)
// receives the bytes received.
ResultCode ReceiveBytes(LinkContext& context, std::uint8_t* buffer, std::uint32_t n,
                        std::uint32_t* moved);

}  // namespace termlink
