// Process priority, the thread-local slot and the thread's id.
#include <windows.h>

#include "platform/platform.h"

namespace termlink::platform {

namespace {
// The slot's index and the hook that releases a value: written at load and unload only.
DWORD threadSlot = TLS_OUT_OF_INDEXES;
ThreadExitHook releaseHook = nullptr;
}  // namespace

void RaiseProcessPriority() { SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS); }

bool AllocateThreadSlot(ThreadExitHook releaseValue) {
    releaseHook = releaseValue;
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

// Windows tells a DLL that a thread ends only through its thread-detach notification, whose
// step calls this; a program that links the layers statically releases nothing at thread end.
void ReleaseThreadValue() {
    void* value = GetThreadValue();
    if (value == nullptr) {
        return;
    }
    SetThreadValue(nullptr);
    if (releaseHook != nullptr) {
        releaseHook(value);
    }
}

std::uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

}  // namespace termlink::platform
