// The terminal and the library speak GBK (code page 936): file names, information items and
// the library's messages. The user's console may use another encoding; these convert between
// the two.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace termlink::cli {

// The tool's own output is in the display encoding: the locale's on POSIX; UTF-8 on Windows,
// where WriteText turns it into UTF-16 for a console (any console code page shows it) and
// writes it as it is to a file or a pipe.

// GBK bytes in the display encoding. Bytes that are not valid GBK come out as '?'; the text
// never fails to convert. Texts from a terminal pass EscapeForDisplay first.
std::string GbkForDisplay(std::string_view gbk, std::FILE* stream);

// Text typed on the command line (paths, names) in the display encoding.
std::string CommandLineForDisplay(std::string_view text);

// Writes display text to stream.
void WriteText(std::FILE* stream, std::string_view text);

// printf into display text, written with WriteText.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void Print(std::FILE* stream, const char* format, ...);
void PrintList(std::FILE* stream, const char* format, std::va_list arguments);

// Text from the command line as GBK bytes, or nullopt when a character has no GBK form.
std::optional<std::string> GbkFromCommandLine(std::string_view text);

// A whole text converted between two named encodings ("UTF-8", "GBK", and on POSIX any name
// iconv knows; on Windows "CPnnn" too). nullopt, with the reason, when an encoding is unknown
// or a character has no form in the target: nothing is replaced or dropped silently.
std::optional<std::string> ConvertEncoding(std::string_view text, const std::string& from,
                                           const std::string& to, std::string& reason);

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
