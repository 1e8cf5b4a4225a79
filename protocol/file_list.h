// File lists and file information: the terminal's normal files, its deleted files (the
// recycle bin) and the description of one named file, as FileInfoRecords.
#pragma once

#include <cstdint>

#include "termlink.h"

namespace termlink {

// The count on the wire is 16-bit: no list is longer than this.
constexpr std::uint32_t kLargestFileCount = 0xFFFF;

// Lists the normal files (deleted = false, command '4') or the deleted files (deleted = true,
// command '5') into records, which has room for capacity records. *count is 0 until the
// terminal announces its count and that count from then on. A count above capacity ends the
// call with ProtocolError before any entry is requested, and *count stays 0.
ResultCode GetFileList(std::int32_t port, bool deleted, FileInfoRecord* records,
                       std::uint32_t capacity, std::int32_t* count, std::int32_t deviceSelector);

}  // namespace termlink
