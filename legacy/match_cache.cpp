#include "legacy/match_cache.h"

#include <new>

namespace termlink::legacy {
namespace {

// Lives from its first use to the unload step, not to static destruction: a plain pointer
// keeps the unload step the only place that frees it.
HcMatchCache* gMatchCache = nullptr;

}  // namespace

HcMatchCache* AcquireMatchCache() {
    if (gMatchCache == nullptr) gMatchCache = new (std::nothrow) HcMatchCache();
    return gMatchCache;
}

HcMatchCache* ExistingMatchCache() { return gMatchCache; }

void ReleaseMatchCache() {
    delete gMatchCache;
    gMatchCache = nullptr;
}

void ClearMatchCache(HcMatchCache& cache) { cache = HcMatchCache{}; }

bool AddMatch(HcMatchCache& cache, const HcFileRecord& record) {
    if (cache.matchCount < 0 || cache.matchCount >= kMatchSlots) return false;
    cache.records[cache.matchCount] = record;
    ++cache.matchCount;
    return true;
}

bool NextMatch(HcMatchCache& cache, HcFileRecord& record) {
    if (cache.cursor < 0 || cache.cursor >= cache.matchCount) return false;
    record = cache.records[cache.cursor];
    ++cache.cursor;
    return true;
}

}  // namespace termlink::legacy
