// The file lists of the serial group, served: the terminal's list fetched into room for 256
// files and handed on as LegacyListRecords or LegacyDeletedRecords.
#pragma once

#include <cstdint>
#include <memory>

#include "termlink_legacy.h"

namespace termlink::legacy {

// Room of every served list; a terminal that reports more files fails the list.
constexpr std::uint32_t kLegacyListCapacity = 256;

// Served results of the serial group.
constexpr std::int32_t kSerialDone = 1;
constexpr std::int32_t kSerialFailed = 201;
constexpr std::int32_t kSerialFileNotCreated = 203;

// A terminal's list as fetched: the list operation's result, the count it left (never above
// kLegacyListCapacity) and the files.
struct FetchedList {
    ResultCode result = TL_OK;
    std::int32_t count = 0;
    std::unique_ptr<FileInfoRecord[]> files;
};

// The normal files (deleted = false) or the deleted files of the terminal on port.
FetchedList FetchList(std::int32_t port, bool deleted);

// getlistbuf and getdellist: the records are written only when the whole list arrived; *count
// (if present) receives what the list left: 0, or the number the terminal announced (at most
// 256). 1 or 201.
std::int32_t ServeListBuffer(std::int32_t port, LegacyListRecord* records, std::int32_t* count);
std::int32_t ServeDeletedList(std::int32_t port, LegacyDeletedRecord* records,
                              std::int32_t* count);

// getlist: the normal files' LegacyListRecords into fileName. 1, 201, or 203 when the file
// cannot be written.
std::int32_t ServeListFile(std::int32_t port, const char* fileName);

}  // namespace termlink::legacy
