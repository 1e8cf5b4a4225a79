/*
 * Turns file lists and system items read from the terminal into pendlink's record buffers and PC
 * files. The read comes first and must succeed before a record or file is written, so a failed one
 * returns 201 and leaves an existing file alone. Both buffer calls share one template, while the
 * list file is built in memory and written in one piece.
 */
#include "legacy/pendlink_served.h"

#include <vector>

#include "base/bounded_text.h"
#include "legacy/families.h"
#include "legacy/file_records.h"
#include "legacy/output_file.h"
#include "legacy/terminal_reads.h"

namespace termlink::legacy {
namespace {

template <typename Record, typename Fill>
std::int32_t ServeList(std::int32_t port, bool deleted, Record* records, std::int32_t* count,
                       Fill fill) {
    const FetchedList list = FetchList(port, deleted);
    // Set before the result is checked, so a failed fetch changes *count too, while records stays
    // untouched.
    if (count != nullptr) *count = list.count;
    if (list.result != Ok) return kPendlink.failed;
    if (records != nullptr) {
        for (std::int32_t i = 0; i < list.count; ++i)
            fill(list.files[i], records[i]);
    }
    return kPendlink.done;
}

}  // namespace

std::int32_t ServeListBuffer(std::int32_t port, LegacyListRecord* records, std::int32_t* count) {
    return ServeList(port, false, records, count, FillLegacyListRecord);
}

std::int32_t ServeDeletedList(std::int32_t port, LegacyDeletedRecord* records,
                              std::int32_t* count) {
    return ServeList(port, true, records, count, FillLegacyDeletedRecord);
}

std::int32_t ServeListFile(std::int32_t port, const char* fileName) {
    const FetchedList list = FetchList(port, false);
    if (list.result != Ok) return kPendlink.failed;
    std::vector<LegacyListRecord> records(static_cast<std::size_t>(list.count));
    for (std::int32_t i = 0; i < list.count; ++i)
        FillLegacyListRecord(list.files[i], records[i]);
    // An empty list writes zero bytes: the file is still created or emptied, and the call reports
    // 1.
    if (!WriteNewFile(fileName, records.data(), records.size() * sizeof(LegacyListRecord))) {
        return kPendlinkFileNotCreated;
    }
    return kPendlink.done;
}

std::int32_t ServeItemFile(std::int32_t port, std::int32_t item, std::size_t maxChars,
                           const char* fileName) {
    const SystemItem read = ReadSystemItem(port, item);
    if (read.result != Ok) return kPendlink.failed;
    const char* const text = read.text.data();
    const std::size_t length = FieldTextLength(text, maxChars);
    return WriteNewFile(fileName, text, length) ? kPendlink.done : kPendlinkFileNotCreated;
}

}  // namespace termlink::legacy
