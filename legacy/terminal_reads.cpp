/*
 * Runs one terminal read per call and returns its result code beside the data, so callers must
 * test the code first.
 */
#include "legacy/terminal_reads.h"

#include "protocol/file_list.h"

namespace termlink::legacy {

SystemItem ReadSystemItem(std::int32_t port, std::int32_t item) {
    SystemItem read;
    read.result = tlGetMachSysInfo(port, item, read.text.data());
    return read;
}

FetchedList FetchList(std::int32_t port, bool deleted) {
    FetchedList list;
    // Owned by the list, so a failed fetch frees it too.
    list.files = std::make_unique<FileInfoRecord[]>(kLegacyListCapacity);
    list.result = GetFileList(port, deleted, list.files.get(), kLegacyListCapacity, &list.count, 0);
    return list;
}

}  // namespace termlink::legacy
