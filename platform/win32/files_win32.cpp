// Win32 files and folders: the attribute query answers "does it exist", CreateDirectoryA
// makes one folder.
#include "platform/platform.h"

#include <windows.h>

namespace termlink::platform {

char PathSeparator() { return '\\'; }

bool PathExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool MakeFolder(const char* path) { return CreateDirectoryA(path, nullptr) != FALSE; }

}  // namespace termlink::platform
