// The emulated screen: a frame buffer with the few drawing primitives the toolkit model needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry.h"
#include "glyph_source.h"

namespace termlink::apphost {

using Rgb = std::uint32_t;  // 0x00RRGGBB

// The toolkit's colours are 0x00BBGGRR (red in the low byte).
inline Rgb RgbFromToolkitColor(std::uint32_t color) {
    return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

class Canvas {
public:
    // `glyphs` may be null: texts are then drawn as boxes.
    Canvas(int width, int height, const GlyphSource* glyphs);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rect Bounds() const { return {0, 0, width_, height_}; }
    Rgb Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const std::vector<Rgb>& Pixels() const { return pixels_; }

    void Fill(const Rect& area, Rgb color, const Rect& clip);
    void Outline(const Rect& area, Rgb color, const Rect& clip);

    // Texts in a font of `pixelHeight` rows, scaled from the 16-row glyphs.
    int TextWidth(const std::u32string& text, int pixelHeight) const;
    void DrawText(const std::u32string& text, int x, int y, int pixelHeight, Rgb color,
                  const Rect& clip);

private:
    int GlyphWidth(char32_t codePoint, int pixelHeight) const;

    int width_;
    int height_;
    const GlyphSource* glyphs_;
    std::vector<Rgb> pixels_;
};

}  // namespace termlink::apphost
