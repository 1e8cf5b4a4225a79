// Lengths of texts whose end cannot be trusted: fixed-width fields from the terminal or a
// file, which may fill their width without a zero, and texts from a caller that must not
// exceed a limit. Neither function reads past its bound.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>

namespace termlink {

// Characters of a fixed-width field before its first zero; the whole width when it has none.
// Reads no further than that zero (memchr stops at the first match), so a zero-terminated
// text shorter than width is measured safely too.
inline std::size_t FieldTextLength(const char* field, std::size_t width) {
    const void* zero = std::memchr(field, '\0', width);
    return zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - field)
                           : width;
}

// The length of a zero-terminated text when it has at most longest characters, nothing when
// it is longer. Reads at most longest + 1 bytes, so a longer text is never measured whole.
inline std::optional<std::size_t> LengthAtMost(const char* text, std::size_t longest) {
    for (std::size_t length = 0; length <= longest; ++length) {
        if (text[length] == '\0') return length;
    }
    return std::nullopt;
}

}  // namespace termlink
