// Files of one fuzz process: the input is written to a file, since the conversions read files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace termlink::testing {

// A path for this process's file called name, in memory-backed storage where there is one.
std::string ScratchPath(const char* name);

// Writes size bytes of data to path (created or emptied); aborts when that fails.
void WriteScratch(const std::string& path, const std::uint8_t* data, std::size_t size);

}  // namespace termlink::testing
