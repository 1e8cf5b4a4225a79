#include "legacy/legacy_lifecycle.h"
#include "legacy/match_cache.h"
#include "legacy/older_libraries.h"

namespace termlink::legacy {

void OnProcessAttach() {
    for (OlderLibrary library : kOlderLibraries) (void)LoadOlderLibrary(library);
}

void OnProcessDetach() {
    ReleaseOlderLibrary(OlderLibrary::Pendlink);
    ReleaseOlderLibrary(OlderLibrary::Quorlink);
    ReleaseOlderLibrary(OlderLibrary::Tarnlink);
    ReleaseMatchCache();
    ReleaseOlderLibrary(OlderLibrary::Orvlink2);
}

}  // namespace termlink::legacy
