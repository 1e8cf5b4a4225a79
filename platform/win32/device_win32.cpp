// An open port or pipe: one overlapped transfer at a time (start it, wait for the link's
// time-out, cancel what is late, return only once the driver has finished with the caller's
// buffer), the USB pipe's recovery request after a refusal, and closing.
#include <windows.h>

#include <utility>

#include "platform/platform.h"
#include "platform/win32/native_handle.h"

namespace termlink::platform {

using win32::ToNative;

namespace {

// Pipe recovery request of the terminal's driver: device type 0x22, function 2, buffered,
// any access.
constexpr DWORD kPipeRecoveryRequest = 0x220008;

// The request carries no data; a driver that has not finished it by then is cancelled, so
// the record on the stack is never used after return.
constexpr DWORD kRecoveryWaitMs = 1000;

void RecoverPipe(HANDLE pipe, HANDLE event) {
    OVERLAPPED request{};
    request.hEvent = event;
    if (event != nullptr) {
        ResetEvent(request.hEvent);
    }
    DWORD returned = 0;
    if (DeviceIoControl(pipe, kPipeRecoveryRequest, nullptr, 0, nullptr, 0, &returned, &request)) {
        return;
    }
    if (GetLastError() != ERROR_IO_PENDING) {
        return;
    }
    if (WaitForSingleObject(request.hEvent, kRecoveryWaitMs) != WAIT_OBJECT_0) {
        CancelIo(pipe);
    }
    GetOverlappedResult(pipe, &request, &returned, TRUE);
}

// One transfer on device; on a USB pipe (recoverPipe) a refusal is followed by the recovery
// request.
template <typename StartTransfer>
TransferStatus RunTransfer(HANDLE device, HANDLE event, bool recoverPipe, std::uint32_t timeoutMs,
                           std::uint32_t* moved, StartTransfer start) {
    *moved = 0;
    OVERLAPPED transfer{};
    transfer.hEvent = event;
    ResetEvent(transfer.hEvent);

    DWORD count = 0;
    if (start(device, &transfer, &count)) {
        *moved = count;
        return TransferStatus::Completed;
    }
    if (GetLastError() != ERROR_IO_PENDING) {
        if (recoverPipe) RecoverPipe(device, event);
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

void Device::Close() noexcept {
    if (handle_ != kNoHandle) CloseHandle(ToNative(std::exchange(handle_, kNoHandle)));
    if (waitHandle_ != kNoHandle) CloseHandle(ToNative(std::exchange(waitHandle_, kNoHandle)));
}

TransferStatus Device::Write(const std::uint8_t* data, std::uint32_t n, std::uint32_t timeoutMs,
                             std::uint32_t* moved) {
    return RunTransfer(ToNative(handle_), ToNative(waitHandle_), kind_ == Kind::UsbPipe, timeoutMs,
                       moved, [data, n](HANDLE device, OVERLAPPED* transfer, DWORD* count) {
                           return WriteFile(device, data, n, count, transfer) != FALSE;
                       });
}

// The USB driver ends a read with the terminal's message by itself: a pipe read needs nothing
// of its own here.
TransferStatus Device::Read(std::uint8_t* buffer, std::uint32_t n, std::uint32_t timeoutMs,
                            std::uint32_t* moved) {
    return RunTransfer(ToNative(handle_), ToNative(waitHandle_), kind_ == Kind::UsbPipe, timeoutMs,
                       moved, [buffer, n](HANDLE device, OVERLAPPED* transfer, DWORD* count) {
                           return ReadFile(device, buffer, n, count, transfer) != FALSE;
                       });
}

}  // namespace termlink::platform
