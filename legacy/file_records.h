// The older interfaces' descriptions of a terminal file, made from a FileInfoRecord: the
// handheld HcFileRecord and the serial group's list and deleted-list records.
#pragma once

#include <cstdint>

#include "termlink.h"
#include "termlink_legacy.h"

namespace termlink::legacy {

// All 32 bytes zero but byte 21 (1); the first 12 bytes of the name; the size; the FAT date
// word ((year - 2000 + 20) * 512 + month * 32 + day) and time word (hour * 2048 + minute * 32
// + second / 2), kept to 16 bits.
void FillHcFileRecord(const FileInfoRecord& file, HcFileRecord& record);

// The size, most significant byte first, and the first 19 characters of the name,
// zero-padded to 20 bytes.
void FillLegacyListRecord(const FileInfoRecord& file, LegacyListRecord& record);

// As the list record, plus the low 16 bits of the number (most significant byte first) and the
// date as day, month, year - 2000, second, minute, hour.
void FillLegacyDeletedRecord(const FileInfoRecord& file, LegacyDeletedRecord& record);

}  // namespace termlink::legacy
