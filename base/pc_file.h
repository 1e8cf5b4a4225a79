// PC files: binary streams that close themselves, opened for the file commands, the table
// conversions and the files that legacy calls leave behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace termlink {

struct PcFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
// Closed when it goes out of scope; a caller that must know whether buffered bytes reached
// the disk closes it itself with std::fclose(file.release()).
using PcFile = std::unique_ptr<std::FILE, PcFileCloser>;

// Opens an existing file for binary reading; empty when it cannot be opened or the path is
// not acceptable (PcPathAcceptable).
PcFile OpenPcFileForReading(const char* path);
// Creates (or empties) a file for binary writing, unbuffered; empty on failure.
PcFile OpenPcFileForWriting(const char* path);

// Length of an open file, which must fit 32 bits (the wire carries it so); false otherwise.
// Leaves the file positioned at its start.
bool PcFileLength(std::FILE* file, std::uint32_t* length);

}  // namespace termlink
