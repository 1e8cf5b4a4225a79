// The folder of an output file.
#include "tables/output_folder.h"

#include <cstring>

#include "platform/platform.h"
#include "protocol/path.h"

namespace termlink {

void MakeFolderOfFile(const char* path) {
    char folder[kPathBufferBytes];
    if (FolderPart(path, folder) && !platform::PathExists(folder)) CreateFolderPath(folder);
}

bool UsablePath(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    // Longer paths would be cut by the system, naming another file: refused instead.
    return std::strlen(path) <= kLongestPath;
}

}  // namespace termlink
