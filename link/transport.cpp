#include "link/transport.h"

#include <cstring>

namespace termlink {
namespace {

ResultCode Outcome(platform::TransferStatus status, ResultCode refused) {
    switch (status) {
        case platform::TransferStatus::Completed: return Ok;
        case platform::TransferStatus::TimedOut: return Timeout;
        case platform::TransferStatus::Refused: break;
    }
    return refused;
}

ResultCode Send(LinkContext& context, const std::uint8_t* data, std::uint32_t n,
                std::uint32_t* moved, bool usb) {
    std::uint32_t count = 0;
    auto status = platform::Write(context.writeHandle, context.ioEvent, data, n, context.timeoutMs, &count);
    if (moved != nullptr) *moved = count;
    if (status == platform::TransferStatus::Refused && usb) {
        platform::RecoverUsbPipe(context.writeHandle, context.ioEvent);
    }
    return Outcome(status, WriteFailed);
}

ResultCode Receive(LinkContext& context, std::uint8_t* buffer, std::uint32_t n,
                   std::uint32_t* moved, bool usb) {
    if (n != 0) std::memset(buffer, 0, n);  // bytes not received read as 0
    std::uint32_t count = 0;
    auto status = platform::Read(context.readHandle, context.ioEvent, buffer, n, context.timeoutMs, usb, &count);
    if (moved != nullptr) *moved = count;
    if (status == platform::TransferStatus::Refused && usb) {
        platform::RecoverUsbPipe(context.readHandle, context.ioEvent);
    }
    return Outcome(status, ReadFailed);
}

}  // namespace

ResultCode SerialSendBytes(LinkContext& context, const std::uint8_t* data, std::uint32_t n,
                           std::uint32_t* moved) {
    return Send(context, data, n, moved, false);
}

ResultCode SerialReceiveBytes(LinkContext& context, std::uint8_t* buffer, std::uint32_t n,
                              std::uint32_t* moved) {
    return Receive(context, buffer, n, moved, false);
}

ResultCode UsbSendBytes(LinkContext& context, const std::uint8_t* data, std::uint32_t n,
                        std::uint32_t* moved) {
    return Send(context, data, n, moved, true);
}

ResultCode UsbReceiveBytes(LinkContext& context, std::uint8_t* buffer, std::uint32_t n,
                           std::uint32_t* moved) {
    return Receive(context, buffer, n, moved, true);
}

}  // namespace termlink
