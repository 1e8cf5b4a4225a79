// Byte vectors for scripted exchanges: little-endian numbers, zero-filled text fields,
// concatenation, and a readable hex form for mismatch reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace termlink::testing {

using Bytes = std::vector<std::uint8_t>;

// 16-bit and 32-bit little-endian numbers.
Bytes U16(std::uint32_t value);
Bytes U32(std::uint32_t value);

// The text followed by zero bytes up to width; a longer text is cut to width bytes.
Bytes Text(const std::string& text, std::size_t width);
// The text's bytes, no terminator.
Bytes Raw(const std::string& text);

// count copies of one byte.
Bytes Repeat(std::uint8_t value, std::size_t count);
// count bytes of a fixed pseudo-random pattern (same seed, same bytes).
Bytes Pattern(std::size_t count, std::uint32_t seed = 1);

// The pieces one after the other: Join({{'1'}, U16(512), Text("a.txt", 8)}).
Bytes Join(std::initializer_list<Bytes> pieces);

// "37 fe 0a" (at most maxBytes shown, then "... (N bytes)").
std::string Hex(const Bytes& bytes, std::size_t maxBytes = 64);

// A two-line comparison that points at the first differing byte.
std::string HexDiff(const Bytes& expected, const Bytes& actual);

}  // namespace termlink::testing
