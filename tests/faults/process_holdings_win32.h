// What a Windows process holds now: its handles and the bytes in use in its heaps.
// GetProcessHandleCount is the documented count, but wine answers it with 0 and success for
// every process; there the process's own entries of the system's handle table stand in (wine
// keeps that table, and Windows offers it too).
#pragma once

#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <string>
#include <vector>

namespace termlink::testing {

namespace holdings {

// One entry of the system's handle table (SystemHandleInformation).
struct HandleEntry {
    ULONG process;
    UCHAR objectType;
    UCHAR attributes;
    USHORT value;
    PVOID object;
    ACCESS_MASK access;
};
struct HandleTable {
    ULONG count;
    HandleEntry entries[1];
};
constexpr auto kSystemHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(16);
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

// The entries of this process in the system's handle table; 0 when it cannot be read.
inline std::size_t HandlesInSystemTable() {
    std::vector<unsigned char> buffer(1 << 20);
    NTSTATUS status = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG needed = 0;
        status = NtQuerySystemInformation(kSystemHandleInformation, buffer.data(),
                                          static_cast<ULONG>(buffer.size()), &needed);
        if (status != kInfoLengthMismatch) break;
        buffer.resize(buffer.size() * 2);
    }
    if (status != 0) return 0;
    const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
    const std::size_t fits = (buffer.size() - offsetof(HandleTable, entries)) / sizeof(HandleEntry);
    const ULONG self = GetCurrentProcessId();
    std::size_t count = 0;
    for (std::size_t i = 0; i < table->count && i < fits; ++i) {
        if (table->entries[i].process == self) ++count;
    }
    return count;
}

}  // namespace holdings

// The handles this process holds; how they were counted in *how.
inline std::size_t HandlesHeld(std::string* how) {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0) {
        *how = "GetProcessHandleCount";
        return count;
    }
    *how = "the system handle table (GetProcessHandleCount answers 0 here)";
    return holdings::HandlesInSystemTable();
}

// KiB in use in the process's heaps (the C and C++ allocations among them).
inline long HeapKiBInUse() {
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    unsigned long long bytes = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
        }
        HeapUnlock(heap);
    }
    return static_cast<long>(bytes / 1024);
}

}  // namespace termlink::testing
