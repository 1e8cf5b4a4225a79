// Process priority, the thread-local slot, events, handle closing and the clock.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/native_handle.h"

namespace termlink::platform {

using win32::FromNative;
using win32::ToNative;

namespace {
// Index of the thread-local slot: written at process attach and detach only.
DWORD threadSlot = TLS_OUT_OF_INDEXES;
}  // namespace

void RaiseProcessPriority() { SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS); }

bool AllocateThreadSlot() {
    if (threadSlot != TLS_OUT_OF_INDEXES) {
        return true;
    }
    threadSlot = TlsAlloc();
    return threadSlot != TLS_OUT_OF_INDEXES;
}

void FreeThreadSlot() {
    if (threadSlot != TLS_OUT_OF_INDEXES) {
        TlsFree(threadSlot);
        threadSlot = TLS_OUT_OF_INDEXES;
    }
}

void* GetThreadValue() {
    if (threadSlot == TLS_OUT_OF_INDEXES) {
        return nullptr;
    }
    return TlsGetValue(threadSlot);
}

bool SetThreadValue(void* value) {
    if (threadSlot == TLS_OUT_OF_INDEXES) {
        return false;
    }
    return TlsSetValue(threadSlot, value) != FALSE;
}

std::uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

void SleepMs(std::uint32_t ms) { Sleep(ms); }

Handle CreateIoEvent() { return FromNative(CreateEventA(nullptr, TRUE, FALSE, nullptr)); }

void CloseIoEvent(Handle event) {
    if (event != kNoHandle) {
        CloseHandle(ToNative(event));
    }
}

void CloseDevice(Handle handle) {
    if (handle != kNoHandle) {
        CloseHandle(ToNative(handle));
    }
}

std::uint64_t MonotonicMs() { return GetTickCount64(); }

}  // namespace termlink::platform
