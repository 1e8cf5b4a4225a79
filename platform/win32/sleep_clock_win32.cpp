// Sleeping and the monotonic clock.
#include <windows.h>

#include "platform/platform.h"

namespace termlink::platform {

void SleepMs(std::uint32_t ms) { Sleep(ms); }

std::uint64_t MonotonicMs() { return GetTickCount64(); }

}  // namespace termlink::platform
