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
constexpr std::uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
inline std::uint64_t EightBytes(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}
// Bytes are numbered as they lie in memory, on the little-endian hosts the library is built
// for. The high bit of every byte of word that is not zero, and no other bit; exact (no carries
// between bytes), so the lowest and highest set bits name the first and last such byte.
inline std::uint64_t NonZeroBytes(std::uint64_t word) {
    return (((word & kLowSevenBits) + kLowSevenBits) | word) & kHighBits;
}
// The high bit of every byte of word that is not a space.
inline std::uint64_t NonSpaceBytes(std::uint64_t word) { return NonZeroBytes(word ^ kEightSpaces); }
// The position (0 to 7, first byte in memory first) of the first and last byte marked in a
// non-zero mask of the functions above.
inline std::size_t FirstMarkedByte(std::uint64_t mask) {
    return static_cast<std::size_t>(__builtin_ctzll(mask)) / 8;
}
inline std::size_t LastMarkedByte(std::uint64_t mask) {
    return static_cast<std::size_t>(63 - __builtin_clzll(mask)) / 8;
}
}  // namespace field_text_detail

// Bytes of a stored text field before its first zero; the whole width when it has none. The
// field's width bytes are all in memory, so it is searched eight bytes at a time within them:
// a call into the library's search costs more than such short fields.
inline std::size_t StoredTextLength(const char* bytes, std::size_t width) {
    using namespace field_text_detail;
    constexpr std::uint64_t kLowBits = 0x0101010101010101ull;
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

// The value of a stored text field of width bytes: its bytes before the first zero (the whole
// width when there is none), trimmed as TrimmedView trims. A field of eight bytes or more is
// looked at a word at a time, every word of it whatever the value, so that the work is the
// same for every value of a column: the first and last bytes that are not spaces are kept
// without a branch, and a zero anywhere sends the field the slow way. Reads only the width
// bytes.
inline std::string_view StoredTextValue(const char* bytes, std::size_t width) {
    using namespace field_text_detail;
    if (width >= 8) {
        constexpr std::uint64_t kLowBits = 0x0101010101010101ull;
        std::size_t first = width;
        std::size_t end = 0;
        std::uint64_t zeros = 0;
        for (std::size_t at = 0;; at += 8) {
            // The last word ends at the field's end, overlapping the one before it: a byte
            // seen twice changes neither the first nor the last position.
            if (at > width - 8) at = width - 8;
            const std::uint64_t word = EightBytes(bytes + at);
            zeros |= (word - kLowBits) & ~word & kHighBits;
            const std::uint64_t marked = NonSpaceBytes(word);
            // The marker bits keep both searches defined for a word of spaces.
            const std::size_t firstHere = at + FirstMarkedByte(marked | (std::uint64_t{1} << 63));
            const std::size_t endHere = at + LastMarkedByte(marked | 1) + 1;
            first = (marked != 0 && firstHere < first) ? firstHere : first;
            end = marked != 0 ? endHere : end;
            if (at == width - 8) break;
        }
        if (zeros == 0) {
            if (end < first) return std::string_view(bytes, 0);
            while (end > first && IsBlank(bytes[end - 1]))
                --end;
            while (first < end && IsBlank(bytes[first]))
                ++first;
            return std::string_view(bytes + first, end - first);
        }
    }
    return TrimmedView(std::string_view(bytes, StoredTextLength(bytes, width)));
}

namespace field_text_detail {
// Any number of digits, with the limits held.
std::int32_t ParseLongDecimalInteger(std::string_view text);
extern const char kDigitPairs[201];
}  // namespace field_text_detail

// An optional sign, then decimal digits up to the first other byte; no digits give 0. Values
// beyond 32 bits are held at the nearest limit. Inline: it runs for every 'I' field of every
// record, and up to ten digits take a short loop in 64 bits that cannot overflow.
inline std::int32_t ParseDecimalInteger(std::string_view text) {
    std::size_t at = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        at = 1;
    }
    const std::size_t shortEnd = text.size() - at > 10 ? at + 10 : text.size();
    std::int64_t magnitude = 0;
    for (; at < shortEnd; ++at) {
        const unsigned digit = static_cast<unsigned char>(text[at]) - unsigned{'0'};
        if (digit > 9) break;
        magnitude = magnitude * 10 + digit;
    }
    if (at == shortEnd && at < text.size() && text[at] >= '0' && text[at] <= '9') {
        return field_text_detail::ParseLongDecimalInteger(text);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// Longest text FormatDecimal writes: "-2147483648".
constexpr std::size_t kDecimalTextBytes = 11;

// The value in decimal ("%d") into text (kDecimalTextBytes, not zero-terminated); its length.
// The digits are counted first and written in place from the right, two at a time.
inline std::size_t FormatDecimal(std::int32_t value, char* text) {
    std::size_t length = 0;
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        text[length++] = '-';
        magnitude = 0u - magnitude;
    }
    std::size_t digits = 1;
    for (std::uint32_t bound = 10; digits < 10 && magnitude >= bound; bound *= 10)
        ++digits;
    length += digits;
    char* at = text + length;
    while (magnitude >= 100) {
        const std::uint32_t pair = magnitude % 100;
        magnitude /= 100;
        at -= 2;
        std::memcpy(at, field_text_detail::kDigitPairs + 2 * pair, 2);
    }
    if (magnitude >= 10) {
        std::memcpy(at - 2, field_text_detail::kDigitPairs + 2 * magnitude, 2);
    } else {
        at[-1] = static_cast<char>('0' + magnitude);
    }
    return length;
}

}  // namespace termlink
