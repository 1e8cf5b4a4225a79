#include "legacy/output_file.h"

#include <cstdio>

#include "base/pc_file.h"

namespace termlink::legacy {

bool WriteNewFile(const char* path, const void* bytes, std::size_t count) {
    PcFile file = OpenPcFileForWriting(path);
    if (!file) return false;
    if (count > 0 && std::fwrite(bytes, 1, count, file.get()) != count) return false;
    // The close reports the bytes still buffered, so it decides too.
    return std::fclose(file.release()) == 0;
}

}  // namespace termlink::legacy
