/*
 * Turns command line text into a clock setting or the bytes of an information item. Each parser
 * signals failure by its return value and then puts a message in *error, which stays untouched on
 * success. An item's value takes one of three forms, chosen by the prefix after the first '=': a
 * number, hex digits or, without a known prefix, the text itself.
 */
#include "command_line_values.h"

#include <cstdio>
#include <cstdlib>

namespace termlink::termsim {

bool ParseClock(const std::string& text, ClockSetting* clock, std::string* error) {
    // Puts every field back to its default, whereas "now" sets just the flag and leaves the start
    // time as it was.
    if (text == "fixed") {
        *clock = ClockSetting{};
        return true;
    }
    if (text == "now") {
        clock->followLocalTime = true;
        return true;
    }
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char extra = 0;
    // The closing %c catches trailing text: "2024-01-02 03:04:05x" converts seven fields instead
    // of six and is refused.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &year, &month, &day, &hour, &minute,
                    &second, &extra) == 6 &&
        year >= 2000 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
        hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59) {
        clock->followLocalTime = false;
        // The year is kept as an offset, 2024 as 24; the range checks above ensure that no cast
        // loses bits.
        clock->start =
            DateTime{static_cast<std::uint8_t>(year - 2000), static_cast<std::uint8_t>(month),
                     static_cast<std::uint8_t>(day),         static_cast<std::uint8_t>(hour),
                     static_cast<std::uint8_t>(minute),      static_cast<std::uint8_t>(second)};
        return true;
    }
    *error = "--clock takes fixed, now or \"YYYY-MM-DD HH:MM:SS\" (got '" + text + "')";
    return false;
}

std::optional<ItemSetting> ParseItemSetting(const std::string& text, ItemSet set,
                                            std::string* error) {
    const auto equals = text.find('=');
    char* end = nullptr;
    // Without '=' this takes the whole text, and the npos test below refuses it before equals + 1
    // is used.
    const std::string number = text.substr(0, equals);
    // Base 0 also reads hex and octal: "0x10=A" sets item 16, "010=A" item 8.
    const unsigned long item = std::strtoul(number.c_str(), &end, 0);
    if (equals == std::string::npos || number.empty() || *end != 0 || item > 255) {
        *error = "an item setting reads N=VALUE with N from 0 to 255 (got '" + text + "')";
        return std::nullopt;
    }
    ItemSetting setting{set, static_cast<std::uint8_t>(item), Bytes()};
    const std::string value = text.substr(equals + 1);
    if (value.rfind("u32:", 0) == 0) {
        const unsigned long long parsed = std::strtoull(value.c_str() + 4, &end, 0);
        // A size of 4 means nothing follows the prefix, which strtoull alone would read as 0.
        if (value.size() == 4 || *end != 0 || parsed > 0xFFFFFFFFull) {
            *error = "u32: takes a number up to 4294967295 (got '" + value + "')";
            return std::nullopt;
        }
        setting.value = U32Item(static_cast<std::uint32_t>(parsed));
    } else if (value.rfind("hex:", 0) == 0) {
        const std::string digits = value.substr(4);
        // 510 digits make 255 bytes. Checking every digit first lets the loop convert pairs
        // without an error test.
        if (digits.size() % 2 != 0 || digits.size() > 510 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            *error = "hex: takes pairs of hex digits, at most 255 bytes (got '" + value + "')";
            return std::nullopt;
        }
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            setting.value.push_back(
                static_cast<std::uint8_t>(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
        }
    } else {
        // The item handlers send the length in a single byte, so 256 would go out as 0.
        if (value.size() > 255) {
            *error = "an item holds at most 255 bytes";
            return std::nullopt;
        }
        setting.value.assign(value.begin(), value.end());
    }
    return setting;
}

}  // namespace termlink::termsim
