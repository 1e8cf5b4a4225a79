// Conversions between the platform layer's Handle and the Win32 HANDLE it stands for, and an
// owner that closes a HANDLE while an open call is still putting a Device together.
#pragma once

#include <windows.h>

#include <utility>

#include "platform/platform.h"

namespace termlink::platform::win32 {

inline HANDLE ToNative(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

// Win32 reports failure as NULL or as INVALID_HANDLE_VALUE depending on the call; both mean
// "none" above this layer.
inline Handle FromNative(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return kNoHandle;
    }
    return reinterpret_cast<Handle>(handle);
}

// Closes its handle when it goes, unless Release hands it on. Move-only.
class UniqueHandle {
public:
    explicit UniqueHandle(HANDLE handle) : handle_(FromNative(handle)) {}
    UniqueHandle(UniqueHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, kNoHandle)) {}
    UniqueHandle& operator=(UniqueHandle&&) = delete;
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() {
        if (handle_ != kNoHandle) CloseHandle(ToNative(handle_));
    }

    explicit operator bool() const { return handle_ != kNoHandle; }
    HANDLE Get() const { return ToNative(handle_); }
    Handle Release() { return std::exchange(handle_, kNoHandle); }

private:
    Handle handle_;
};

// The event of a device's overlapped transfers: manual reset, not signalled.
inline UniqueHandle CreateTransferEvent() {
    return UniqueHandle(CreateEventA(nullptr, TRUE, FALSE, nullptr));
}

}  // namespace termlink::platform::win32
