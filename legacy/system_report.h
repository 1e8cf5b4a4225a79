// GetHcSysInfo's record and its text report.
#pragma once

#include <cstdint>
#include <string>

#include "legacy/clock_text.h"
#include "termlink_legacy.h"

namespace termlink::legacy {

// The memory size the older interface reported for the terminal.
constexpr std::uint32_t kTerminalMemoryBytes = 262144;

// The record as served: the disk sizes, their difference (modulo 2^32), the memory size and the
// terminal clock; every field the terminal offers no source for is zero.
HcSysInfo MakeSysInfo(std::uint32_t diskTotal, std::uint32_t diskUsed,
                      const TerminalDateTime& clock);

// The 16 lines of the report, each ending in CR LF: [DiskSpaceInfo] (Total in units of 1024,
// Used, Free, Bad), [Memory], [Time], [System]. Numbers print as signed 32-bit decimals.
std::string FormatSystemReport(const HcSysInfo& info);

}  // namespace termlink::legacy
