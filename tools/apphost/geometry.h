// Screen rectangles.
#pragma once

#include <algorithm>
#include <cstdint>

namespace termlink::apphost {

// Coordinates and sizes from the image are kept within this range, so that no sum of a few of them
// can overflow an int.
constexpr int kCoordinateLimit = 1 << 16;

inline int ClampCoordinate(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, -kCoordinateLimit, kCoordinateLimit));
}

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    bool Empty() const { return width <= 0 || height <= 0; }
    bool Contains(int px, int py) const {
        return px >= x && px < Right() && py >= y && py < Bottom();
    }

    Rect Intersect(const Rect& other) const {
        const int left = std::max(x, other.x);
        const int top = std::max(y, other.y);
        const int right = std::min(Right(), other.Right());
        const int bottom = std::min(Bottom(), other.Bottom());
        return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
    }
    // The rectangle shrunk by `by` pixels on every side.
    Rect Inset(int by) const {
        return {x + by, y + by, std::max(0, width - 2 * by), std::max(0, height - 2 * by)};
    }
};

}  // namespace termlink::apphost
