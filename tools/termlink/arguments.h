// Readers of the command line's own value kinds: ports, device selectors, delimiters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace termlink::cli {

// "usb" or "255" for the USB interface; "N" or "COMN" (any case) for the serial port COMN,
// N from 1 to 9999.
std::optional<std::int32_t> ParsePort(std::string_view text);

// A whole signed 32-bit decimal number, as `termlink devices` shows selectors.
std::optional<std::int32_t> ParseSelectorNumber(std::string_view text);

// An unsigned 32-bit number: decimal (leading zeros are still decimal) or 0x hexadecimal.
std::optional<std::uint32_t> ParseNumber32(std::string_view text);

// One ASCII character, or "\t" / "tab" for a tab, or "\0" for the zero byte.
std::optional<std::int32_t> ParseDelimiter(std::string_view text);

// "COM3", "USB".
std::string PortName(std::int32_t port);

}  // namespace termlink::cli
