// Scratch files of one fuzz process.
#include "scratch_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace termlink::testing {

// The process id in the name keeps fuzz processes running side by side from overwriting each
// other's files.
std::string ScratchPath(const char* name) {
    const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/termlink_fuzz_" + std::to_string(::getpid()) + "_" + name;
}

void WriteScratch(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    // Empty input skips the write and leaves an empty file.
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    // Buffered bytes may be written only here, so a full disk can first show as a failed close.
    if (std::fclose(file) != 0) std::abort();
}

}  // namespace termlink::testing
