// Process priority, the thread-local slot and the thread's id.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "platform/platform.h"

namespace termlink::platform {
namespace {

// The hook that releases a value, and whether the slot is allocated: written at load and
// unload, read by every thread.
std::atomic<ThreadExitHook> releaseHook{nullptr};
std::atomic<bool> slotAllocated{false};

thread_local void* threadValue = nullptr;

// No thread-detach notification arrives outside a Windows DLL: this guard's destructor
// releases what a thread leaves in the slot when the thread ends.
struct ReleaseAtThreadEnd {
    ~ReleaseAtThreadEnd() { ReleaseThreadValue(); }
};
thread_local ReleaseAtThreadEnd releaseAtThreadEnd;

}  // namespace

void RaiseProcessPriority() {
    // Best effort: an unprivileged process may not raise its priority.
    errno = 0;
    int current = getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && current > -5) (void)setpriority(PRIO_PROCESS, 0, -5);
}

bool AllocateThreadSlot(ThreadExitHook releaseValue) {
    releaseHook = releaseValue;
    slotAllocated = true;
    return true;
}

void FreeThreadSlot() { slotAllocated = false; }

void* GetThreadValue() { return slotAllocated ? threadValue : nullptr; }

bool SetThreadValue(void* value) {
    if (!slotAllocated) return false;
    (void)&releaseAtThreadEnd;  // makes the guard of this thread
    threadValue = value;
    return true;
}

void ReleaseThreadValue() {
    void* value = std::exchange(threadValue, nullptr);
    const ThreadExitHook release = releaseHook;
    if (value != nullptr && release != nullptr) release(value);
}

std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(syscall(SYS_gettid)); }

}  // namespace termlink::platform
