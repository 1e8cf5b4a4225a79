// Conversions between the platform layer's Handle and the Win32 HANDLE it stands for.
#pragma once

#include <windows.h>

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

}  // namespace termlink::platform::win32
