/*
 * Draws a single window onto a Canvas in the style of its kind. PaintWindow first narrows a clip
 * rectangle through the window's ancestors, then hands it to a Painter, whose Paint selects the
 * drawing method; most of those build on Text, Raised and Sunken. Every drawing call carries the
 * clip or a part of it. Children are not visited, so the caller has to paint a parent before its
 * children, or the parent's background would cover them.
 */
#include "widget_painter.h"

#include "fonts.h"
#include "gbk_text.h"

namespace termlink::apphost {
namespace {

constexpr Rgb kDesktopColor = 0x204060;
constexpr Rgb kFaceColor = 0xD4D0C8;
constexpr Rgb kShadowColor = 0x808080;
constexpr Rgb kDarkColor = 0x404040;
constexpr Rgb kLightColor = 0xFFFFFF;
constexpr Rgb kFieldColor = 0xFFFFFF;
constexpr Rgb kTextColor = 0x000000;
constexpr Rgb kDisabledTextColor = 0x909090;
constexpr Rgb kTitleColor = 0x0A246A;
constexpr Rgb kTitleTextColor = 0xFFFFFF;
constexpr Rgb kSelectionColor = 0x0A246A;
constexpr Rgb kHeaderColor = 0xC0C0C0;
constexpr int kCheckBoxSide = 15;

// Holds references to the widget, tree and canvas, so it must not outlive them; PaintWindow uses
// it as a temporary for one Paint call.
struct Painter {
    const Widget& window;
    const WindowTree& windows;
    Canvas& canvas;
    Rect clip;

    int FontRows() const { return FontPixels(window.font); }

    // One line of text inside `area`, placed by `alignment` and centred vertically.
    void Text(const std::string& gbk, const Rect& area, std::uint32_t alignment, Rgb color,
              int rows) {
        const std::u32string text = DecodeGbk(gbk);
        const int width = canvas.TextWidth(text, rows);
        int x = area.x + 1;
        // Only the two low bits of the alignment matter here, and anything but right or centre
        // keeps the left position. Centring 40 pixels of text in an area at x 60 and 100 wide
        // starts it at 60 + 30 = 90.
        if ((alignment & 3) == kAlignRight) {
            x = area.Right() - 1 - width;
        } else if ((alignment & 3) == kAlignCenter) {
            x = area.x + (area.width - width) / 2;
        }
        // With rows taller than the area, y falls above its top edge; the intersection with `area`
        // in the next step trims what sticks out.
        const int y = area.y + (area.height - rows) / 2;
        canvas.DrawText(text, x, y, rows, color, clip.Intersect(area));
    }

    // The face is filled first because the outline and the two inner edge lines go on top of it.
    // Pressing changes only the top and left inner lines from light to shadow.
    void Raised(const Rect& area, bool pressed) {
        canvas.Fill(area, kFaceColor, clip);
        canvas.Outline(area, kDarkColor, clip);
        const Rect inner = area.Inset(1);
        canvas.Fill({inner.x, inner.y, inner.width, 1}, pressed ? kShadowColor : kLightColor, clip);
        canvas.Fill({inner.x, inner.y, 1, inner.height}, pressed ? kShadowColor : kLightColor,
                    clip);
    }

    void Sunken(const Rect& area, Rgb inside) {
        canvas.Fill(area, inside, clip);
        canvas.Outline(area, kShadowColor, clip);
    }

    Rgb TextColor() const { return window.disabled ? kDisabledTextColor : kTextColor; }

    // The title always uses kDefaultFontPixels, so the window's own font does not affect the title
    // strip.
    void Frame() {
        canvas.Fill(window.rect, kFaceColor, clip);
        canvas.Outline(window.rect, kDarkColor, clip);
        const Rect inner = window.rect.Inset(kFrameBorder);
        const Rect title{inner.x, inner.y, inner.width, kFrameTitleHeight};
        canvas.Fill(title, kTitleColor, clip);
        Text(window.text, {title.x + 2, title.y, title.width - 4, title.height}, kAlignLeft,
             kTitleTextColor, kDefaultFontPixels);
    }

    void Edit() {
        Sunken(window.rect, window.disabled ? kFaceColor : kFieldColor);
        // A text wider than the field shows its beginning, whatever the alignment.
        const std::string shown = EditDisplayText(window);
        const Rect inner = window.rect.Inset(1);
        // The 2 accounts for the one-pixel gap that Text leaves at either side.
        const bool fits = canvas.TextWidth(DecodeGbk(shown), FontRows()) <= inner.width - 2;
        Text(shown, inner, fits ? window.alignment : kAlignLeft, TextColor(), FontRows());
    }

    void ListBox() {
        Sunken(window.rect, kFieldColor);
        Rect row{window.rect.x + 1, window.rect.y + 1, window.rect.width - 2, FontRows()};
        bool first = true;
        for (const std::string& item : window.items) {
            // The first item is always shown as the selected one. Its bar is clipped to the inside
            // of the field so that it cannot paint over the outline.
            if (first) {
                canvas.Fill(row, kSelectionColor, clip.Intersect(window.rect.Inset(1)));
            }
            Text(item, row, kAlignLeft, first ? kLightColor : kTextColor, FontRows());
            // Rows may run past the bottom of the field; the clip, which lies within the window's
            // rectangle, cuts them off.
            row.y += row.height;
            first = false;
        }
    }

    void CheckBox() {
        const Rect box{window.rect.x, window.rect.y + (window.rect.height - kCheckBoxSide) / 2,
                       kCheckBoxSide, kCheckBoxSide};
        Sunken(box, window.disabled ? kFaceColor : kFieldColor);
        if (window.checkState != 0) {
            // A tick: down from the left, then up to the right.
            const Rgb color = TextColor();
            // The short stroke covers columns 3 to 5 with its top going from row 6 to 8; the long
            // one covers columns 6 to 11 and climbs from row 7 to 2. Each column is 3 pixels high.
            for (int step = 0; step < 3; ++step) {
                canvas.Fill({box.x + 3 + step, box.y + 6 + step, 1, 3}, color, clip);
            }
            for (int step = 0; step < 6; ++step) {
                canvas.Fill({box.x + 6 + step, box.y + 7 - step, 1, 3}, color, clip);
            }
        }
    }

    void Slider() {
        canvas.Fill(window.rect, kFaceColor, clip);
        const int trackY = window.rect.y + window.rect.height / 2 - 1;
        canvas.Fill({window.rect.x + 2, trackY, window.rect.width - 4, 3}, kShadowColor, clip);
        // The range is a divisor below, so equal or reversed limits count as 1.
        const int range = std::max(1, window.sliderMaximum - window.sliderMinimum);
        // std::clamp needs its upper bound to be no smaller than the lower, hence the inner max
        // for a window without width.
        const int knob = std::clamp(window.knobWidth, 1, std::max(1, window.rect.width));
        const int travel = std::max(0, window.rect.width - knob);
        // The value is held within the range, then scaled, multiplying before dividing to keep
        // precision. With limits 0 to 100, value 50, width 160 and knob 8, travel is 152 and the
        // offset 50 * 152 / 100 = 76.
        const int offset =
            std::clamp(window.sliderValue - window.sliderMinimum, 0, range) * travel / range;
        Raised({window.rect.x + offset, window.rect.y + 1, knob, window.rect.height - 2}, false);
    }

    void DropDown() {
        // Closed, the list shows one line: the selected (first) item and the arrow button.
        const int lineHeight = FontRows() + 4;
        const Rect line{window.rect.x, window.rect.y, window.rect.width, lineHeight};
        Sunken(line, kFieldColor);
        const Rect button{line.Right() - lineHeight, line.y + 1, lineHeight - 1, lineHeight - 2};
        Raised(button, false);
        // The four lines are 7, 5, 3 and 1 pixels wide, each starting one pixel further right,
        // which forms an arrow pointing down.
        for (int row = 0; row < 4; ++row) {
            canvas.Fill({button.x + button.width / 2 - 3 + row,
                         button.y + button.height / 2 - 2 + row, 7 - 2 * row, 1},
                        kTextColor, clip);
        }
        if (!window.items.empty()) {
            Text(window.items.front(),
                 {line.x + 1, line.y, line.width - lineHeight - 1, lineHeight}, kAlignLeft,
                 kTextColor, FontRows());
        }
    }

    void ListView() {
        Sunken(window.rect, kFieldColor);
        const int rowHeight = FontRows() + 2;
        int x = window.rect.x + 1;
        for (const ListViewColumn& column : window.columns) {
            const Rect header{x, window.rect.y + 1, ColumnWidth(column), rowHeight};
            Raised(header, false);
            Text(column.title, header, column.alignment, kTextColor, FontRows());
            // The sum is made in 64 bits and clamped, so a long series of columns cannot overflow
            // the int coordinate.
            x = ClampCoordinate(std::int64_t{x} + header.width);
        }
        int y = window.rect.y + 1 + rowHeight;
        for (const auto& cells : window.rows) {
            x = window.rect.x + 1;
            // Cells beyond the last column have no width or alignment and are skipped; a row with
            // fewer cells leaves the rest blank.
            for (size_t index = 0; index < cells.size() && index < window.columns.size(); ++index) {
                const Rect cell{x, y, ColumnWidth(window.columns[index]), rowHeight};
                Text(cells[index], cell, window.columns[index].alignment, kTextColor, FontRows());
                x = ClampCoordinate(std::int64_t{x} + cell.width);
            }
            y = ClampCoordinate(std::int64_t{y} + rowHeight);
        }
    }

    // A negative width becomes 0 and an oversized one the window's width. Headers and cells both
    // go through here, which keeps them lined up.
    int ColumnWidth(const ListViewColumn& column) const {
        return std::clamp(column.width, 0, std::max(0, window.rect.width));
    }

    void ScrollBar() {
        canvas.Fill(window.rect, kFaceColor, clip);
        canvas.Outline(window.rect, kShadowColor, clip);
        // The direction follows from the shape, and a square bar counts as horizontal.
        const bool vertical = window.rect.height > window.rect.width;
        // The thumb starts one bar thickness from the end and takes a third of the length, at
        // least 4 pixels. A bar 12 wide and 60 high gets a thumb 12 below its top and 20 high.
        const Rect thumb = vertical
                               ? Rect{window.rect.x + 1, window.rect.y + window.rect.width,
                                      window.rect.width - 2, std::max(4, window.rect.height / 3)}
                               : Rect{window.rect.x + window.rect.height, window.rect.y + 1,
                                      std::max(4, window.rect.width / 3), window.rect.height - 2};
        Raised(thumb, false);
    }

    void Paint() {
        switch (window.kind) {
        case WidgetKind::Desktop: canvas.Fill(window.rect, kDesktopColor, clip); break;
        case WidgetKind::FrameWindow: Frame(); break;
        case WidgetKind::Button:
            Raised(window.rect, window.pressed);
            Text(window.text, window.rect, kAlignCenter, TextColor(), FontRows());
            break;
        case WidgetKind::Text:
            Text(window.text, window.rect, window.alignment, TextColor(), FontRows());
            break;
        case WidgetKind::Edit: Edit(); break;
        case WidgetKind::ListBox: ListBox(); break;
        case WidgetKind::CheckBox: CheckBox(); break;
        case WidgetKind::Slider: Slider(); break;
        case WidgetKind::DropDown: DropDown(); break;
        case WidgetKind::ListView: ListView(); break;
        case WidgetKind::ScrollBar: ScrollBar(); break;
        }
    }
};

}  // namespace

// Walks up the tree until Find yields no parent; a window without one is clipped to its own
// rectangle alone.
void PaintWindow(const Widget& window, const WindowTree& windows, Canvas& canvas) {
    Rect clip = window.rect;
    for (const Widget* parent = windows.Find(window.parent); parent != nullptr;
         parent = windows.Find(parent->parent)) {
        // The immediate parent limits the window to its client area, while more distant ancestors
        // limit it by their full rectangles.
        clip = clip.Intersect(parent == windows.Find(window.parent) ? windows.ClientArea(*parent)
                                                                    : parent->rect);
    }
    Painter{window, windows, canvas, clip}.Paint();
}

}  // namespace termlink::apphost
