/*
 * Carries out the handheld calls on a port that the probe has already found, and turns the outcome
 * into the handheld result values. Directory and file searches fetch the terminal's list, filter
 * it by pattern and convert each match to an HcFileRecord. A first-match call refills the match
 * cache and takes one record from it; next-match calls take the rest without contacting the
 * terminal. Null output pointers are skipped, and the call still succeeds.
 */
#include "legacy/handheld_served.h"

#include <cstring>
#include <string>
#include <vector>

#include "legacy/clock_text.h"
#include "legacy/file_pattern.h"
#include "legacy/file_records.h"
#include "legacy/match_cache.h"
#include "legacy/output_file.h"
#include "legacy/served_lists.h"
#include "legacy/system_report.h"

namespace termlink::legacy {
namespace {

constexpr std::int32_t kDiskTotalItem = 1;
constexpr std::int32_t kDiskUsedItem = 3;
constexpr std::size_t kItemBufferBytes = 256;

// A system item taken as a 4-byte little-endian number: a shorter reply gives the value of the
// bytes received (the rest of the buffer is zero), a longer one its first 4 bytes.
ResultCode ReadSystemNumber(std::int32_t port, std::int32_t item, std::uint32_t* value) {
    // For example, a reply of the two bytes 0x34 0x12 gives 0x1234, or 4660. On failure value is
    // left as it was.
    std::uint8_t buffer[kItemBufferBytes] = {};
    const ResultCode result = tlGetMachSysInfo(port, item, reinterpret_cast<char*>(buffer));
    if (result != Ok) return result;
    *value = static_cast<std::uint32_t>(buffer[0]) | (static_cast<std::uint32_t>(buffer[1]) << 8) |
             (static_cast<std::uint32_t>(buffer[2]) << 16) |
             (static_cast<std::uint32_t>(buffer[3]) << 24);
    return Ok;
}

}  // namespace

std::int32_t ServeSysInfo(std::int32_t port, const char* reportPath, HcSysInfo* info) {
    TerminalDateTime clock{};
    // All three terminal reads come before any output, so a failure leaves both info and the
    // report file untouched.
    if (tlGetDateTime(port, clock.data()) != Ok) return kHandheldFailed;
    std::uint32_t diskTotal = 0;
    std::uint32_t diskUsed = 0;
    if (ReadSystemNumber(port, kDiskTotalItem, &diskTotal) != Ok) return kHandheldFailed;
    if (ReadSystemNumber(port, kDiskUsedItem, &diskUsed) != Ok) return kHandheldFailed;

    const HcSysInfo filled = MakeSysInfo(diskTotal, diskUsed, clock);
    if (info != nullptr) std::memcpy(info, &filled, sizeof filled);
    const std::string report = FormatSystemReport(filled);
    (void)WriteNewFile(reportPath, report.data(), report.size());  // no report is no failure
    return kHandheldDone;
}

std::int32_t ServeDirInfo(std::int32_t port, const char* pattern, const char* listingPath,
                          std::int32_t* count, std::int32_t* totalSize) {
    // A null pattern is not an error: it matches nothing, so a successful fetch gives a count and
    // total of 0.
    const FilePattern filter(pattern);
    const FetchedList list = FetchList(port, false);
    if (list.result != Ok) return kHandheldFailed;

    std::vector<HcFileRecord> listing;
    std::uint32_t total = 0;  // wraps, as a 32-bit sum does
    for (std::int32_t i = 0; i < list.count; ++i) {
        const FileInfoRecord& file = list.files[i];
        if (!filter.Matches(file.name)) continue;
        total += file.size;
        HcFileRecord record;
        FillHcFileRecord(file, record);
        listing.push_back(record);
    }
    if (listingPath != nullptr) {
        // A listing that cannot be written leaves no file; the counts are still given.
        (void)WriteNewFile(listingPath, listing.data(), listing.size() * sizeof(HcFileRecord));
    }
    if (count != nullptr) *count = static_cast<std::int32_t>(listing.size());
    // The unsigned sum is handed over in a signed field, so a total of 2 GiB or more reads as
    // negative.
    if (totalSize != nullptr) *totalSize = static_cast<std::int32_t>(total);
    return kHandheldDone;
}

std::int32_t ServeFirstMatch(std::int32_t port, const char* pattern, HcFileRecord* record) {
    const FilePattern filter(pattern);
    const FetchedList list = FetchList(port, false);
    if (list.result != Ok) return kHandheldFailed;

    HcMatchCache* cache = AcquireMatchCache();
    if (cache == nullptr) return kHandheldFailed;
    // Cleared after the fetch has succeeded, so a failed search leaves the matches of the previous
    // one available.
    ClearMatchCache(*cache);
    for (std::int32_t i = 0; i < list.count; ++i) {
        const FileInfoRecord& file = list.files[i];
        if (!filter.Matches(file.name)) continue;
        HcFileRecord match;
        FillHcFileRecord(file, match);
        if (!AddMatch(*cache, match)) break;  // the cache keeps the first 255 matches
    }
    HcFileRecord first;
    // Zeroed first so that the caller gets defined bytes even if nothing matched; that case too
    // returns kHandheldDone.
    std::memset(&first, 0, sizeof first);
    (void)NextMatch(*cache, first);
    if (record != nullptr) std::memcpy(record, &first, sizeof first);
    return kHandheldDone;
}

std::int32_t ServeNextMatch(HcFileRecord* record) {
    HcMatchCache* cache = ExistingMatchCache();
    HcFileRecord next;
    // Without an earlier search there is no cache, which is reported like an exhausted one, and
    // record is not written.
    if (cache == nullptr || !NextMatch(*cache, next)) return kNoFurtherMatch;
    if (record != nullptr) std::memcpy(record, &next, sizeof next);
    return kHandheldDone;
}

}  // namespace termlink::legacy
