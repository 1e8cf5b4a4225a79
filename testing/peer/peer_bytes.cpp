/*
 * Builds the byte vectors of a scripted exchange and turns such vectors into text for mismatch
 * reports. The builders keep no state and return new vectors, so their results can be nested in
 * Join. Hex and HexDiff both print through HexRange, which takes a half-open range of positions.
 */
#include "peer_bytes.h"

#include <algorithm>
#include <cstdio>

namespace termlink::testing {

// Only the low 16 bits are kept: 512 gives 00 02, and 0x12345 gives 45 23.
Bytes U16(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

Bytes U32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// A text of width bytes or more fills the field and leaves no zero at its end.
Bytes Text(const std::string& text, std::size_t width) {
    Bytes field(width, 0);
    std::copy_n(text.begin(), std::min(width, text.size()), field.begin());
    return field;
}

Bytes Raw(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Repeat(std::uint8_t value, std::size_t count) { return Bytes(count, value); }

Bytes Pattern(std::size_t count, std::uint32_t seed) {
    Bytes bytes(count);
    // Unsigned arithmetic wraps at 32 bits, which keeps the sequence the same everywhere.
    std::uint32_t state = seed * 2654435761u + 12345u;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;  // a plain LCG: stable across compilers
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> pieces) {
    Bytes all;
    for (const auto& piece : pieces)
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

namespace {

std::string HexRange(const Bytes& bytes, std::size_t from, std::size_t to) {
    std::string text;
    // Room for two hex digits and the terminating zero.
    char cell[4];
    for (std::size_t i = from; i < to; ++i) {
        std::snprintf(cell, sizeof cell, "%02x", bytes[i]);
        if (!text.empty()) text += ' ';
        text += cell;
    }
    return text;
}

}  // namespace

std::string Hex(const Bytes& bytes, std::size_t maxBytes) {
    if (bytes.empty()) return "(nothing)";
    std::string text = HexRange(bytes, 0, std::min(bytes.size(), maxBytes));
    if (bytes.size() > maxBytes) text += " ... (" + std::to_string(bytes.size()) + " bytes)";
    return text;
}

std::string HexDiff(const Bytes& expected, const Bytes& actual) {
    std::size_t first = 0;
    // Stops at the end of the shorter vector too: if one is a prefix of the other, first is the
    // shorter length.
    while (first < expected.size() && first < actual.size() && expected[first] == actual[first]) {
        ++first;
    }
    // Show a window around the first difference so long blocks stay readable.
    const std::size_t from = first > 8 ? first - 8 : 0;
    // Both vectors are cut at the same position, so the lines can be compared by eye. With first =
    // 20 the window covers bytes 12 to 43.
    auto window = [&](const Bytes& bytes) {
        const std::size_t to = std::min(bytes.size(), from + 32);
        std::string text = from > 0 ? "... " : "";
        text += from < to ? HexRange(bytes, from, to) : std::string("(nothing)");
        if (to < bytes.size()) text += " ...";
        return text + " (" + std::to_string(bytes.size()) + " bytes)";
    };
    return "expected " + window(expected) + "\n     got " + window(actual) +
           "\n  first difference at byte " + std::to_string(first);
}

}  // namespace termlink::testing
