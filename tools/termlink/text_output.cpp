/*
 * Formats printf-style output in memory and passes it to WriteText in one piece, which handles
 * consoles.
 */
#include <cstdarg>
#include <vector>

#include "text_encoding.h"

namespace termlink::cli {

void PrintList(std::FILE* stream, const char* format, std::va_list arguments) {
    std::va_list again;
    // The first vsnprintf, which only measures the length, uses up arguments, so the second needs
    // its own copy taken beforehand.
    va_copy(again, arguments);
    int length = std::vsnprintf(nullptr, 0, format, arguments);
    if (length > 0) {
        std::vector<char> text(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        WriteText(stream, std::string_view(text.data(), static_cast<std::size_t>(length)));
    }
    va_end(again);
}

void Print(std::FILE* stream, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    PrintList(stream, format, arguments);
    va_end(arguments);
}

}  // namespace termlink::cli
