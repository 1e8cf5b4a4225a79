// POSIX files and folders: stat() answers "does it exist", mkdir() makes one folder.
#include "platform/platform.h"

#include <sys/stat.h>

namespace termlink::platform {

char PathSeparator() { return '/'; }

bool PathExists(const char* path) {
    struct stat attributes;
    return ::stat(path, &attributes) == 0;
}

bool MakeFolder(const char* path) { return ::mkdir(path, 0777) == 0; }

}  // namespace termlink::platform
