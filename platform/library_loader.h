// Loading other shared libraries (the older libraries whose exports this library also serves)
// by file name, and finding their entry points by name.
//
// Where a bare file name is looked for, in this order; the first file that loads is taken:
//   1. the application's folder (that of the process's program file);
//   2. this library's own folder (that of the module holding this code; the same folder as 1
//      when the code is linked into the program itself);
//   3. Windows: the system folder, the 16-bit system folder and the Windows folder.
//      POSIX: the dynamic loader's own search for the name (LD_LIBRARY_PATH, the run path, its
//      cache, the system folders).
// Never the current folder, never PATH: a file of that name dropped into a folder the user
// works in (a download folder, a shared folder) must not run inside every program that uses
// this library. Installations that keep the older libraries beside the program, beside this
// library or in the system folders go on working.
//
// Windows loads each candidate by its full path, and the loaded library's own dependencies are
// looked for in its folder first (LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR with the default folders
// where the system offers it, LOAD_WITH_ALTERED_SEARCH_PATH on systems without it).
//
// Threads: any thread; each load and free counts one reference of its own.
#pragma once

#include "platform/platform.h"

namespace termlink::platform {

// A bare file name is looked for as above; a full path (Windows: "X:\..." or "\\server\...",
// POSIX: "/...") is loaded from there alone. A name with a relative folder in it would be read
// against the current folder, so it is refused, as are absent and empty names. kNoHandle when
// nothing loads. Every successful load takes one reference, given back by FreeSharedLibrary.
Handle LoadSharedLibrary(const char* fileName);

// The address of the entry point named entryName, nullptr when the library has none.
void* FindSharedLibraryEntry(Handle library, const char* entryName);

// Gives back one reference. Harmless on kNoHandle.
void FreeSharedLibrary(Handle library);

}  // namespace termlink::platform
