// The terminal and the library speak GBK (code page 936): file names, information items and
// the library's messages. The user's console may use another encoding; these convert between
// the two.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace termlink::cli {

// GBK bytes as the given output stream shows them. Bytes that are not valid GBK come out
// as '?'; the text never fails to convert.
std::string GbkForDisplay(std::string_view gbk, std::FILE* stream);

// Text from the command line as GBK bytes, or nullopt when a character has no GBK form.
std::optional<std::string> GbkFromCommandLine(std::string_view text);

// Plain ASCII is the same in GBK and in every encoding the tool meets.
inline bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace termlink::cli
