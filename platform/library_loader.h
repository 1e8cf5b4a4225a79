// Loading other shared libraries by file name and finding their entry points by name.
// Windows: LoadLibraryA (the system's usual search), GetProcAddress, FreeLibrary.
// POSIX: dlopen under the same file name (the loader's usual search: LD_LIBRARY_PATH, the
// run path, the system folders), then the same name in the current folder; dlsym; dlclose.
// Threads: any thread; each load and free counts one reference of its own.
#pragma once

#include "platform/platform.h"

namespace termlink::platform {

// A handle of the library, or kNoHandle when it cannot be loaded. Every successful load
// takes one reference, given back by FreeSharedLibrary.
Handle LoadSharedLibrary(const char* fileName);

// The address of the entry point named entryName, nullptr when the library has none.
void* FindSharedLibraryEntry(Handle library, const char* entryName);

// Gives back one reference. Harmless on kNoHandle.
void FreeSharedLibrary(Handle library);

}  // namespace termlink::platform
