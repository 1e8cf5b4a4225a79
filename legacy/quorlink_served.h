// The served paths of quorlink's exports that do more than one terminal operation: the system
// information and its report, the directory information and the match cache. Results as
// kQuorlink reports them (legacy/families.h).
#pragma once

#include <cstdint>

#include "termlink_legacy.h"

namespace termlink::legacy {

// The clock and system items 1 (disk total) and 3 (disk used) into info (may be null), then
// the report into reportPath (null, or a file that cannot be created: no report). 0 or 12.
std::int32_t ServeSysInfo(std::int32_t port, const char* reportPath, HcSysInfo* info);

// Count and total size of the files matching pattern, and their HcFileRecords into
// listingPath (may be null). 0, or 12 with count and totalSize untouched.
std::int32_t ServeDirInfo(std::int32_t port, const char* pattern, const char* listingPath,
                          std::int32_t* count, std::int32_t* totalSize);

// Fills the match cache with the files matching pattern (the first 255) and hands out the
// first into record (all zero when none matched). 0, or 12 with the cache as it was.
std::int32_t ServeFirstMatch(std::int32_t port, const char* pattern, HcFileRecord* record);

// The next match of the cache into record. 0, or 2 when there is none (record untouched).
std::int32_t ServeNextMatch(HcFileRecord* record);

}  // namespace termlink::legacy
