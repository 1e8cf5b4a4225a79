/*
 * Moves one buffer over the context's link and turns the device's transfer status into a result
 * code. Both directions share Outcome and pass it the code that stands for a refused transfer.
 */
#include "link/transport.h"

#include <cstring>

namespace termlink {
namespace {

ResultCode Outcome(platform::TransferStatus status, ResultCode refused) {
    switch (status) {
    // Completed may be short: a 3-byte USB message read with n = 10 still gives Ok, so a caller
    // that needs the length must take it from *moved.
    case platform::TransferStatus::Completed: return Ok;
    case platform::TransferStatus::TimedOut: return Timeout;
    case platform::TransferStatus::Refused: break;
    }
    return refused;
}

}  // namespace

ResultCode SendBytes(LinkContext& context, const std::uint8_t* data, std::uint32_t n,
                     std::uint32_t* moved) {
    std::uint32_t count = 0;
    const auto status = context.link.Outgoing().Write(data, n, context.timeoutMs, &count);
    if (moved != nullptr) *moved = count;
    return Outcome(status, WriteFailed);
}

ResultCode ReceiveBytes(LinkContext& context, std::uint8_t* buffer, std::uint32_t n,
                        std::uint32_t* moved) {
    if (n != 0) std::memset(buffer, 0, n);  // bytes not received read as 0
    std::uint32_t count = 0;
    const auto status = context.link.Incoming().Read(buffer, n, context.timeoutMs, &count);
    if (moved != nullptr) *moved = count;
    return Outcome(status, ReadFailed);
}

}  // namespace termlink
