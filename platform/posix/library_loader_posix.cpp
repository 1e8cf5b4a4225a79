#include <dlfcn.h>

#include <cstring>
#include <string>

#include "platform/library_loader.h"

namespace termlink::platform {

Handle LoadSharedLibrary(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') return kNoHandle;
    // Local binding: an older library's names must not stand in for this library's own.
    constexpr int kMode = RTLD_NOW | RTLD_LOCAL;
    void* library = ::dlopen(fileName, kMode);
    if (library == nullptr && std::strchr(fileName, '/') == nullptr) {
        // A bare file name is also looked for in the current folder, as Windows does.
        library = ::dlopen((std::string("./") + fileName).c_str(), kMode);
    }
    return reinterpret_cast<Handle>(library);
}

void* FindSharedLibraryEntry(Handle library, const char* entryName) {
    if (library == kNoHandle || entryName == nullptr) return nullptr;
    return ::dlsym(reinterpret_cast<void*>(library), entryName);
}

void FreeSharedLibrary(Handle library) {
    if (library != kNoHandle) ::dlclose(reinterpret_cast<void*>(library));
}

}  // namespace termlink::platform
