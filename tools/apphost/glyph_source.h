// Bitmap glyphs for drawing texts, read from a GNU Unifont .hex file: 16 rows, 8 or 16 columns.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "expected.h"

namespace termlink::apphost {

constexpr int kGlyphRows = 16;
constexpr const char* kDefaultGlyphFile = "/usr/share/unifont/unifont.hex";

struct Glyph {
    int columns = 8;                               // 8 (half width) or 16 (full width)
    std::array<std::uint16_t, kGlyphRows> rows{};  // bit (columns - 1 - x) of row y is pixel (x, y)

    bool Pixel(int x, int y) const { return (rows[y] >> (columns - 1 - x)) & 1; }
};

class GlyphSource {
public:
    static Expected<GlyphSource> Load(const std::string& path);

    // Null when the font has no glyph for the code point.
    const Glyph* Find(char32_t codePoint) const;
    size_t Size() const { return glyphs_.size(); }

private:
    std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace termlink::apphost
