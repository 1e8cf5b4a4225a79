// The served paths of pendlink's exports that do more than one terminal operation: the file
// lists handed on as LegacyListRecords or LegacyDeletedRecords, and the item files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "termlink_legacy.h"

namespace termlink::legacy {

// getlistbuf and getdellist: the records are written only when the whole list arrived; *count
// (if present) receives what the list left: 0, or the number the terminal announced (at most
// 256). 1 or 201.
std::int32_t ServeListBuffer(std::int32_t port, LegacyListRecord* records, std::int32_t* count);
std::int32_t ServeDeletedList(std::int32_t port, LegacyDeletedRecord* records, std::int32_t* count);

// getlist: the normal files' LegacyListRecords into fileName. 1, 201, or 203 when the file
// cannot be written.
std::int32_t ServeListFile(std::int32_t port, const char* fileName);

// getverfile and getnumfile: a system information item as text into the PC file fileName,
// without its zero and at most maxChars long. 1, 201, or 203 when the file cannot be written.
std::int32_t ServeItemFile(std::int32_t port, std::int32_t item, std::size_t maxChars,
                           const char* fileName);

}  // namespace termlink::legacy
