#include "base/export_guard.h"
#include "legacy/legacy_lifecycle.h"
#include "legacy/match_cache.h"
#include "legacy/older_libraries.h"

namespace termlink::legacy {

void OnProcessAttach() {
    // Runs in the library's entry point: a load that fails to allocate is a load that failed.
    for (OlderLibrary library : kOlderLibraries) {
        (void)CallWithoutThrowing(platform::kNoHandle, [&] { return LoadOlderLibrary(library); });
    }
}

void OnProcessDetach() {
    ReleaseOlderLibrary(OlderLibrary::Pendlink);
    ReleaseOlderLibrary(OlderLibrary::Quorlink);
    ReleaseOlderLibrary(OlderLibrary::Tarnlink);
    ReleaseMatchCache();
    ReleaseOlderLibrary(OlderLibrary::Orvlink2);
}

}  // namespace termlink::legacy
