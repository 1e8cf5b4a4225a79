// Sleeping and the monotonic clock.
#include <time.h>

#include <cerrno>

#include "platform/platform.h"

namespace termlink::platform {

void SleepMs(std::uint32_t ms) {
    timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // An interrupted nanosleep leaves the unslept time in t, so the retry sleeps only the rest.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {}
}

std::uint64_t MonotonicMs() {
    timespec t{};
    // Setting the wall clock does not move this one, so deadlines computed from it hold.
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000u +
           static_cast<std::uint64_t>(t.tv_nsec) / 1000000u;
}

}  // namespace termlink::platform
