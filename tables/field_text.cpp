// Field values as text.
#include "tables/field_text.h"

#include <cstring>

namespace termlink {

namespace field_text_detail {

// The pair for n starts at offset 2 * n, so 42 is at offset 84; the 201st byte is the literal's
// terminating zero.
const char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// ParseDecimalInteger passes the whole text, sign included, once an eleventh digit follows, so
// parsing restarts here; leading zeros cost nothing: "00000000042" still gives 42.
std::int32_t ParseLongDecimalInteger(std::string_view text) {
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
    // The sign is applied before the limits are checked because they differ by one: 2147483648
    // becomes INT32_MAX, while -2147483648 is kept exactly.
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace field_text_detail
}  // namespace termlink
