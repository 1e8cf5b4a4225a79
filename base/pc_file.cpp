// PC files over C stdio.
#include "base/pc_file.h"

#include "base/pc_path.h"

namespace termlink {

PcFile OpenPcFileForReading(const char* path) {
    if (!PcPathAcceptable(path)) return PcFile();
    PcFile file(std::fopen(path, "rb"));
    if (!file) return file;
    // Some systems open a folder for reading; its first read fails where a file's does not.
    if (std::fgetc(file.get()) == EOF && std::ferror(file.get())) return PcFile();
    std::rewind(file.get());
    return file;
}

PcFile OpenPcFileForWriting(const char* path) {
    if (!PcPathAcceptable(path)) return PcFile();
    PcFile file(std::fopen(path, "wb"));
    // Unbuffered: every block is in the file as soon as it is written, and a failing write
    // shows in that write's own result.
    if (file) std::setvbuf(file.get(), nullptr, _IONBF, 0);
    return file;
}

bool PcFileLength(std::FILE* file, std::uint32_t* length) {
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    const long end = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) return false;
    // ftell fails (-1) beyond its range; anything over 32 bits cannot be announced.
    if (end < 0 || static_cast<unsigned long long>(end) > 0xFFFFFFFFull) return false;
    *length = static_cast<std::uint32_t>(end);
    return true;
}

}  // namespace termlink
