/*
 * Reads a Unifont .hex text file into a map from code point to bitmap and looks glyphs up in it.
 * Load offers each line to ParseLine and passes over those it rejects, so only a file that cannot
 * be opened or that yields no glyph at all is an error. Find returns a pointer into the map, which
 * must not be used after the GlyphSource is gone.
 */
#include "glyph_source.h"

#include <fstream>

namespace termlink::apphost {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One "CODE:BITMAP" line; false when it is not one.
bool ParseLine(const std::string& line, char32_t& codePoint, Glyph& glyph) {
    const size_t colon = line.find(':');
    // One to six hex digits are accepted, so the code fits in 24 bits and the shifts below cannot
    // overflow.
    if (colon == 0 || colon == std::string::npos || colon > 6) {
        return false;
    }
    std::uint32_t code = 0;
    for (size_t at = 0; at < colon; ++at) {
        const int digit = HexDigit(line[at]);
        if (digit < 0) return false;
        code = code << 4 | static_cast<std::uint32_t>(digit);
    }
    std::string bitmap = line.substr(colon + 1);
    while (!bitmap.empty() && (bitmap.back() == '\r' || bitmap.back() == ' ')) {
        bitmap.pop_back();
    }
    // 32 digits make 2 per row, 8 columns; 64 make 4 per row, 16 columns.
    if (bitmap.size() != 2 * kGlyphRows && bitmap.size() != 4 * kGlyphRows) {
        return false;
    }
    const size_t digitsPerRow = bitmap.size() / kGlyphRows;
    glyph.columns = static_cast<int>(digitsPerRow * 4);
    for (int row = 0; row < kGlyphRows; ++row) {
        std::uint16_t bits = 0;
        for (size_t digit = 0; digit < digitsPerRow; ++digit) {
            const int value = HexDigit(bitmap[row * digitsPerRow + digit]);
            if (value < 0) return false;
            // The leftmost digit ends up highest, as Pixel expects: the row 0180 sets bits 8 and
            // 7, which are x = 7 and x = 8.
            bits = static_cast<std::uint16_t>(bits << 4 | value);
        }
        glyph.rows[row] = bits;
    }
    codePoint = code;
    return true;
}

}  // namespace

Expected<GlyphSource> GlyphSource::Load(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        return Error{"cannot open glyph file " + path};
    }
    GlyphSource source;
    std::string line;
    while (std::getline(file, line)) {
        char32_t codePoint = 0;
        Glyph glyph;
        if (ParseLine(line, codePoint, glyph)) {
            // emplace keeps the first glyph when a code point occurs twice.
            source.glyphs_.emplace(codePoint, glyph);
        }
    }
    if (source.glyphs_.empty()) {
        return Error{path + ": no glyphs in Unifont .hex form"};
    }
    return source;
}

const Glyph* GlyphSource::Find(char32_t codePoint) const {
    auto found = glyphs_.find(codePoint);
    return found == glyphs_.end() ? nullptr : &found->second;
}

}  // namespace termlink::apphost
