// Everything a simulated terminal holds: files, clock, information items, memory areas,
// numbered data records, and the programs it was told to start. Thread-safe: the terminal's
// serving thread and the test or command line that inspects it may use it at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "file_store.h"

namespace termlink::termsim {

enum class ItemSet { Machine, System };

// The clock: fixed (the same answers on every run) unless it follows the PC's local time.
struct ClockSetting {
    bool followLocalTime = false;
    DateTime start{24, 6, 1, 8, 0, 0};  // 2024-06-01 08:00:00
};

class TerminalModel {
public:
    // index: which terminal of several this is (its machine number text ends in it).
    explicit TerminalModel(ClockSetting clock = {}, int index = 0);

    // ---- Files ----
    std::string AttachStoreFolder(const std::string& folder);
    std::optional<StoredFile> PutFile(const std::string& name, Bytes content);  // dated now
    std::optional<StoredFile> FindFile(const std::string& name) const;
    // What a transfer needs without copying a file: its size, and storing without a copy back.
    std::optional<std::uint64_t> FileSize(const std::string& name) const;
    bool StoreFile(const std::string& name, Bytes content);  // false when refused, as PutFile
    std::optional<StoredFile> FindDeleted(std::uint16_t number) const;
    std::vector<StoredFile> Files() const;
    std::vector<StoredFile> DeletedFiles() const;
    bool DeleteFile(const std::string& name);
    bool PurgeFile(const std::string& name);
    RestoreOutcome RestoreFile(std::uint16_t number);
    bool RemoveFromBin(std::uint16_t number);
    // Room left for new files: system item 1 (the disk size) minus what the files use.
    std::uint64_t FreeBytes() const;

    // ---- Clock ----
    DateTime Now() const;
    void SetClock(const DateTime& now);

    // ---- Information items: 0 to 255 bytes each; a missing item is refused ----
    std::optional<Bytes> Item(ItemSet set, std::uint8_t item) const;
    void SetItem(ItemSet set, std::uint8_t item, Bytes value);

    // ---- Memory areas: sparse; bytes never written read as a fixed pattern ----
    Bytes ReadMemory(std::uint8_t area, std::uint32_t address, std::uint32_t length) const;
    void WriteMemory(std::uint8_t area, std::uint32_t address, const Bytes& data);
    static std::uint8_t UnwrittenMemoryByte(std::uint8_t area, std::uint32_t address);

    // ---- Numbered data records: never-written records read as "record NNNNN" ----
    Bytes ReadRecord(std::uint16_t number, std::uint16_t recordSize) const;
    void WriteRecord(std::uint16_t number, Bytes record);
    std::map<std::uint16_t, Bytes> WrittenRecords() const;

    // ---- Start program ----
    void RecordProgramStart();
    int ProgramStarts() const;

private:
    DateTime NowLocked() const;

    mutable std::mutex mutex_;
    FileStore store_;
    ClockSetting clock_;
    std::chrono::steady_clock::time_point clockSetAt_;
    std::map<std::uint8_t, Bytes> machineItems_;
    std::map<std::uint8_t, Bytes> systemItems_;
    std::map<std::uint64_t, Bytes> memoryPages_;  // key: area << 32 | page index
    std::map<std::uint16_t, Bytes> records_;
    int programStarts_ = 0;
    bool diskUsedFollowsFiles_ = true;  // system item 3, until a value is set for it
};

// Little-endian 32-bit value as an item.
Bytes U32Item(std::uint32_t value);

}  // namespace termlink::termsim
