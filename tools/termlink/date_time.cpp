/*
 * Converts the terminal's six-byte clock value to and from text, and takes the PC's local time in
 * the same form. All three functions share one byte order, with the year stored as an offset from
 * 2000. Formatting accepts whatever the bytes hold, while parsing checks layout first, then
 * digits, then the calendar, and yields nothing when one of these fails.
 */
#include "date_time.h"

#include <cstdio>
#include <ctime>

namespace termlink::cli {
namespace {

// 2000 is a leap year by the 400 rule and 2024 by the 4 rule.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; ParseDateTime tests it before calling.
int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Reads exactly `digits` decimal digits at text[position].
bool ReadNumber(std::string_view text, std::size_t position, std::size_t digits, int& value) {
    if (position + digits > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = position; i < position + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        // "08" gives 0, then 0 * 10 + 8 = 8.
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::string FormatDateTime(const std::uint8_t* dateTime) {
    // Six bytes of 255 give "2255-255-255 255:255:255", 24 characters, so 48 is enough for
    // out-of-range values too.
    char text[48];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 2000u + dateTime[0],
                  unsigned{dateTime[1]}, unsigned{dateTime[2]}, unsigned{dateTime[3]},
                  unsigned{dateTime[4]}, unsigned{dateTime[5]});
    return text;
}

std::optional<TerminalDateTime> ParseDateTime(std::string_view text) {
    // YYYY-MM-DD HH:MM:SS
    // 0123456789012345678
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length test comes first: the indexing after it relies on 19 characters being there.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' ||
        (text[10] != ' ' && text[10] != 'T') || text[13] != ':' || text[16] != ':' ||
        !ReadNumber(text, 0, 4, year) || !ReadNumber(text, 5, 2, month) ||
        !ReadNumber(text, 8, 2, day) || !ReadNumber(text, 11, 2, hour) ||
        !ReadNumber(text, 14, 2, minute) || !ReadNumber(text, 17, 2, second)) {
        return std::nullopt;
    }
    // 2023-02-29 has the right layout but stops here, because DaysInMonth gives 28.
    if (year < 2000 || year > 2099 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    return TerminalDateTime{
        static_cast<std::uint8_t>(year - 2000), static_cast<std::uint8_t>(month),
        static_cast<std::uint8_t>(day),         static_cast<std::uint8_t>(hour),
        static_cast<std::uint8_t>(minute),      static_cast<std::uint8_t>(second)};
}

TerminalDateTime CurrentDateTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // tm_year counts from 1900: 124 becomes 2024, stored as 24.
    int year = local.tm_year + 1900;
    return TerminalDateTime{
        static_cast<std::uint8_t>(year % 100), static_cast<std::uint8_t>(local.tm_mon + 1),
        static_cast<std::uint8_t>(local.tm_mday), static_cast<std::uint8_t>(local.tm_hour),
        static_cast<std::uint8_t>(local.tm_min),
        // a leap second (60) has no place on the terminal's clock
        static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec)};
}

}  // namespace termlink::cli
