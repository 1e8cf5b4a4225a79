// The byte transports a link installs into its context's SendBytes / ReceiveBytes slots.
// Each call moves one buffer in one transfer, waits at most context.timeoutMs, never retries.
// A receive zero-fills the whole buffer first, so bytes not received read as 0.
#pragma once

#include "link/link_context.h"

namespace termlink {

ResultCode SerialSendBytes(LinkContext& context, const std::uint8_t* data, std::uint32_t n,
                           std::uint32_t* moved);
ResultCode SerialReceiveBytes(LinkContext& context, std::uint8_t* buffer, std::uint32_t n,
                              std::uint32_t* moved);
ResultCode UsbSendBytes(LinkContext& context, const std::uint8_t* data, std::uint32_t n,
                        std::uint32_t* moved);
ResultCode UsbReceiveBytes(LinkContext& context, std::uint8_t* buffer, std::uint32_t n,
                           std::uint32_t* moved);

}  // namespace termlink
