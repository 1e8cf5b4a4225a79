// POSIX files and folders: stat() answers "does it exist", mkdir() makes one folder.
#include "platform/platform.h"

#include <sys/stat.h>
#include <time.h>

namespace termlink::platform {

char PathSeparator() { return '/'; }

bool PathExists(const char* path) {
    struct stat attributes;
    return ::stat(path, &attributes) == 0;
}

bool MakeFolder(const char* path) { return ::mkdir(path, 0777) == 0; }

CalendarDate LocalDate() {
    const time_t now = ::time(nullptr);
    struct tm local {};
    // localtime_r, not localtime: conversions may run on several threads at once.
    if (::localtime_r(&now, &local) == nullptr) return CalendarDate{1970, 1, 1};
    return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace termlink::platform
