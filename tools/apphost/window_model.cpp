/*
 * Holds the modelled windows in one vector, where a window's position gives its handle. Create
 * appends and numbers, Find turns a handle back into a position, and the tree itself exists only
 * as parent handles that the searches follow or compare. Nothing here removes or reorders windows,
 * which keeps handles valid, and each Widget has its own allocation, so references to it survive
 * the vector's growth.
 */
#include "window_model.h"

namespace termlink::apphost {

const char* WidgetKindName(WidgetKind kind) {
    switch (kind) {
    case WidgetKind::Desktop: return "desktop";
    case WidgetKind::FrameWindow: return "frame window";
    case WidgetKind::Button: return "button";
    case WidgetKind::Text: return "text";
    case WidgetKind::Edit: return "edit";
    case WidgetKind::ListBox: return "list box";
    case WidgetKind::CheckBox: return "check box";
    case WidgetKind::Slider: return "slider";
    case WidgetKind::DropDown: return "drop-down";
    case WidgetKind::ListView: return "list view";
    case WidgetKind::ScrollBar: return "scroll bar";
    }
    return "window";
}

std::string EditDisplayText(const Widget& edit) {
    if (edit.editMode == EditMode::Text) {
        return edit.text;
    }
    const unsigned bitsPerDigit = edit.editMode == EditMode::Hexadecimal ? 4 : 1;
    // Counts the digits the maximum needs, at least one. For 0xFF in hexadecimal, a shift by 4
    // leaves 0xF and a shift by 8 leaves 0, so it stops at 2. The first condition keeps the shift
    // below 32, where it would be undefined.
    unsigned digits = 1;
    while (digits < 32 / bitsPerDigit && (edit.maximum >> (digits * bitsPerDigit)) != 0) {
        ++digits;
    }
    // A maximum length from 1 to 8 overrides that count: with length 4, the value 0x1F shows as
    // "001F".
    if (edit.editMode == EditMode::Hexadecimal && edit.maxLength > 0 && edit.maxLength <= 8) {
        digits = static_cast<unsigned>(edit.maxLength);
    }
    std::string shown;
    for (unsigned digit = digits; digit-- > 0;) {
        const unsigned value = (edit.value >> (digit * bitsPerDigit)) & ((1u << bitsPerDigit) - 1);
        shown += "0123456789ABCDEF"[value];
    }
    return shown;
}

// The desktop has to be the first window created, because kDesktopHandle is 1 and Desktop()
// returns the front of the vector.
WindowTree::WindowTree(Rect screen) { Create(WidgetKind::Desktop, 0, screen); }

Widget& WindowTree::Create(WidgetKind kind, std::uint32_t parent, Rect rect) {
    auto widget = std::make_unique<Widget>();
    widget->handle = static_cast<std::uint32_t>(windows_.size() + 1);
    widget->kind = kind;
    widget->parent = parent;
    widget->rect = rect;
    windows_.push_back(std::move(widget));
    return *windows_.back();
}

Widget* WindowTree::Find(std::uint32_t handle) {
    // Handle 0 finds nothing, which is what ends a walk up through the desktop's parent.
    return handle >= 1 && handle <= windows_.size() ? windows_[handle - 1].get() : nullptr;
}

const Widget* WindowTree::Find(std::uint32_t handle) const {
    return handle >= 1 && handle <= windows_.size() ? windows_[handle - 1].get() : nullptr;
}

bool WindowTree::IsDescendant(std::uint32_t handle, std::uint32_t ancestor) const {
    // Parents are created before their children, so the walk up always ends.
    for (const Widget* window = Find(handle); window != nullptr; window = Find(window->parent)) {
        // Tests the parent, not the window itself, so a window is not its own descendant.
        if (window->parent == ancestor) {
            return true;
        }
    }
    return false;
}

Widget* WindowTree::FindDescendant(std::uint32_t ancestor, std::int32_t id) {
    // A flat scan: among descendants that share the identifier, the one created first wins,
    // however deep it lies.
    for (auto& window : windows_) {
        if (window->id == id && IsDescendant(window->handle, ancestor)) {
            return window.get();
        }
    }
    return nullptr;
}

std::vector<const Widget*> WindowTree::ChildrenOf(std::uint32_t parent) const {
    std::vector<const Widget*> children;
    for (const auto& window : windows_) {
        if (window->parent == parent && window->handle != parent) {
            children.push_back(window.get());
        }
    }
    return children;
}

Rect WindowTree::ClientArea(const Widget& window) const {
    if (window.kind != WidgetKind::FrameWindow) {
        return window.rect;
    }
    // The title bar is taken off the top of the inner area. An inner height of 98 leaves 80, and
    // one of 10 gives 0 instead of -8.
    const Rect inner = window.rect.Inset(kFrameBorder);
    return {inner.x, inner.y + kFrameTitleHeight, inner.width,
            std::max(0, inner.height - kFrameTitleHeight)};
}

void WindowTree::InvalidateAll() {
    for (auto& window : windows_) {
        window->invalid = true;
    }
}

}  // namespace termlink::apphost
