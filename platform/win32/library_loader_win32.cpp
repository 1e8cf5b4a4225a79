#include <windows.h>

#include "platform/library_loader.h"

namespace termlink::platform {

Handle LoadSharedLibrary(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') return kNoHandle;
    return reinterpret_cast<Handle>(::LoadLibraryA(fileName));
}

void* FindSharedLibraryEntry(Handle library, const char* entryName) {
    if (library == kNoHandle || entryName == nullptr) return nullptr;
    const FARPROC entry = ::GetProcAddress(reinterpret_cast<HMODULE>(library), entryName);
    return reinterpret_cast<void*>(entry);
}

void FreeSharedLibrary(Handle library) {
    if (library != kNoHandle) ::FreeLibrary(reinterpret_cast<HMODULE>(library));
}

}  // namespace termlink::platform
