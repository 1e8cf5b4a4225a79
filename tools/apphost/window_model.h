// The toolkit's windows and widgets as the host models them: one record per window handle.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"

namespace termlink::apphost {

enum class WidgetKind {
    Desktop,
    FrameWindow,
    Button,
    Text,
    Edit,
    ListBox,
    CheckBox,
    Slider,
    DropDown,
    ListView,
    ScrollBar
};

const char* WidgetKindName(WidgetKind kind);

enum class EditMode { Text, Hexadecimal, Binary };

// Text alignment as the toolkit numbers it.
enum Alignment : std::uint32_t { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2 };

struct ListViewColumn {
    int width = 0;
    std::string title;  // GBK
    std::uint32_t alignment = kAlignLeft;
};

struct Widget {
    std::uint32_t handle = 0;
    WidgetKind kind = WidgetKind::Desktop;
    std::int32_t id = 0;
    std::uint32_t parent = 0;  // 0 for the desktop
    Rect rect;                 // on screen
    std::uint16_t flags = 0;
    std::int32_t para = 0;
    std::uint32_t callback = 0;  // image address of the window's callback, 0 for the toolkit's own
    std::string text;            // GBK: caption, label or edit text
    std::uint32_t alignment = kAlignLeft;
    std::uint32_t font = 0;  // font address handed out by the host, 0 for the default font
    bool disabled = false;
    bool pressed = false;
    bool invalid = true;  // to be painted

    // Edit fields.
    EditMode editMode = EditMode::Text;
    std::uint32_t value = 0;
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
    std::int32_t maxLength = 0;

    // List boxes and drop-down lists.
    std::vector<std::string> items;

    // Check boxes.
    std::uint32_t checkState = 0;

    // Sliders.
    std::int32_t knobWidth = 8;
    std::int32_t sliderValue = 0;
    std::int32_t sliderMinimum = 0;
    std::int32_t sliderMaximum = 100;

    // Scroll bars: the flags they were attached with.
    std::uint32_t scrollFlags = 0;

    // List views.
    std::vector<ListViewColumn> columns;
    std::vector<std::vector<std::string>> rows;

    // Dialog frames: the value given to GUI_EndDialog.
    std::optional<std::int32_t> endValue;
};

// What an edit field shows: its text, or its value in hexadecimal or binary digits (as many as the
// field's maximum needs, or its maximum length in hexadecimal mode).
std::string EditDisplayText(const Widget& edit);

class WindowTree {
public:
    static constexpr std::uint32_t kDesktopHandle = 1;

    explicit WindowTree(Rect screen);

    Widget& Create(WidgetKind kind, std::uint32_t parent, Rect rect);
    Widget* Find(std::uint32_t handle);
    const Widget* Find(std::uint32_t handle) const;
    Widget& Desktop() { return *windows_.front(); }

    // The descendant of `ancestor` with identifier `id`, depth first in creation order.
    Widget* FindDescendant(std::uint32_t ancestor, std::int32_t id);
    bool IsDescendant(std::uint32_t handle, std::uint32_t ancestor) const;
    std::vector<const Widget*> ChildrenOf(std::uint32_t parent) const;

    // Where children of a window are placed: frames keep their border and title bar.
    Rect ClientArea(const Widget& window) const;

    const std::vector<std::unique_ptr<Widget>>& All() const { return windows_; }
    void InvalidateAll();

private:
    std::vector<std::unique_ptr<Widget>> windows_;  // index = handle - 1, creation order
};

// Frame windows: border width and title bar height of the toolkit model.
constexpr int kFrameBorder = 1;
constexpr int kFrameTitleHeight = 18;

}  // namespace termlink::apphost
