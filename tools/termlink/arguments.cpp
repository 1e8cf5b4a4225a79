/*
 * Turns words from the command line into ports, selectors, 32-bit numbers and delimiters, and a
 * port back into its name. The readers take a word as a whole or return nullopt, leaving the error
 * message to the caller. The decimal forms all end in ParseUnsigned, with each caller removing its
 * own prefix or sign and passing its own upper limit.
 */
#include "arguments.h"

#include <termlink.h>

#include <cctype>
#include <limits>

namespace termlink::cli {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // std::tolower is undefined for negative values, which a plain char can hold for bytes
        // above 0x7F.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

// Decimal digits only, at most maxValue.
std::optional<std::int64_t> ParseUnsigned(std::string_view text, std::int64_t maxValue) {
    // Ten digits are enough for 4294967295, and they cannot overflow the 64-bit sum below. Leading
    // zeros count towards the ten.
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value > maxValue) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::int32_t> ParsePort(std::string_view text) {
    std::string lower = Lower(text);
    if (lower == "usb") {
        return TL_USB_PORT;
    }
    std::string_view digits = lower;
    // A bare "com" leaves no digits, which ParseUnsigned refuses; "com0" gets through it and is
    // refused by the test for 0.
    if (digits.substr(0, 3) == "com") {
        digits.remove_prefix(3);
    }
    // "COM%d" must fit the library's 8-byte port name: at most 4 digits.
    std::optional<std::int64_t> port = ParseUnsigned(digits, 9999);
    if (!port || *port == 0) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*port);
}

std::optional<std::int32_t> ParseSelectorNumber(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    // The negative range reaches one further, so "-2147483648" is accepted and "2147483648" is
    // not. The sum and the later negation are done in 64 bits, where neither can overflow.
    std::int64_t limit = std::numeric_limits<std::int32_t>::max() + std::int64_t{negative ? 1 : 0};
    std::optional<std::int64_t> magnitude = ParseUnsigned(text, limit);
    if (!magnitude) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -*magnitude : *magnitude);
}

std::optional<std::uint32_t> ParseNumber32(std::string_view text) {
    // A bare "0x" is too short for this branch and fails in the decimal one, at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        if (text.empty() || text.size() > 8) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (char c : text) {
            int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                        : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                    : -1;
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        return value;
    }
    // Removes leading zeros so that they do not use up ParseUnsigned's ten digits: "00000000017"
    // is 17. The last character always stays, so "000" is read as 0.
    while (text.size() > 1 && text.front() == '0') {
        text.remove_prefix(1);
    }
    std::optional<std::int64_t> value = ParseUnsigned(text, 0xFFFFFFFFll);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::int32_t> ParseDelimiter(std::string_view text) {
    std::string lower = Lower(text);
    // Matches the two characters backslash and t as typed, not a real tab, which the
    // single-character case below accepts.
    if (lower == "\\t" || lower == "tab") {
        return '\t';
    }
    if (lower == "\\0") {
        return 0;
    }
    // Uses the original text, not the lowered copy, so "A" gives 65 and not 97. A plain "0" is the
    // digit, 48, not the zero byte.
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80 && text[0] != '\r' &&
        text[0] != '\n') {
        return static_cast<unsigned char>(text[0]);
    }
    return std::nullopt;
}

std::string PortName(std::int32_t port) {
    return port == TL_USB_PORT ? std::string("USB") : "COM" + std::to_string(port);
}

}  // namespace termlink::cli
