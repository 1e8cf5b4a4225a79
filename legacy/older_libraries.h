// The four older communication libraries whose exports this library also offers: their file
// names, their process-wide handles (filled at load time or on first use) and their entries.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace termlink::legacy {

enum class OlderLibrary : std::uint8_t { Pendlink, Quorlink, Tarnlink, Orvlink2 };

// In the order of the load and unload steps.
constexpr OlderLibrary kOlderLibraries[] = {OlderLibrary::Pendlink, OlderLibrary::Quorlink,
                                            OlderLibrary::Tarnlink, OlderLibrary::Orvlink2};

// "pendlink.dll", "quorlink.dll", "tarnlink.dll", "orvlink2.dll".
const char* OlderLibraryFileName(OlderLibrary library);

// The library's handle, loading it by file name when the process has none yet (from the
// folders that platform/library_loader.h names: never the current folder); kNoHandle when
// it cannot be loaded, or when the file found is this library itself (installed under the
// older name). Any thread; two threads loading at once end up with one handle.
platform::Handle LoadOlderLibrary(OlderLibrary library);

// The entry point named entryName of the library (loaded on demand); nullptr when the library
// cannot be loaded or has no such entry.
void* FindOlderEntry(OlderLibrary library, const char* entryName);

// Gives the handle back and empties it; nothing happens when the process has none.
void ReleaseOlderLibrary(OlderLibrary library);

}  // namespace termlink::legacy
