// Opening and closing a link: a COM port with the 'C' handshake, or a USB terminal picked by
// its device selector.
#include <utility>

#include "link/link_context.h"
#include "link/transport.h"

namespace termlink {
namespace {

constexpr std::uint32_t kSerialBaud = 115200;
constexpr std::uint32_t kSettleMs = 50;
constexpr std::uint8_t kHandshakeByte = 'C';

// Device selector 0 is the first terminal listed; any other is the one whose path hashes to it.
bool PickUsbTerminal(std::int32_t deviceSelector, std::string* path) {
    if (deviceSelector == 0) return FindUsbTerminal(path, 0) == Ok;
    for (int index = 0; index < kMaxUsbTerminals; ++index) {
        if (FindUsbTerminal(path, index) != Ok) return false;
        if (HashDeviceName(path->c_str()) == deviceSelector) return true;
    }
    return false;
}

}  // namespace

void CloseLink(LinkContext& context) { context.link = Link(); }

ResultCode OpenSerialLink(LinkContext& context, std::int32_t port, std::uint8_t parity,
                          std::uint32_t baud) {
    context.link = Link();
    platform::Device opened;
    const platform::SerialOpenStatus status = platform::OpenSerialPort(port, baud, parity, &opened);
    // The pause comes after a failed open too: every serial open costs the same 50 ms, so callers
    // that probe port after port (tlCheckPort, the legacy probe) keep the timing they rely on.
    platform::SleepMs(kSettleMs);
    switch (status) {
    case platform::SerialOpenStatus::NotAvailable: return NoDevice;
    case platform::SerialOpenStatus::SetupRefused: return PortInitError;
    case platform::SerialOpenStatus::Opened: break;
    }
    context.link = Link::Serial(std::move(opened));
    context.timeoutMs = kDefaultTimeoutMs;
    return Ok;
}

ResultCode LinkHandshake(LinkContext& context) {
    context.timeoutMs = kHandshakeTimeoutMs;
    const std::uint8_t request = kHandshakeByte;
    (void)SendBytes(context, &request, 1, nullptr);
    std::uint8_t reply = 0;
    ResultCode received = ReceiveBytes(context, &reply, 1, nullptr);
    context.timeoutMs = kDefaultTimeoutMs;
    return received == Ok && reply == kHandshakeByte ? Ok : ProtocolError;
}

ResultCode FindUsbTerminal(std::string* devicePath, int index) {
    return platform::FindUsbInterface(index, devicePath) ? Ok : NoDevice;
}

ResultCode OpenUsbLink(LinkContext& context, std::int32_t deviceSelector) {
    context.link = Link();
    std::string path;
    if (!PickUsbTerminal(deviceSelector, &path)) return NoDevice;

    platform::Device readPipe = platform::OpenUsbPipe(path, 2);
    if (!readPipe.IsOpen()) return PortInUse;
    platform::Device writePipe = platform::OpenUsbPipe(path, 3);
    if (!writePipe.IsOpen()) return PortInUse;
    context.link = Link::Usb(std::move(readPipe), std::move(writePipe));
    context.timeoutMs = kDefaultTimeoutMs;
    context.deviceSelector = deviceSelector;
    platform::SleepMs(kSettleMs);
    return Ok;
}

ResultCode OpenLink(LinkContext& context, std::int32_t port, std::int32_t deviceSelector) {
    // A link still held on this thread (a legacy openport) is taken out of the context and
    // released once the new open has been tried, so its handles never leak; a port it holds is
    // still busy during the attempt.
    const Link held = std::move(context.link);

    if (port == kUsbPort) return OpenUsbLink(context, deviceSelector);
    const ResultCode opened = OpenSerialLink(context, port, 0, kSerialBaud);
    if (opened != Ok) return opened;
    if (LinkHandshake(context) != Ok) {
        CloseLink(context);
        return ProtocolError;
    }
    return Ok;
}

}  // namespace termlink
