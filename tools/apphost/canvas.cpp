/*
 * Rasterises rectangles, one-pixel outlines and scaled bitmap text into one row-major vector of
 * pixels. Each drawing call cuts its clip down to the screen before a pixel is stored, so callers
 * may pass coordinates that lie outside it. Measuring and drawing text share the same
 * per-character width, which keeps a text centred by its measured width in step with what is
 * drawn.
 */
#include "canvas.h"

namespace termlink::apphost {

Canvas::Canvas(int width, int height, const GlyphSource* glyphs)
    : width_(width),
      height_(height),
      glyphs_(glyphs),
      pixels_(static_cast<size_t>(width) * height, 0) {}

// Right() and Bottom() are exclusive, so an area of width 3 at x 5 paints columns 5, 6 and 7.
void Canvas::Fill(const Rect& area, Rgb color, const Rect& clip) {
    const Rect visible = area.Intersect(clip).Intersect(Bounds());
    for (int y = visible.y; y < visible.Bottom(); ++y) {
        for (int x = visible.x; x < visible.Right(); ++x) {
            pixels_[static_cast<size_t>(y) * width_ + x] = color;
        }
    }
}

void Canvas::Outline(const Rect& area, Rgb color, const Rect& clip) {
    // Without this return an area of height 0 would still get its one-pixel top and bottom strips.
    if (area.Empty()) {
        return;
    }
    Fill({area.x, area.y, area.width, 1}, color, clip);
    Fill({area.x, area.Bottom() - 1, area.width, 1}, color, clip);
    Fill({area.x, area.y, 1, area.height}, color, clip);
    Fill({area.Right() - 1, area.y, 1, area.height}, color, clip);
}

int Canvas::GlyphWidth(char32_t codePoint, int pixelHeight) const {
    const Glyph* glyph = glyphs_ ? glyphs_->Find(codePoint) : nullptr;
    const int columns = glyph ? glyph->columns : 8;
    // Adding half the rows rounds to the nearest pixel: 8 columns at height 13 give (104 + 8) / 16
    // = 7.
    return (columns * pixelHeight + kGlyphRows / 2) / kGlyphRows;
}

int Canvas::TextWidth(const std::u32string& text, int pixelHeight) const {
    int width = 0;
    for (char32_t codePoint : text) {
        width += GlyphWidth(codePoint, pixelHeight);
    }
    return width;
}

void Canvas::DrawText(const std::u32string& text, int x, int y, int pixelHeight, Rgb color,
                      const Rect& clip) {
    const Rect visible = clip.Intersect(Bounds());
    for (char32_t codePoint : text) {
        const int width = GlyphWidth(codePoint, pixelHeight);
        const Glyph* glyph = glyphs_ ? glyphs_->Find(codePoint) : nullptr;
        if (glyph == nullptr) {
            if (codePoint != U' ') {
                Outline({x + 1, y + 2, width - 2, pixelHeight - 4}, color, visible);
            }
        } else {
            // Nearest-neighbour scaling from the 16-row glyph to the font's height.
            for (int row = 0; row < pixelHeight; ++row) {
                // Row 23 of a 24-pixel font reads glyph row 23 * 16 / 24 = 15, so the index stays
                // below the glyph's row count.
                const int sourceRow = row * kGlyphRows / pixelHeight;
                for (int column = 0; column < width; ++column) {
                    const int sourceColumn = column * glyph->columns / width;
                    if (glyph->Pixel(sourceColumn, sourceRow) &&
                        visible.Contains(x + column, y + row)) {
                        pixels_[static_cast<size_t>(y + row) * width_ + x + column] = color;
                    }
                }
            }
        }
        x += width;
    }
}

}  // namespace termlink::apphost
