/*
 * Fetches a terminal's file list into a buffer of fixed size and converts the entries into the
 * record layouts callers expect, in memory or as a file. The paths all start with FetchList, and
 * entries are converted only once it reports success. ServeList holds the in-memory steps shared
 * by normal and deleted files, with the fill function choosing the layout.
 */
#include "legacy/served_lists.h"

#include <memory>
#include <vector>

#include "legacy/file_records.h"
#include "legacy/output_file.h"
#include "protocol/file_list.h"

namespace termlink::legacy {
namespace {

template <typename Record, typename Fill>
std::int32_t ServeList(std::int32_t port, bool deleted, Record* records, std::int32_t* count,
                       Fill fill) {
    const FetchedList list = FetchList(port, deleted);
    // Set before the result is tested, because a failed fetch has a count to report too.
    if (count != nullptr) *count = list.count;
    if (list.result != Ok) return kSerialFailed;
    if (records != nullptr) {
        for (std::int32_t i = 0; i < list.count; ++i) fill(list.files[i], records[i]);
    }
    return kSerialDone;
}

}  // namespace

FetchedList FetchList(std::int32_t port, bool deleted) {
    FetchedList list;
    // make_unique zeroes the array, so entries that the fetch doesn't reach read as zero.
    list.files = std::make_unique<FileInfoRecord[]>(kLegacyListCapacity);
    list.result = GetFileList(port, deleted, list.files.get(), kLegacyListCapacity, &list.count, 0);
    return list;
}

std::int32_t ServeListBuffer(std::int32_t port, LegacyListRecord* records, std::int32_t* count) {
    return ServeList(port, false, records, count, FillLegacyListRecord);
}

std::int32_t ServeDeletedList(std::int32_t port, LegacyDeletedRecord* records,
                              std::int32_t* count) {
    return ServeList(port, true, records, count, FillLegacyDeletedRecord);
}

std::int32_t ServeListFile(std::int32_t port, const char* fileName) {
    const FetchedList list = FetchList(port, false);
    if (list.result != Ok) return kSerialFailed;
    // An empty list gives an empty vector and a write of zero bytes, not a failure.
    std::vector<LegacyListRecord> records(static_cast<std::size_t>(list.count));
    for (std::int32_t i = 0; i < list.count; ++i) FillLegacyListRecord(list.files[i], records[i]);
    if (!WriteNewFile(fileName, records.data(), records.size() * sizeof(LegacyListRecord))) {
        return kSerialFileNotCreated;
    }
    return kSerialDone;
}

}  // namespace termlink::legacy
