// PC files as the tool handles them: names, whole-file reads and writes, and output files that
// replace their target only when complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interruption.h"

namespace termlink::cli {

// The last component of a path; both '/' and '\' separate folders.
std::string LastComponent(std::string_view path);

// An output file written under a temporary name beside its target, so that a failed transfer
// leaves an existing file of the target's name as it was. Removed unless committed, also when
// the tool is interrupted.
class ReplacementFile {
public:
    explicit ReplacementFile(std::string target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Where the data goes while it is written.
    const std::string& TemporaryPath() const { return temporary_; }
    const std::string& Target() const { return target_; }
    // Moves the finished file to its target name. False (and the reason) when that fails.
    bool Commit(std::string& reason);

private:
    std::string target_;
    std::string temporary_;
    PartFileGuard interruption_{temporary_.c_str()};
    bool committed_ = false;
};

struct FileBytes {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    std::string reason;  // when not ok
};

// Reads a whole file of at most maxBytes.
FileBytes ReadWholeFile(const std::string& path, std::size_t maxBytes);

// Writes bytes as the whole new content of path. Empty on success, else the reason.
std::string WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size);

}  // namespace termlink::cli
