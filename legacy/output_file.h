// PC files that served legacy calls leave behind ("version", "machno", "filetmp.tmp", the
// system report, the directory listing, the terminal-number file): written in one piece.
#pragma once

#include <cstddef>

namespace termlink::legacy {

// Creates (or empties) the file at path for binary writing and writes count bytes. false when
// the file cannot be created or the bytes cannot all be written; the file may then be empty.
bool WriteNewFile(const char* path, const void* bytes, std::size_t count);

}  // namespace termlink::legacy
