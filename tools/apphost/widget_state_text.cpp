/*
 * Writes a snapshot of the window tree as text, in creation order, without changing the tree.
 * FormatWidgetState puts down what all windows share, such as handle, kind, parent and place, and
 * adds the callback and the disabled mark only where they are set. KindDetails then supplies the
 * part that depends on the kind, using the small helpers for quoted text, hexadecimal numbers,
 * alignments and fonts.
 */
#include "widget_state_text.h"

#include <cstdio>

#include "fonts.h"
#include "gbk_text.h"

namespace termlink::apphost {
namespace {

std::string Hex(std::uint32_t value) {
    // The longest result, "0xFFFFFFFF", takes 10 characters and the closing zero, so it fits.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string Quoted(const std::string& gbk) { return "\"" + GbkToUtf8(gbk) + "\""; }

std::string QuotedList(const std::vector<std::string>& texts) {
    std::string list = "[";
    for (size_t index = 0; index < texts.size(); ++index) {
        list += (index ? ", " : "") + Quoted(texts[index]);
    }
    return list + "]";
}

const char* AlignmentName(std::uint32_t alignment) {
    // Only the two lowest bits count: 6 is reduced to 2 and reads "centre". The default case is
    // therefore 3, where the right and centre bits are both set.
    switch (alignment & 3) {
    case kAlignLeft: return "left";
    case kAlignRight: return "right";
    case kAlignCenter: return "centre";
    default: return "both";
    }
}

std::string FontName(std::uint32_t font) {
    if (font == 0) {
        return "default";
    }
    // FontSize may have no size for an address; the address itself is then shown, so the line
    // still tells which font was set.
    auto size = FontSize(font);
    return size ? std::to_string(*size) : Hex(font);
}

std::string KindDetails(const Widget& window) {
    switch (window.kind) {
    case WidgetKind::Text:
        return " text " + Quoted(window.text) + ", align " + AlignmentName(window.alignment);
    case WidgetKind::Button:
        return " text " + Quoted(window.text) + (window.pressed ? ", pressed" : "");
    case WidgetKind::FrameWindow:
        // endValue is optional, so a dialog ended with 0 is still told apart from one that has not
        // ended.
        return " title " + Quoted(window.text) +
               (window.endValue ? ", dialog ended with " + std::to_string(*window.endValue) : "");
    case WidgetKind::Edit: {
        std::string details = " max " + std::to_string(window.maxLength) + " chars, align " +
                              AlignmentName(window.alignment) + ", font " + FontName(window.font);
        switch (window.editMode) {
        case EditMode::Text: return details + ", text " + Quoted(window.text);
        case EditMode::Hexadecimal:
        case EditMode::Binary:
            // Shows the stored number and also the digits the field displays. A value of 0x1F with
            // bounds 0 and 0xFF and no maximum length gives: hex value 0x1F in 0x0..0xFF, shows
            // "1F".
            return details + (window.editMode == EditMode::Hexadecimal ? ", hex" : ", bin") +
                   " value " + Hex(window.value) + " in " + Hex(window.minimum) + ".." +
                   Hex(window.maximum) + ", shows " + Quoted(EditDisplayText(window));
        }
        return details;
    }
    case WidgetKind::ListBox:
    case WidgetKind::DropDown:
        return " " + std::to_string(window.items.size()) + " items " + QuotedList(window.items);
    case WidgetKind::CheckBox: return " state " + std::to_string(window.checkState);
    case WidgetKind::Slider:
        return " knob width " + std::to_string(window.knobWidth) + ", value " +
               std::to_string(window.sliderValue) + " in " + std::to_string(window.sliderMinimum) +
               ".." + std::to_string(window.sliderMaximum);
    case WidgetKind::ScrollBar: return " flags " + Hex(window.scrollFlags);
    case WidgetKind::ListView: {
        std::string details = " " + std::to_string(window.columns.size()) + " columns [";
        for (size_t index = 0; index < window.columns.size(); ++index) {
            const ListViewColumn& column = window.columns[index];
            details += (index ? ", " : "") + Quoted(column.title) + " width " +
                       std::to_string(column.width) + " align " + AlignmentName(column.alignment);
        }
        details += "], " + std::to_string(window.rows.size()) + " rows";
        // Each row gets its own brackets and may have fewer cells than there are columns, for
        // instance when a column was added after it.
        for (const auto& row : window.rows) {
            details += " " + QuotedList(row);
        }
        return details;
    }
    case WidgetKind::Desktop: return "";
    }
    return "";
}

}  // namespace

std::string FormatWidgetState(const WindowTree& windows) {
    std::string text;
    for (const auto& window : windows.All()) {
        // Four 32-bit numbers of at most 11 characters and the fixed words need fewer than 60
        // bytes.
        char place[96];
        std::snprintf(place, sizeof place, "at %d,%d size %dx%d", window->rect.x, window->rect.y,
                      window->rect.width, window->rect.height);
        // The identifier is signed in the model but printed as its 32-bit pattern, so -1 appears
        // as 0xFFFFFFFF.
        text += "window " + std::to_string(window->handle) + " " + WidgetKindName(window->kind) +
                " id " + Hex(static_cast<std::uint32_t>(window->id)) + ", parent " +
                std::to_string(window->parent) + ", " + place;
        if (window->callback != 0) {
            text += ", callback " + Hex(window->callback);
        }
        if (window->disabled) {
            text += ", disabled";
        }
        // The details begin with a space, so only a colon is put before them. The desktop has
        // none, and its line then ends without a colon.
        const std::string details = KindDetails(*window);
        text += (details.empty() ? "" : ":" + details) + "\n";
    }
    return text;
}

}  // namespace termlink::apphost
