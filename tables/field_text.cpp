// Field values as text.
#include "tables/field_text.h"

#include <cstring>

namespace termlink {

std::int32_t ParseDecimalInteger(std::string_view text) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    // Magnitude in 64 bits, held just past the 32-bit range so that it never overflows.
    constexpr std::int64_t kBeyondRange = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        magnitude = magnitude * 10 + (text[at] - '0');
        if (magnitude > kBeyondRange) magnitude = kBeyondRange;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

std::size_t FormatDecimal(std::int32_t value, char* text) {
    // Two digits per division, from the right into a scratch buffer, then moved into place.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[kDecimalTextBytes];
    std::size_t start = sizeof digits;
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    while (magnitude >= 100) {
        const std::uint32_t pair = magnitude % 100;
        magnitude /= 100;
        digits[--start] = kPairs[2 * pair + 1];
        digits[--start] = kPairs[2 * pair];
    }
    if (magnitude >= 10) {
        digits[--start] = kPairs[2 * magnitude + 1];
        digits[--start] = kPairs[2 * magnitude];
    } else {
        digits[--start] = static_cast<char>('0' + magnitude);
    }
    std::size_t length = 0;
    if (value < 0) text[length++] = '-';
    std::memcpy(text + length, digits + start, sizeof digits - start);
    return length + (sizeof digits - start);
}

}  // namespace termlink
