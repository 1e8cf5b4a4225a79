// Field values as text.
#include "tables/field_text.h"

#include <cstring>

namespace termlink {

char* TrimBlanks(char* text) {
    if (text == nullptr) return nullptr;
    const std::string_view trimmed = TrimmedView(text);
    std::memmove(text, trimmed.data(), trimmed.size());
    text[trimmed.size()] = '\0';
    return text;
}

std::string_view TrimmedView(std::string_view text) {
    std::size_t first = 0;
    std::size_t end = text.size();
    while (first < end && IsBlank(text[first])) ++first;
    while (end > first && IsBlank(text[end - 1])) --end;
    return text.substr(first, end - first);
}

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
    // Digits are produced from the right into a scratch buffer, then moved into place.
    char digits[kDecimalTextBytes];
    std::size_t count = 0;
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value)
                                        : static_cast<std::uint32_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::size_t length = 0;
    if (value < 0) text[length++] = '-';
    while (count > 0) text[length++] = digits[--count];
    return length;
}

}  // namespace termlink
