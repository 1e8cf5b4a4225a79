/*
 * Keeps a simulated terminal's whole state in memory behind one mutex. Public methods take the
 * lock once and work on the file store or the maps, and nearly all results are handed back as
 * values, so a caller holds no reference into state that another thread may change. Two calls in a
 * row are not one atomic step: a size read by one may be outdated by the next. The clock feeds the
 * file methods that need a date, and the items and the file store together give the disk figures.
 */
#include "terminal_model.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace termlink::termsim {
namespace {

// Reads and writes of memory both split an address by this size, so the page keys agree only while
// they share it.
constexpr std::uint32_t kPageBytes = 4096;
constexpr std::uint8_t kDiskTotalItem = 1;
constexpr std::uint8_t kDiskUsedItem = 3;

// Takes just the characters: no terminating zero and no length byte is added.
Bytes TextItem(const std::string& text) { return Bytes(text.begin(), text.end()); }

// DateTime holds year, month, day, hour, minute, second, with the year counted from 2000 and the
// month from 1. std::tm counts from 1900 and from 0, so {24, 6, ...} becomes tm_year 124 and
// tm_mon 5.
std::tm ToTm(const DateTime& value) {
    std::tm broken{};
    broken.tm_year = 100 + value[0];
    broken.tm_mon = value[1] - 1;
    broken.tm_mday = value[2];
    broken.tm_hour = value[3];
    broken.tm_min = value[4];
    broken.tm_sec = value[5];
    // A negative value lets mktime work out whether daylight saving applies on that date; 0 would
    // force standard time and shift summer times by an hour.
    broken.tm_isdst = -1;
    return broken;
}

DateTime FromTm(const std::tm& broken) {
    return DateTime{static_cast<std::uint8_t>((broken.tm_year - 100) % 100),
                    static_cast<std::uint8_t>(broken.tm_mon + 1),
                    static_cast<std::uint8_t>(broken.tm_mday),
                    static_cast<std::uint8_t>(broken.tm_hour),
                    static_cast<std::uint8_t>(broken.tm_min),
                    static_cast<std::uint8_t>(broken.tm_sec)};
}

}  // namespace

// Lowest byte first whatever the host's byte order: 4096 (0x1000) gives 00 10 00 00.
Bytes U32Item(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

TerminalModel::TerminalModel(ClockSetting clock, int index)
    : clock_(clock), clockSetAt_(std::chrono::steady_clock::now()) {
    // When following local time, the start passed in is replaced by the PC's present time, paired
    // with clockSetAt_ taken just before.
    if (clock_.followLocalTime) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        clock_.start = FromTm(local);
    }
    char machineNumber[16];
    // Index 2 gives "12345680". Sixteen characters hold any int with its sign and terminator.
    std::snprintf(machineNumber, sizeof machineNumber, "%08d", 12345678 + index);
    systemItems_[kDiskTotalItem] = U32Item(16 * 1024 * 1024);
    systemItems_[2] = TextItem("TERMOS 2.1");
    systemItems_[4] = TextItem("TERMSIM V1.00");
    systemItems_[6] = TextItem(machineNumber);
    machineItems_[1] = TextItem("00000000");  // the 8-byte password
    machineItems_[9] = TextItem("TERMSIM HANDHELD");
}

// ---- Files ----

std::string TerminalModel::AttachStoreFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    return store_.AttachFolder(folder, NowLocked());
}

std::optional<StoredFile> TerminalModel::PutFile(const std::string& name, Bytes content) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The pointer leads into the store, so the file is copied out before the lock is released.
    const StoredFile* file = store_.Put(name, std::move(content), NowLocked());
    if (file == nullptr) return std::nullopt;
    return *file;
}

std::optional<StoredFile> TerminalModel::FindFile(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const StoredFile* file = store_.FindNormal(name);
    if (file == nullptr) return std::nullopt;
    return *file;
}

std::optional<std::uint64_t> TerminalModel::FileSize(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const StoredFile* file = store_.FindNormal(name);
    if (file == nullptr) return std::nullopt;
    // Reads the size under the lock without copying the content, which FindFile would do.
    return file->content.size();
}

bool TerminalModel::StoreFile(const std::string& name, Bytes content) {
    std::lock_guard<std::mutex> lock(mutex_);
    return store_.Put(name, std::move(content), NowLocked()) != nullptr;
}

std::optional<StoredFile> TerminalModel::FindDeleted(std::uint16_t number) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const StoredFile* file = store_.FindDeleted(number);
    if (file == nullptr) return std::nullopt;
    return *file;
}

std::vector<StoredFile> TerminalModel::Files() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return store_.Normal();
}

std::vector<StoredFile> TerminalModel::DeletedFiles() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return store_.Deleted();
}

bool TerminalModel::DeleteFile(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return store_.Delete(name);
}

bool TerminalModel::PurgeFile(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return store_.Purge(name);
}

RestoreOutcome TerminalModel::RestoreFile(std::uint16_t number) {
    std::lock_guard<std::mutex> lock(mutex_);
    return store_.Restore(number);
}

bool TerminalModel::RemoveFromBin(std::uint16_t number) {
    std::lock_guard<std::mutex> lock(mutex_);
    return store_.RemoveFromBin(number);
}

// The total is decoded from system item 1, so setting that item changes the free room at once. A
// missing item counts as a total of 0, and one shorter than four bytes is read as far as it goes.
// With the initial 16777216 bytes and 1000000 used, 15777216 remain.
std::uint64_t TerminalModel::FreeBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::uint64_t total = 0;
    const auto item = systemItems_.find(kDiskTotalItem);
    if (item != systemItems_.end()) {
        for (std::size_t i = 0; i < std::min<std::size_t>(4, item->second.size()); ++i) {
            total |= static_cast<std::uint64_t>(item->second[i]) << (8 * i);
        }
    }
    const std::uint64_t used = store_.UsedBytes();
    // Both values are unsigned: without this test, files larger than the disk size would wrap to a
    // huge free figure.
    return used >= total ? 0 : total - used;
}

// ---- Clock ----

DateTime TerminalModel::NowLocked() const {
    if (!clock_.followLocalTime) return clock_.start;
    std::tm start = ToTm(clock_.start);
    // Elapsed time comes from the steady clock, so adjusting the PC's clock does not make the
    // terminal's time jump.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::steady_clock::now() - clockSetAt_)
                             .count();
    std::time_t now = std::mktime(&start) + static_cast<std::time_t>(elapsed);
    std::tm local{};
    localtime_r(&now, &local);
    return FromTm(local);
}

DateTime TerminalModel::Now() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return NowLocked();
}

// A following clock runs on from the new time, while a fixed one stays at it. Both fields change
// under one lock, so no reader pairs the new start with the old instant.
void TerminalModel::SetClock(const DateTime& now) {
    std::lock_guard<std::mutex> lock(mutex_);
    clock_.start = now;
    clockSetAt_ = std::chrono::steady_clock::now();
}

// ---- Items ----

std::optional<Bytes> TerminalModel::Item(ItemSet set, std::uint8_t item) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Until a value is set for it, this item is computed on each read and held at 0xFFFFFFFF if
    // the files use more than four bytes can express.
    if (set == ItemSet::System && item == kDiskUsedItem && diskUsedFollowsFiles_) {
        return U32Item(
            static_cast<std::uint32_t>(std::min<std::uint64_t>(store_.UsedBytes(), 0xFFFFFFFFu)));
    }
    const auto& items = set == ItemSet::Machine ? machineItems_ : systemItems_;
    const auto found = items.find(item);
    if (found == items.end()) return std::nullopt;
    return found->second;
}

void TerminalModel::SetItem(ItemSet set, std::uint8_t item, Bytes value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (value.size() > 255) value.resize(255);  // the length travels in one byte
    // Nothing turns this back on: from here the stored value is reported, though FreeBytes still
    // counts the files themselves.
    if (set == ItemSet::System && item == kDiskUsedItem) diskUsedFollowsFiles_ = false;
    (set == ItemSet::Machine ? machineItems_ : systemItems_)[item] = std::move(value);
}

// ---- Memory ----

std::uint8_t TerminalModel::UnwrittenMemoryByte(std::uint8_t area, std::uint32_t address) {
    // Area 1, address 0x1234 gives 0x34 ^ 0x12 ^ 0x00 ^ 0x5B = 0x7D. ReadMemory and WriteMemory
    // must share this pattern.
    return static_cast<std::uint8_t>(address ^ (address >> 8) ^ (address >> 16) ^ (area * 0x5B));
}

Bytes TerminalModel::ReadMemory(std::uint8_t area, std::uint32_t address,
                                std::uint32_t length) const {
    std::lock_guard<std::mutex> lock(mutex_);
    Bytes data(length);
    for (std::uint32_t i = 0; i < length; ++i) {
        // The page is looked up per byte, so a range may cross pages; past 0xFFFFFFFF the address
        // wraps to 0.
        const std::uint32_t at = address + i;
        const auto page =
            memoryPages_.find(static_cast<std::uint64_t>(area) << 32 | at / kPageBytes);
        data[i] = page == memoryPages_.end() ? UnwrittenMemoryByte(area, at)
                                             : page->second[at % kPageBytes];
    }
    return data;
}

void TerminalModel::WriteMemory(std::uint8_t area, std::uint32_t address, const Bytes& data) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::uint32_t at = address + static_cast<std::uint32_t>(i);
        // Area 2, address 0x1005 gives key 0x200000001 and offset 5. A page index needs only 20
        // bits, so it never reaches the area's bits.
        const std::uint64_t key = static_cast<std::uint64_t>(area) << 32 | at / kPageBytes;
        auto page = memoryPages_.find(key);
        if (page == memoryPages_.end()) {
            Bytes fresh(kPageBytes);
            const std::uint32_t base = at / kPageBytes * kPageBytes;
            // A new page is filled with the pattern first, so writing one byte leaves its
            // neighbours reading as before.
            for (std::uint32_t j = 0; j < kPageBytes; ++j)
                fresh[j] = UnwrittenMemoryByte(area, base + j);
            page = memoryPages_.emplace(key, std::move(fresh)).first;
        }
        page->second[at % kPageBytes] = data[i];
    }
}

// ---- Records ----

Bytes TerminalModel::ReadRecord(std::uint16_t number, std::uint16_t recordSize) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The result is exactly recordSize bytes: longer content is cut and shorter content is
    // followed by zeros. Unwritten record 7 read with size 8 gives "record 0".
    Bytes record(recordSize, 0);
    const auto found = records_.find(number);
    if (found != records_.end()) {
        std::copy_n(found->second.begin(), std::min<std::size_t>(recordSize, found->second.size()),
                    record.begin());
        return record;
    }
    char text[16];
    std::snprintf(text, sizeof text, "record %05u", static_cast<unsigned>(number));
    std::copy_n(text, std::min<std::size_t>(recordSize, std::char_traits<char>::length(text)),
                record.begin());
    return record;
}

void TerminalModel::WriteRecord(std::uint16_t number, Bytes record) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Kept at its own length, replacing any earlier content; even an empty record counts as
    // written and then reads as zeros.
    records_[number] = std::move(record);
}

std::map<std::uint16_t, Bytes> TerminalModel::WrittenRecords() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
}

// ---- Start program ----

void TerminalModel::RecordProgramStart() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++programStarts_;
}

int TerminalModel::ProgramStarts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return programStarts_;
}

}  // namespace termlink::termsim
