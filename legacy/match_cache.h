// HcMatchCache: the files that the last served GetHcFileInfo matched, walked by
// GetHcNextFileInfo. One per process, made by the first GetHcFileInfo that gets a listing and
// released when the library unloads. Not guarded: callers keep it to one thread at a time.
#pragma once

#include <cstdint>

#include "termlink_legacy.h"

namespace termlink::legacy {

constexpr int kMatchSlots = 255;

struct HcMatchCache {
    std::int32_t matchCount = 0;  // filled slots
    std::int32_t cursor = 0;      // index of the next slot to hand out
    HcFileRecord records[kMatchSlots] = {};
};

// The process's cache, made (empty) if it has none; nullptr only when it cannot be allocated.
HcMatchCache* AcquireMatchCache();

// The process's cache, or nullptr when none was made since the library loaded.
HcMatchCache* ExistingMatchCache();

// Releases the cache and marks it absent.
void ReleaseMatchCache();

// Empties the cache: count 0, cursor 0, every slot zero.
void ClearMatchCache(HcMatchCache& cache);

// Appends a match; false, with nothing stored, once all slots are taken.
bool AddMatch(HcMatchCache& cache, const HcFileRecord& record);

// Copies the next match into record and moves the cursor; false when there is none.
bool NextMatch(HcMatchCache& cache, HcFileRecord& record);

}  // namespace termlink::legacy
