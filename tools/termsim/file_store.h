// The terminal's files: numbered, dated, with a recycle bin. In memory, optionally mirrored
// to a folder on disk (normal files by name, the bin in its ".recycle" sub-folder).
// Not thread-safe: the terminal model guards it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace termlink::termsim {

using Bytes = std::vector<std::uint8_t>;

// A file's content, never changed in place (a new content replaces it whole), so that copies of
// a file share it: a command that sends a file holds its own copy of the file without copying
// the bytes.
class SharedBytes {
public:
    SharedBytes() = default;
    SharedBytes(Bytes bytes)  // NOLINT: implicit, a content is assigned bytes
        : bytes_(std::make_shared<const Bytes>(std::move(bytes))) {}

    const Bytes& Get() const { return bytes_ ? *bytes_ : Empty(); }
    operator const Bytes&() const { return Get(); }  // NOLINT: implicit, read as bytes
    std::size_t size() const { return Get().size(); }
    const std::uint8_t* data() const { return Get().data(); }
    Bytes::const_iterator begin() const { return Get().begin(); }
    Bytes::const_iterator end() const { return Get().end(); }

    friend bool operator==(const SharedBytes& a, const Bytes& b) { return a.Get() == b; }

private:
    static const Bytes& Empty() {
        static const Bytes empty;
        return empty;
    }

    std::shared_ptr<const Bytes> bytes_;
};

using DateTime = std::array<std::uint8_t, 6>;  // year - 2000, month, day, hour, minute, second

constexpr std::size_t kMaxNameLength = 31;
constexpr std::size_t kEntryBytes = 64;

struct StoredFile {
    std::uint16_t number = 0;
    std::string name;
    SharedBytes content;
    DateTime dateTime{};
    std::array<std::uint8_t, 6> aux{};
    bool deleted = false;
};

enum class RestoreOutcome { Restored, NotInBin, NameTaken };

class FileStore {
public:
    // A name the terminal accepts: 1 to 31 bytes, no path separator, no control character.
    // Upper-case letters are lowered by Normalize first.
    static bool ValidName(const std::string& name);
    static std::string Normalize(const std::string& name);

    FileStore() = default;
    // Loads the folder's files (sorted by name, numbered from 1) and mirrors later changes.
    // Returns an error text, empty on success.
    std::string AttachFolder(const std::string& folder, const DateTime& seedDate);

    // Creates a file or replaces the content of the normal file of that name (its number stays).
    // nullptr when the name is invalid or every number is taken. Pointers from the store stay
    // valid until its next change.
    const StoredFile* Put(const std::string& name, Bytes content, const DateTime& dateTime);

    const StoredFile* FindNormal(const std::string& name) const;
    const StoredFile* FindDeleted(std::uint16_t number) const;
    std::vector<StoredFile> Normal() const;   // in number order
    std::vector<StoredFile> Deleted() const;  // in number order

    bool Delete(const std::string& name);  // into the recycle bin
    bool Purge(const std::string& name);   // gone for good
    RestoreOutcome Restore(std::uint16_t number);
    bool RemoveFromBin(std::uint16_t number);

    std::uint64_t UsedBytes() const;  // normal files and the bin

    // The 64-byte TerminalFileEntry of a file.
    static std::array<std::uint8_t, kEntryBytes> Entry(const StoredFile& file);

private:
    StoredFile* FindNormalMutable(const std::string& name);
    StoredFile* FindDeletedMutable(std::uint16_t number);
    std::optional<std::uint16_t> NextNumber();
    std::vector<StoredFile> Select(bool deleted) const;

    // Disk mirror; each does nothing without a folder.
    std::string NormalPath(const StoredFile& file) const;
    std::string BinPath(const StoredFile& file) const;
    void MirrorWrite(const StoredFile& file) const;
    void MirrorRemove(const StoredFile& file) const;
    void MirrorMove(const StoredFile& before, const StoredFile& after) const;

    std::vector<StoredFile> files_;
    std::uint16_t lastNumber_ = 0;
    std::string folder_;
};

}  // namespace termlink::termsim
