/*
 * Keeps the files of the terminal in one vector, where a flag on each file tells normal ones from
 * those in the recycle bin, and repeats changes on disk once a folder is attached. Normal files
 * are looked up by name, binned ones by number, and a file keeps its number when it moves between
 * the two. Each change is made in memory and passed to a Mirror method, which works out the disk
 * path from the file's flag, name and number. AttachFolder runs the other way, filling the vector
 * from the folder with mirroring switched off.
 */
#include "file_store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace termlink::termsim {
namespace fs = std::filesystem;

namespace {

// Lies inside the store folder. The scan for normal files takes regular files only, so it passes
// over this folder.
constexpr const char* kBinFolder = ".recycle";

Bytes ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bin files on disk are named "NNNNN-name" so that deleted files of one name stay apart.
std::optional<std::pair<std::uint16_t, std::string>> ParseBinName(const std::string& text) {
    // Seven characters is the shortest form: five digits, the dash and a name of one character.
    // "00012-a.txt" gives 12 and "a.txt".
    if (text.size() < 7 || text[5] != '-') return std::nullopt;
    for (int i = 0; i < 5; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    const unsigned long number = std::strtoul(text.substr(0, 5).c_str(), nullptr, 10);
    // Five digits can reach 99999, so the range is checked before the cast to 16 bits; 0 is not a
    // file number.
    if (number == 0 || number > 0xFFFF) return std::nullopt;
    return std::make_pair(static_cast<std::uint16_t>(number), text.substr(6));
}

}  // namespace

// Upper-case letters are refused here, not lowered, so a caller that wants to accept them has to
// run Normalize first. Bytes of 0x80 and above pass; the unsigned cast keeps them from counting as
// control characters where char is signed.
bool FileStore::ValidName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || c == '/' || c == '\\' || (c >= 'A' && c <= 'Z');
    });
}

std::string FileStore::Normalize(const std::string& name) {
    std::string lowered = name;
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

std::string FileStore::AttachFolder(const std::string& folder, const DateTime& seedDate) {
    std::error_code error;
    fs::create_directories(fs::path(folder) / kBinFolder, error);
    if (error) return "cannot use the store folder " + folder + ": " + error.message();
    folder_.clear();  // no mirroring while the folder's own files are loaded

    std::vector<fs::path> normal;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file()) normal.push_back(entry.path());
    }
    // Directory order is unspecified, so sorting makes the numbers given out below repeatable from
    // run to run.
    std::sort(normal.begin(), normal.end());
    std::vector<fs::path> binned;
    for (const auto& entry : fs::directory_iterator(fs::path(folder) / kBinFolder, error)) {
        if (entry.is_regular_file()) binned.push_back(entry.path());
    }
    std::sort(binned.begin(), binned.end());

    std::vector<std::pair<fs::path, std::uint16_t>> renumbered;
    // The bin first, so that its files keep the numbers their names carry.
    for (const auto& path : binned) {
        const auto parsed = ParseBinName(path.filename().string());
        if (!parsed || !ValidName(parsed->second)) continue;
        StoredFile file;
        // A number can be taken already, for instance when two bin files carry the same prefix;
        // the later one then gets a fresh number.
        const bool taken = std::any_of(files_.begin(), files_.end(), [&](const StoredFile& f) {
            return f.number == parsed->first;
        });
        const auto number = taken ? NextNumber() : std::optional<std::uint16_t>(parsed->first);
        if (!number) break;
        if (taken) renumbered.emplace_back(path, *number);
        file.number = *number;
        file.name = parsed->second;
        file.content = ReadWholeFile(path);
        file.dateTime = seedDate;
        file.deleted = true;
        files_.push_back(std::move(file));
    }
    for (const auto& path : normal) {
        const std::string name = path.filename().string();
        if (Normalize(name) != name || !ValidName(name)) continue;  // not a terminal name
        // Put skips numbers held by bin files: with 2 in the bin of an otherwise new store, the
        // first two normal files get 1 and 3.
        Put(name, ReadWholeFile(path), seedDate);
    }
    // Set before the renames because BinPath builds on it; from here on changes reach the disk.
    folder_ = folder;
    // A renumbered bin file takes the name of its new number.
    for (const auto& [path, number] : renumbered) {
        if (const StoredFile* file = FindDeleted(number)) fs::rename(path, BinPath(*file), error);
    }
    return std::string();
}

// The search goes on from the last number given, so a number just freed is not handed out again at
// once: after 3 is purged, the next file gets 4 if that is free. The loop tries each of the 65535
// numbers once before giving up.
std::optional<std::uint16_t> FileStore::NextNumber() {
    // Numbers rise from 1 and are never 0; after 65535 the free ones are used again.
    for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
        lastNumber_ = static_cast<std::uint16_t>(lastNumber_ == 0xFFFF ? 1 : lastNumber_ + 1);
        const bool taken = std::any_of(files_.begin(), files_.end(), [&](const StoredFile& f) {
            return f.number == lastNumber_;
        });
        if (!taken) return lastNumber_;
    }
    return std::nullopt;
}

const StoredFile* FileStore::Put(const std::string& name, Bytes content, const DateTime& dateTime) {
    if (!ValidName(name)) return nullptr;
    StoredFile* file = FindNormalMutable(name);
    if (file == nullptr) {
        // Asked for before the entry is added, so that running out of numbers leaves no blank file
        // behind.
        const auto number = NextNumber();
        if (!number) return nullptr;
        files_.push_back(StoredFile{});
        file = &files_.back();
        file->number = *number;
        file->name = name;
    }
    file->content = std::move(content);
    file->dateTime = dateTime;
    // Comes last, since the path and the bytes written are read from the finished entry.
    MirrorWrite(*file);
    return file;
}

StoredFile* FileStore::FindNormalMutable(const std::string& name) {
    auto it = std::find_if(files_.begin(), files_.end(),
                           [&](const StoredFile& f) { return !f.deleted && f.name == name; });
    return it == files_.end() ? nullptr : &*it;
}

StoredFile* FileStore::FindDeletedMutable(std::uint16_t number) {
    auto it = std::find_if(files_.begin(), files_.end(),
                           [&](const StoredFile& f) { return f.deleted && f.number == number; });
    return it == files_.end() ? nullptr : &*it;
}

const StoredFile* FileStore::FindNormal(const std::string& name) const {
    // The cast only lets both versions share one search, which itself changes nothing in the
    // store.
    return const_cast<FileStore*>(this)->FindNormalMutable(name);
}

const StoredFile* FileStore::FindDeleted(std::uint16_t number) const {
    return const_cast<FileStore*>(this)->FindDeletedMutable(number);
}

std::vector<StoredFile> FileStore::Select(bool deleted) const {
    std::vector<StoredFile> selected;
    std::copy_if(files_.begin(), files_.end(), std::back_inserter(selected),
                 [&](const StoredFile& f) { return f.deleted == deleted; });
    // The vector is in order of arrival, which differs from number order once numbers have wrapped
    // around or bin files were loaded with their own.
    std::sort(selected.begin(), selected.end(),
              [](const StoredFile& a, const StoredFile& b) { return a.number < b.number; });
    return selected;
}

std::vector<StoredFile> FileStore::Normal() const { return Select(false); }
std::vector<StoredFile> FileStore::Deleted() const { return Select(true); }

bool FileStore::Delete(const std::string& name) {
    StoredFile* file = FindNormalMutable(name);
    if (file == nullptr) return false;
    // The old disk path depends on the flag about to change, so a copy keeps it. The copy shares
    // the content instead of duplicating the bytes.
    const StoredFile before = *file;
    file->deleted = true;
    MirrorMove(before, *file);
    return true;
}

bool FileStore::Purge(const std::string& name) {
    StoredFile* file = FindNormalMutable(name);
    if (file == nullptr) return false;
    // The mirror goes first, because erasing the entry destroys the name and number its path is
    // made from.
    MirrorRemove(*file);
    files_.erase(files_.begin() + (file - files_.data()));
    return true;
}

RestoreOutcome FileStore::Restore(std::uint16_t number) {
    StoredFile* file = FindDeletedMutable(number);
    if (file == nullptr) return RestoreOutcome::NotInBin;
    // A normal file of the same name is not overwritten by a restore.
    if (FindNormalMutable(file->name) != nullptr) return RestoreOutcome::NameTaken;
    const StoredFile before = *file;
    file->deleted = false;
    MirrorMove(before, *file);
    return RestoreOutcome::Restored;
}

bool FileStore::RemoveFromBin(std::uint16_t number) {
    StoredFile* file = FindDeletedMutable(number);
    if (file == nullptr) return false;
    MirrorRemove(*file);
    files_.erase(files_.begin() + (file - files_.data()));
    return true;
}

// Binned files count too, so Delete frees no room; Purge and RemoveFromBin do.
std::uint64_t FileStore::UsedBytes() const {
    std::uint64_t total = 0;
    for (const auto& file : files_)
        total += file.content.size();
    return total;
}

// Multi-byte values go low byte first: number 300 is stored as 0x2C, 0x01. Bytes not written here
// stay zero. The name starts at 6 and is cut at 35 bytes, so byte 41 is always a closing zero.
std::array<std::uint8_t, kEntryBytes> FileStore::Entry(const StoredFile& file) {
    std::array<std::uint8_t, kEntryBytes> entry{};
    std::copy_n(file.name.begin(), std::min<std::size_t>(file.name.size(), 35), entry.begin() + 6);
    entry[42] = static_cast<std::uint8_t>(file.number);
    entry[43] = static_cast<std::uint8_t>(file.number >> 8);
    // The field holds 32 bits; a size of 1000 becomes E8 03 00 00.
    const auto size = static_cast<std::uint32_t>(file.content.size());
    for (int i = 0; i < 4; ++i)
        entry[48 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    std::copy(file.aux.begin(), file.aux.end(), entry.begin() + 52);
    std::copy(file.dateTime.begin(), file.dateTime.end(), entry.begin() + 58);
    return entry;
}

std::string FileStore::NormalPath(const StoredFile& file) const {
    return (fs::path(folder_) / file.name).string();
}

// Must stay in step with ParseBinName, which reads these names back: number 12 and "a.txt" give
// "00012-a.txt". The longest prefix, "65535-", takes seven bytes with its closing zero.
std::string FileStore::BinPath(const StoredFile& file) const {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%05u-", static_cast<unsigned>(file.number));
    return (fs::path(folder_) / kBinFolder / (prefix + file.name)).string();
}

void FileStore::MirrorWrite(const StoredFile& file) const {
    if (folder_.empty()) return;
    // Truncating makes a shorter new content replace the old file whole, with no old tail left.
    std::ofstream out(file.deleted ? BinPath(file) : NormalPath(file),
                      std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.content.data()),
              static_cast<std::streamsize>(file.content.size()));
}

void FileStore::MirrorRemove(const StoredFile& file) const {
    if (folder_.empty()) return;
    // Passing an error code keeps the call from throwing on a file system error, so the change in
    // memory goes ahead even if the disk refuses.
    std::error_code ignored;
    fs::remove(file.deleted ? BinPath(file) : NormalPath(file), ignored);
}

void FileStore::MirrorMove(const StoredFile& before, const StoredFile& after) const {
    if (folder_.empty()) return;
    std::error_code ignored;
    // Both paths follow from the deleted flags, so the same call serves Delete and Restore.
    fs::rename(before.deleted ? BinPath(before) : NormalPath(before),
               after.deleted ? BinPath(after) : NormalPath(after), ignored);
}

}  // namespace termlink::termsim
