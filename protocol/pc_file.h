// PC files of the file commands: binary streams that close themselves.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace termlink {

struct PcFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using PcFile = std::unique_ptr<std::FILE, PcFileCloser>;

// True when path names a usable PC path: present, not empty, at most 259 characters.
bool PcPathAcceptable(const char* path);

// Opens an existing file for binary reading; empty when it cannot be opened or the path is
// not acceptable.
PcFile OpenPcFileForReading(const char* path);
// Creates (or empties) a file for binary writing; empty on failure.
PcFile OpenPcFileForWriting(const char* path);

// Length of an open file, which must fit 32 bits (the wire carries it so); false otherwise.
// Leaves the file positioned at its start.
bool PcFileLength(std::FILE* file, std::uint32_t* length);

}  // namespace termlink
