#include <ctime>

#include "platform/local_clock.h"

namespace termlink::platform {

LocalDateTime LocalClock() {
    const time_t now = ::time(nullptr);
    struct tm local {};
    // localtime_r: callers on several threads at once must not share a result buffer.
    if (::localtime_r(&now, &local) == nullptr) return LocalDateTime{1970, 1, 1, 0, 0, 0};
    return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                         local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace termlink::platform
