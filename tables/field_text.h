// Field values as text: blanks, decimal integers of 'I' fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace termlink {

// Blanks of every trimming: space, tab, line feed, carriage return.
inline bool IsBlank(char c) {
    constexpr std::uint64_t kBlanks =
        (std::uint64_t{1} << ' ') | (1u << '\t') | (1u << '\n') | (1u << '\r');
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' && ((kBlanks >> byte) & 1) != 0;
}

namespace field_text_detail {
constexpr std::uint64_t kEightSpaces = 0x2020202020202020ull;
inline std::uint64_t EightBytes(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}
}  // namespace field_text_detail

// Bytes of a stored text field before its first zero; the whole width when it has none. The
// field's width bytes are all in memory, so it is searched eight bytes at a time within them:
// a call into the library's search costs more than such short fields.
inline std::size_t StoredTextLength(const char* bytes, std::size_t width) {
    using namespace field_text_detail;
    constexpr std::uint64_t kLowBits = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    std::size_t at = 0;
    for (; at + 8 <= width; at += 8) {
        const std::uint64_t word = EightBytes(bytes + at);
        if (((word - kLowBits) & ~word & kHighBits) != 0) break;  // a zero byte among these eight
    }
    for (; at < width; ++at) {
        if (bytes[at] == '\0') return at;
    }
    return width;
}

// Copies length bytes (a field's worth, at most 255) with fixed-size moves: a library or
// string-instruction copy costs more than the copying of such short runs.
inline void CopyFieldBytes(char* to, const char* from, std::size_t length) {
    if (length >= 8) {
        for (std::size_t at = 0; at + 8 < length; at += 8)
            std::memcpy(to + at, from + at, 8);
        std::memcpy(to + length - 8, from + length - 8, 8);
    } else if (length >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + length - 4, from + length - 4, 4);
    } else if (length > 0) {
        to[0] = from[0];
        to[length / 2] = from[length / 2];
        to[length - 1] = from[length - 1];
    }
}

// Sets length bytes to spaces, the same way.
inline void FillFieldSpaces(char* to, std::size_t length) {
    const std::uint64_t spaces = field_text_detail::kEightSpaces;
    if (length >= 8) {
        for (std::size_t at = 0; at + 8 < length; at += 8)
            std::memcpy(to + at, &spaces, 8);
        std::memcpy(to + length - 8, &spaces, 8);
    } else {
        for (std::size_t at = 0; at < length; ++at)
            to[at] = ' ';
    }
}

// The part of text between its first and last non-blank bytes. Inline: it runs for every
// field of every record.
inline std::string_view TrimmedView(std::string_view text) {
    using namespace field_text_detail;
    const char* bytes = text.data();
    std::size_t first = 0;
    std::size_t end = text.size();
    // Fixed-length text fields mostly end in long runs of spaces: skip them eight at a time.
    while (end >= 8 && EightBytes(bytes + end - 8) == kEightSpaces)
        end -= 8;
    while (end > first && IsBlank(bytes[end - 1]))
        --end;
    while (first < end && IsBlank(bytes[first]))
        ++first;
    return std::string_view(bytes + first, end - first);
}

// An optional sign, then decimal digits up to the first other byte; no digits give 0. Values
// beyond 32 bits are held at the nearest limit.
std::int32_t ParseDecimalInteger(std::string_view text);

// Longest text FormatDecimal writes: "-2147483648".
constexpr std::size_t kDecimalTextBytes = 11;

// The value in decimal ("%d") into text (kDecimalTextBytes, not zero-terminated); its length.
std::size_t FormatDecimal(std::int32_t value, char* text);

}  // namespace termlink
