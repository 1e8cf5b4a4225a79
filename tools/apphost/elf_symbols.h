// Symbol values of a 32-bit little-endian ELF file (the linked image), for tests and diagnostics.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "expected.h"

namespace termlink::apphost {

using SymbolTable = std::map<std::string, std::uint32_t>;

// Every named symbol of the file's symbol table with its value (Thumb functions keep bit 0). Where
// a name occurs more than once the first one is kept.
Expected<SymbolTable> ReadElfSymbols(const std::string& path);

}  // namespace termlink::apphost
