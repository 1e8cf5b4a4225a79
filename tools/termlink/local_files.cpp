/*
 * Reads and writes whole files on the PC and gives an output its final name only once it is
 * complete. Callers write to a ReplacementFile's temporary path and then call Commit, which moves
 * it over the target; without a successful Commit the destructor removes it.
 */
#include "local_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/pc_file.h"
#include "host.h"

namespace termlink::cli {
namespace {

std::string SystemReason() { return std::strerror(errno); }

}  // namespace

std::string LastComponent(std::string_view path) {
    std::size_t separator = path.find_last_of("/\\");
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

// The interruption guard is given a pointer into temporary_, so that string must not change after
// construction.
ReplacementFile::ReplacementFile(std::string target)
    : target_(std::move(target)), temporary_(target_ + ".termlink-part") {}

ReplacementFile::~ReplacementFile() {
    if (!committed_) {
        RemoveFile(temporary_);
    }
}

bool ReplacementFile::Commit(std::string& reason) {
    std::string failure = MoveFileOver(temporary_, target_);
    if (!failure.empty()) {
        reason = "cannot write " + target_ + ": " + failure;
        return false;
    }
    committed_ = true;
    return true;
}

FileBytes ReadWholeFile(const std::string& path, std::size_t maxBytes) {
    FileBytes result;
    PcFile file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        result.reason = SystemReason();
        return result;
    }
    std::uint8_t chunk[65536];
    for (;;) {
        std::size_t count = std::fread(chunk, 1, sizeof chunk, file.get());
        // bytes never grows past maxBytes, so the subtraction cannot wrap. With a limit of 100000,
        // a first chunk of 65536 leaves 34464.
        if (count > maxBytes - result.bytes.size()) {
            result.reason = "larger than " + std::to_string(maxBytes) + " bytes";
            result.bytes.clear();
            return result;
        }
        result.bytes.insert(result.bytes.end(), chunk, chunk + count);
        // A short count means end of file or an error; ferror tells them apart below.
        if (count < sizeof chunk) {
            break;
        }
    }
    if (std::ferror(file.get())) {
        result.reason = SystemReason();
        result.bytes.clear();
        return result;
    }
    result.ok = true;
    return result;
}

std::string WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    PcFile file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return SystemReason();
    }
    if (size > 0 && std::fwrite(data, 1, size, file.get()) != size) {
        return SystemReason();
    }
    // Buffered data may be written only now, so the result of closing counts too.
    if (std::fclose(file.release()) != 0) {
        return SystemReason();
    }
    return {};
}

}  // namespace termlink::cli
