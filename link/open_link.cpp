// Opening and closing a link: a COM port with the 'C' handshake, or a USB terminal picked by
// its device selector.
#include "link/link_context.h"
#include "link/transport.h"

namespace termlink {
namespace {

constexpr std::uint32_t kSerialQueueBytes = 16384;
constexpr std::uint32_t kSerialBaud = 115200;
constexpr std::uint32_t kSettleMs = 50;
constexpr std::uint8_t kHandshakeByte = 'C';

void CloseHandles(platform::Handle read, platform::Handle write) {
    platform::CloseDevice(read);
    if (write != read) platform::CloseDevice(write);
}

}  // namespace

void CloseLink(LinkContext& context) {
    CloseHandles(context.readHandle, context.writeHandle);
    context.readHandle = platform::kNoHandle;
    context.writeHandle = platform::kNoHandle;
}

ResultCode OpenSerialLink(LinkContext& context, std::int32_t port, std::uint8_t parity,
                          std::uint32_t baud) {
    context.readHandle = platform::kNoHandle;
    context.writeHandle = platform::kNoHandle;
    ResultCode result = Ok;
    platform::Handle handle = platform::OpenSerialPort(port);
    if (handle == platform::kNoHandle) {
        result = NoDevice;
    } else if (!platform::SetSerialQueues(handle, kSerialQueueBytes, kSerialQueueBytes) ||
               !platform::SetSerialLine(handle, baud, parity) || !platform::SetSerialTimeouts(handle)) {
        platform::CloseDevice(handle);
        result = PortInitError;
    } else {
        context.readHandle = handle;
        context.writeHandle = handle;
        context.timeoutMs = kDefaultTimeoutMs;
        context.SendBytes = SerialSendBytes;
        context.ReceiveBytes = SerialReceiveBytes;
    }
    // Also after a failed open: programs that probe ports one by one keep their usual pace.
    platform::SleepMs(kSettleMs);
    return result;
}

ResultCode LinkHandshake(LinkContext& context) {
    context.timeoutMs = kHandshakeTimeoutMs;
    const std::uint8_t request = kHandshakeByte;
    (void)SerialSendBytes(context, &request, 1, nullptr);
    std::uint8_t reply = 0;
    ResultCode received = SerialReceiveBytes(context, &reply, 1, nullptr);
    context.timeoutMs = kDefaultTimeoutMs;
    return received == Ok && reply == kHandshakeByte ? Ok : ProtocolError;
}

ResultCode FindUsbTerminal(std::string* devicePath, int index) {
    return platform::FindUsbInterface(index, devicePath) ? Ok : NoDevice;
}

ResultCode OpenUsbLink(LinkContext& context, std::int32_t deviceSelector) {
    context.readHandle = platform::kNoHandle;
    context.writeHandle = platform::kNoHandle;

    std::string path;
    if (deviceSelector == 0) {
        if (FindUsbTerminal(&path, 0) != Ok) return NoDevice;
    } else {
        bool found = false;
        for (int index = 0; index < kMaxUsbTerminals && !found; ++index) {
            if (FindUsbTerminal(&path, index) != Ok) return NoDevice;
            found = HashDeviceName(path.c_str()) == deviceSelector;
        }
        if (!found) return NoDevice;
    }

    context.readHandle = platform::OpenUsbPipe(path, 2);
    if (context.readHandle != platform::kNoHandle) context.writeHandle = platform::OpenUsbPipe(path, 3);
    if (context.writeHandle == platform::kNoHandle) {
        CloseLink(context);
        return PortInUse;
    }
    context.timeoutMs = kDefaultTimeoutMs;
    context.deviceSelector = deviceSelector;
    context.SendBytes = UsbSendBytes;
    context.ReceiveBytes = UsbReceiveBytes;
    platform::SleepMs(kSettleMs);
    return Ok;
}

ResultCode OpenLink(LinkContext& context, std::int32_t port, std::int32_t deviceSelector) {
    // A link still held on this thread (a legacy openport) is released once the new open has
    // been tried, so its handles never leak; a port it holds is still busy during the attempt.
    const platform::Handle heldRead = context.readHandle;
    const platform::Handle heldWrite = context.writeHandle;

    ResultCode result;
    if (port == kUsbPort) {
        result = OpenUsbLink(context, deviceSelector);
    } else {
        result = OpenSerialLink(context, port, 0, kSerialBaud);
        if (result == Ok && LinkHandshake(context) != Ok) {
            CloseLink(context);
            result = ProtocolError;
        }
    }
    CloseHandles(heldRead, heldWrite);
    return result;
}

}  // namespace termlink
