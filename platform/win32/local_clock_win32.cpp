/*
 * Reads the system's local time once and returns its date and time to whole seconds.
 */
#include <windows.h>

#include "platform/local_clock.h"

namespace termlink::platform {

LocalDateTime LocalClock() {
    SYSTEMTIME local;
    ::GetLocalTime(&local);
    return LocalDateTime{local.wYear, local.wMonth,  local.wDay,
                         local.wHour, local.wMinute, local.wSecond};
}

}  // namespace termlink::platform
