// What the served legacy paths read from the terminal into buffers of their own: a system
// information item, and the file list fetched into room for 256 files. The item numbers that
// the older interfaces use are named here once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "termlink.h"

namespace termlink::legacy {

// System information items.
constexpr std::int32_t kDiskTotalItem = 1;       // GetHcSysInfo
constexpr std::int32_t kDiskUsedItem = 3;        // GetHcSysInfo
constexpr std::int32_t kVersionItem = 4;         // get_ver, getverfile
constexpr std::int32_t kTerminalNumberItem = 6;  // getmno, getnumfile, thrdGetHcNum, Rece_no
// Machine information items.
constexpr std::int32_t kPsdItem = 1;             // down_psd, down_psd_new
constexpr std::int32_t kMachineItemOfKind4 = 9;  // getmachinfo kind 4

// A caller's buffer for one item: the longest item (255 bytes) and its zero.
constexpr std::size_t kItemBufferBytes = 256;

// An item as tlGetMachSysInfo left it in a zeroed buffer: its bytes, a zero after them, zeros
// to the end. The text is meaningful only when result is Ok.
struct SystemItem {
    ResultCode result = TL_OK;
    std::array<char, kItemBufferBytes> text{};
};
SystemItem ReadSystemItem(std::int32_t port, std::int32_t item);

// Room of every served list; a terminal that reports more files fails the list.
constexpr std::uint32_t kLegacyListCapacity = 256;

// A terminal's list as fetched: the list operation's result, the count it left (never above
// kLegacyListCapacity) and the files.
struct FetchedList {
    ResultCode result = TL_OK;
    std::int32_t count = 0;
    std::unique_ptr<FileInfoRecord[]> files;
};

// The normal files (deleted = false) or the deleted files of the terminal on port.
FetchedList FetchList(std::int32_t port, bool deleted);

}  // namespace termlink::legacy
