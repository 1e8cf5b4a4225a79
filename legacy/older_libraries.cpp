#include "legacy/older_libraries.h"

#include <atomic>
#include <cstddef>
#include <iterator>

#include "platform/library_loader.h"
#include "termlink.h"

namespace termlink::legacy {
namespace {

// Process-wide; trivially destructible, so no static destructor races the unload step.
std::atomic<platform::Handle> gHandles[std::size(kOlderLibraries)];

std::atomic<platform::Handle>& HandleOf(OlderLibrary library) {
    return gHandles[static_cast<std::size_t>(library)];
}

// This library installed under an older library's file name finds itself by that name; its
// entries would then forward to themselves without end.
bool IsThisLibrary(platform::Handle library) {
    return platform::FindSharedLibraryEntry(library, "tlCheckPort") ==
           reinterpret_cast<void*>(&tlCheckPort);
}

}  // namespace

const char* OlderLibraryFileName(OlderLibrary library) {
    switch (library) {
    case OlderLibrary::Pendlink: return "pendlink.dll";
    case OlderLibrary::Quorlink: return "quorlink.dll";
    case OlderLibrary::Tarnlink: return "tarnlink.dll";
    case OlderLibrary::Orvlink2: return "orvlink2.dll";
    }
    return "";
}

platform::Handle LoadOlderLibrary(OlderLibrary library) {
    std::atomic<platform::Handle>& slot = HandleOf(library);
    const platform::Handle present = slot.load(std::memory_order_acquire);
    if (present != platform::kNoHandle) return present;

    const platform::Handle loaded = platform::LoadSharedLibrary(OlderLibraryFileName(library));
    if (loaded == platform::kNoHandle) return platform::kNoHandle;
    if (IsThisLibrary(loaded)) {
        platform::FreeSharedLibrary(loaded);
        return platform::kNoHandle;
    }
    platform::Handle expected = platform::kNoHandle;
    if (!slot.compare_exchange_strong(expected, loaded, std::memory_order_acq_rel)) {
        // Another thread stored the library first: keep one reference only.
        platform::FreeSharedLibrary(loaded);
        return expected;
    }
    return loaded;
}

void* FindOlderEntry(OlderLibrary library, const char* entryName) {
    const platform::Handle handle = LoadOlderLibrary(library);
    if (handle == platform::kNoHandle) return nullptr;
    return platform::FindSharedLibraryEntry(handle, entryName);
}

void ReleaseOlderLibrary(OlderLibrary library) {
    platform::FreeSharedLibrary(HandleOf(library).exchange(platform::kNoHandle));
}

}  // namespace termlink::legacy
