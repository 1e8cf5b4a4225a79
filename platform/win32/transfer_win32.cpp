// One overlapped transfer: start it, wait for the link's time-out, cancel what is late, and
// return only once the driver has finished with the caller's buffer.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/native_handle.h"

namespace termlink::platform {

using win32::ToNative;

namespace {

template <typename StartTransfer>
TransferStatus RunTransfer(Handle handle, Handle event, std::uint32_t timeoutMs,
                           std::uint32_t* moved, StartTransfer start) {
    *moved = 0;
    const HANDLE device = ToNative(handle);
    OVERLAPPED transfer{};
    transfer.hEvent = ToNative(event);
    ResetEvent(transfer.hEvent);

    DWORD count = 0;
    if (start(device, &transfer, &count)) {
        *moved = count;
        return TransferStatus::Completed;
    }
    if (GetLastError() != ERROR_IO_PENDING) {
        return TransferStatus::Refused;
    }

    TransferStatus status = TransferStatus::Completed;
    const DWORD waited = WaitForSingleObject(transfer.hEvent, timeoutMs);
    if (waited != WAIT_OBJECT_0) {
        // A failed wait saw no completion either: cancel it like a late transfer, and do not
        // report it as finished.
        CancelIo(device);
        status = TransferStatus::TimedOut;
    }
    // Waits until the driver is done with the buffer (also after the cancel); a cancelled or
    // failed transfer still reports the bytes it moved.
    count = 0;
    GetOverlappedResult(device, &transfer, &count, TRUE);
    *moved = count;
    return status;
}

}  // namespace

TransferStatus Write(Handle handle, Handle event, const std::uint8_t* data, std::uint32_t n,
                     std::uint32_t timeoutMs, std::uint32_t* moved) {
    return RunTransfer(handle, event, timeoutMs, moved,
                       [data, n](HANDLE device, OVERLAPPED* transfer, DWORD* count) {
                           return WriteFile(device, data, n, count, transfer) != FALSE;
                       });
}

// The USB driver ends a read with the terminal's message by itself, so `packet` needs no
// handling here.
TransferStatus Read(Handle handle, Handle event, std::uint8_t* buf, std::uint32_t n,
                    std::uint32_t timeoutMs, bool /*packet*/, std::uint32_t* moved) {
    return RunTransfer(handle, event, timeoutMs, moved,
                       [buf, n](HANDLE device, OVERLAPPED* transfer, DWORD* count) {
                           return ReadFile(device, buf, n, count, transfer) != FALSE;
                       });
}

}  // namespace termlink::platform
