/*
 * Combines several terminal operations into one answer: system figures with a report, totals over
 * a directory, or a search by pattern. The paths that ask the terminal give up with
 * kQuorlink.failed at the first failed operation, before the caller's buffers or a file are
 * written. ServeFirstMatch leaves its matches in a cache that outlives the call, and
 * ServeNextMatch reads on from there without asking the terminal, so a search has to begin with
 * ServeFirstMatch.
 */
#include "legacy/quorlink_served.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/wire_bytes.h"
#include "legacy/clock_text.h"
#include "legacy/families.h"
#include "legacy/file_pattern.h"
#include "legacy/file_records.h"
#include "legacy/match_cache.h"
#include "legacy/output_file.h"
#include "legacy/system_report.h"
#include "legacy/terminal_reads.h"

namespace termlink::legacy {
namespace {

// A system item taken as a 4-byte little-endian number: a shorter reply gives the value of the
// bytes received (the rest of the buffer is zero), a longer one its first 4 bytes.
ResultCode ReadSystemNumber(std::int32_t port, std::int32_t item, std::uint32_t* value) {
    const SystemItem read = ReadSystemItem(port, item);
    // On failure *value keeps what the caller put there.
    if (read.result != Ok) return read.result;
    *value = ReadLittle32(reinterpret_cast<const std::uint8_t*>(read.text.data()));
    return Ok;
}

}  // namespace

std::int32_t ServeSysInfo(std::int32_t port, const char* reportPath, HcSysInfo* info) {
    TerminalDateTime clock{};
    if (tlGetDateTime(port, clock.data()) != Ok) return kQuorlink.failed;
    std::uint32_t diskTotal = 0;
    std::uint32_t diskUsed = 0;
    if (ReadSystemNumber(port, kDiskTotalItem, &diskTotal) != Ok) return kQuorlink.failed;
    if (ReadSystemNumber(port, kDiskUsedItem, &diskUsed) != Ok) return kQuorlink.failed;

    // The clock and both disk figures are in by now, so a failed reading can't leave info half
    // filled.
    const HcSysInfo filled = MakeSysInfo(diskTotal, diskUsed, clock);
    if (info != nullptr) std::memcpy(info, &filled, sizeof filled);
    const std::string report = FormatSystemReport(filled);
    (void)WriteNewFile(reportPath, report.data(), report.size());  // no report is no failure
    return kQuorlink.done;
}

std::int32_t ServeDirInfo(std::int32_t port, const char* pattern, const char* listingPath,
                          std::int32_t* count, std::int32_t* totalSize) {
    const FilePattern filter(pattern);
    const FetchedList list = FetchList(port, false);
    if (list.result != Ok) return kQuorlink.failed;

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
    // With no match the file is still asked for, with a size of zero bytes.
    if (listingPath != nullptr) {
        // A listing that cannot be written leaves no file; the counts are still given.
        (void)WriteNewFile(listingPath, listing.data(), listing.size() * sizeof(HcFileRecord));
    }
    if (count != nullptr) *count = static_cast<std::int32_t>(listing.size());
    // The sum is unsigned but the caller's field is signed: a total of 3,000,000,000 bytes arrives
    // as -1,294,967,296.
    if (totalSize != nullptr) *totalSize = static_cast<std::int32_t>(total);
    return kQuorlink.done;
}

std::int32_t ServeFirstMatch(std::int32_t port, const char* pattern, HcFileRecord* record) {
    const FilePattern filter(pattern);
    const FetchedList list = FetchList(port, false);
    if (list.result != Ok) return kQuorlink.failed;

    // The cache is taken and cleared only after the list has arrived; clearing it earlier would
    // lose the previous search's matches when the terminal fails.
    HcMatchCache* cache = AcquireMatchCache();
    if (cache == nullptr) return kQuorlink.failed;
    ClearMatchCache(*cache);
    for (std::int32_t i = 0; i < list.count; ++i) {
        const FileInfoRecord& file = list.files[i];
        if (!filter.Matches(file.name)) continue;
        HcFileRecord match;
        FillHcFileRecord(file, match);
        if (!AddMatch(*cache, match)) break;  // the cache keeps the first 255 matches
    }
    // Zeroed because the result of NextMatch is ignored below. That call also uses up the first
    // match, so ServeNextMatch goes on with the second.
    HcFileRecord first;
    std::memset(&first, 0, sizeof first);
    (void)NextMatch(*cache, first);
    if (record != nullptr) std::memcpy(record, &first, sizeof first);
    return kQuorlink.done;
}

std::int32_t ServeNextMatch(HcFileRecord* record) {
    HcMatchCache* cache = ExistingMatchCache();
    HcFileRecord next;
    // The null test has to come first, as NextMatch takes the cache by reference. next has no
    // value until NextMatch succeeds, so it is copied out only after that.
    if (cache == nullptr || !NextMatch(*cache, next)) return kNoFurtherMatch;
    if (record != nullptr) std::memcpy(record, &next, sizeof next);
    return kQuorlink.done;
}

}  // namespace termlink::legacy
