// The terminal's clock value (6 bytes: year - 2000, month, day, hour, minute, second) and its
// text form "YYYY-MM-DD HH:MM:SS".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace termlink::cli {

using TerminalDateTime = std::array<std::uint8_t, 6>;

// Any 6 bytes, as they are: a terminal may send values out of range.
std::string FormatDateTime(const std::uint8_t* dateTime);

// "YYYY-MM-DD HH:MM:SS" (or with 'T' between date and time), a real date of 2000 to 2099.
std::optional<TerminalDateTime> ParseDateTime(std::string_view text);

// The PC's local time now.
TerminalDateTime CurrentDateTime();

}  // namespace termlink::cli
