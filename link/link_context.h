// The per-thread link context and the operations that open and close a link on it.
#pragma once

#include <cstdint>
#include <string>

#include "link/link.h"
#include "termlink.h"

namespace termlink {

// One per thread: the thread's link (open during a command, or between a legacy openport and
// closeport) and its progress settings.
struct LinkContext {
    Link link;
    std::int32_t progressMode = 0;      // 0 none, 1 callback, 2 window, 3 message
    std::uint32_t progressMessage = 0;  // registered message id (mode 3)
    std::uint32_t timeoutMs = 0;        // wait of one transfer
    std::int32_t deviceSelector = 0;    // last USB selector opened on the thread
    std::uintptr_t progressTarget = 0;  // callback or window handle

    bool LinkOpen() const { return link.IsOpen(); }
};

constexpr std::int32_t kUsbPort = TL_USB_PORT;
constexpr std::uint32_t kDefaultTimeoutMs = 3000;
// The wait for the handshake's echo: 20 ms. A build that runs its tests over an emulated serial
// line may set a longer one (see TERMLINK_HANDSHAKE_TIMEOUT_MS in link/CMakeLists.txt).
#ifndef TERMLINK_HANDSHAKE_TIMEOUT_MS
#define TERMLINK_HANDSHAKE_TIMEOUT_MS 20
#endif
constexpr std::uint32_t kHandshakeTimeoutMs = TERMLINK_HANDSHAKE_TIMEOUT_MS;
constexpr int kMaxUsbTerminals = 256;

// Library load/unload and thread notifications (called from the library entry point).
void OnProcessAttach();
void OnThreadAttach();
void OnThreadDetach();
void OnProcessDetach();

// The calling thread's context, created on first use (a thread that ran before the library
// was loaded has none yet). nullptr only when it cannot be allocated.
LinkContext* CurrentLinkContext();
// What a command returns when the thread has no context and none can be made: the link
// cannot be set up on this thread.
constexpr ResultCode kNoContextCode = TL_PORT_INIT_ERROR;

ResultCode OpenLink(LinkContext& context, std::int32_t port, std::int32_t deviceSelector);
void CloseLink(LinkContext& context);
void SetLinkTimeout(LinkContext& context, std::uint32_t ms);

ResultCode OpenSerialLink(LinkContext& context, std::int32_t port, std::uint8_t parity,
                          std::uint32_t baud);
ResultCode LinkHandshake(LinkContext& context);
ResultCode OpenUsbLink(LinkContext& context, std::int32_t deviceSelector);

// Device path of present terminal interface number index; devicePath may be null (then only
// presence is tested). 0 or NoDevice.
ResultCode FindUsbTerminal(std::string* devicePath, int index);

// Device selector of a device path (tlHashDeviceName).
std::int32_t HashDeviceName(const char* name);

}  // namespace termlink
