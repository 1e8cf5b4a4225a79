// Widget services: contents and settings of edit fields, list boxes, check boxes, sliders, scroll
// bars, drop-down lists and list views.
#include <algorithm>

#include "service_call.h"
#include "toolkit_values.h"

namespace termlink::apphost {
namespace {

// Used twice for each bar: as its thickness and as the distance its near edge lies inside the
// parent's right or bottom edge, so the bar ends exactly on that edge.
constexpr int kScrollBarThickness = 11;

// The text is read into a local first, so an argument that cannot be read leaves the field's old
// text and mode as they were. The result is 0 on both paths.
std::uint32_t EditSetText(ServiceCall& call) {
    Widget* edit = call.WidgetArgument(0, {WidgetKind::Edit});
    std::string text;
    if (edit == nullptr || !call.ReadText(1, text)) {
        return 0;
    }
    edit->text = std::move(text);
    // Leaving number mode is what makes the new text visible: EditDisplayText builds digits from
    // the value in the other two modes and does not look at the text. The value and its bounds
    // stay stored.
    edit->editMode = EditMode::Text;
    edit->invalid = true;
    return 0;
}

std::uint32_t EditSetTextAlign(ServiceCall& call) {
    Widget* edit = call.WidgetArgument(0, {WidgetKind::Edit});
    if (edit != nullptr) {
        // Stored whole, with no range check; AlignmentName later looks at the two lowest bits
        // only.
        edit->alignment = call.Argument(1);
        edit->invalid = true;
    }
    return 0;
}

// The field edits a number between the bounds, the value kept inside them.
void SetNumberMode(ServiceCall& call, EditMode mode) {
    Widget* edit = call.WidgetArgument(0, {WidgetKind::Edit});
    if (edit == nullptr) {
        return;
    }
    // The field's text stays stored but is not shown in this mode. The bounds are set before the
    // value, because the clamp below reads them from the widget.
    edit->editMode = mode;
    edit->minimum = call.Argument(2);
    edit->maximum = call.Argument(3);
    // std::clamp is undefined when the lower bound exceeds the upper one, so reversed bounds skip
    // it. With bounds 0 and 0xFF a value of 0x1FF is stored as 0xFF; with bounds 10 and 5 the
    // value is stored as given.
    edit->value = edit->minimum <= edit->maximum
                      ? std::clamp(call.Argument(1), edit->minimum, edit->maximum)
                      : call.Argument(1);
    edit->invalid = true;
}

std::uint32_t EditSetHexMode(ServiceCall& call) {
    SetNumberMode(call, EditMode::Hexadecimal);
    return 0;
}

std::uint32_t EditSetBinMode(ServiceCall& call) {
    SetNumberMode(call, EditMode::Binary);
    return 0;
}

std::uint32_t EditSetFont(ServiceCall& call) {
    Widget* edit = call.WidgetArgument(0, {WidgetKind::Edit});
    if (edit != nullptr) {
        // The font is kept as the address the application passed, not looked up here.
        edit->font = call.Argument(1);
        edit->invalid = true;
    }
    return 0;
}

std::uint32_t ListBoxSetText(ServiceCall& call) {
    Widget* listBox = call.WidgetArgument(0, {WidgetKind::ListBox});
    std::vector<std::string> items;
    if (listBox == nullptr || !call.ReadTextList(1, items)) {
        return 0;
    }
    // Replaces the whole list, unlike DropDownAddString, which appends one entry. As the new list
    // was read completely beforehand, a failed read keeps the old entries.
    listBox->items = std::move(items);
    listBox->invalid = true;
    return 0;
}

std::uint32_t CheckBoxSetState(ServiceCall& call) {
    Widget* checkBox = call.WidgetArgument(0, {WidgetKind::CheckBox});
    if (checkBox != nullptr) {
        checkBox->checkState = call.Argument(1);
        checkBox->invalid = true;
    }
    return 0;
}

std::uint32_t SliderSetWidth(ServiceCall& call) {
    Widget* slider = call.WidgetArgument(0, {WidgetKind::Slider});
    if (slider != nullptr) {
        slider->knobWidth = call.SignedArgument(1);
        slider->invalid = true;
    }
    return 0;
}

std::uint32_t SliderSetValue(ServiceCall& call) {
    Widget* slider = call.WidgetArgument(0, {WidgetKind::Slider});
    if (slider != nullptr) {
        // The argument is read as signed so that a negative value ends at the minimum instead of
        // turning into a huge number. With the default range of 0 to 100, 150 becomes 100 and -5
        // becomes 0.
        slider->sliderValue =
            std::clamp(call.SignedArgument(1), slider->sliderMinimum, slider->sliderMaximum);
        slider->invalid = true;
    }
    return 0;
}

// A scroll bar inside its parent widget: along the right edge, or along the bottom.
std::uint32_t ScrollBarCreateAttached(ServiceCall& call) {
    // Accepts a parent of any kind except the desktop, so it looks the handle up itself instead of
    // naming one kind to WidgetArgument. Returns the new bar's handle, or 0 when nothing was
    // attached.
    AppHost& host = call.Host();
    const Widget* parent = host.Windows().Find(call.Argument(0));
    if (parent == nullptr || parent->kind == WidgetKind::Desktop) {
        call.Note("ignored: no widget " + std::to_string(call.Argument(0)) + " to attach to");
        return 0;
    }
    const Rect inner = parent->rect.Inset(1);
    const std::uint32_t flags = call.Argument(1);
    // If inner.Right() is 99, a vertical bar starts at x = 88 and is 11 wide. A horizontal bar
    // does the same with y and the bottom edge, and each takes the full inner length in its other
    // direction.
    const Rect rect =
        (flags & kScrollBarVertical)
            ? Rect{inner.Right() - kScrollBarThickness, inner.y, kScrollBarThickness, inner.height}
            : Rect{inner.x, inner.Bottom() - kScrollBarThickness, inner.width, kScrollBarThickness};
    // The tree owns the new widget. It starts out marked for painting, so there is no need to set
    // invalid here.
    Widget& scrollBar = host.Windows().Create(WidgetKind::ScrollBar, parent->handle, rect);
    scrollBar.scrollFlags = flags;
    return scrollBar.handle;
}

std::uint32_t DropDownAddString(ServiceCall& call) {
    Widget* dropDown = call.WidgetArgument(0, {WidgetKind::DropDown});
    std::string text;
    if (dropDown == nullptr || !call.ReadText(1, text)) {
        return 0;
    }
    // Checked before the append, so the list stops growing at kMaximumListEntries and the entries
    // already held are kept.
    if (dropDown->items.size() >= kMaximumListEntries) {
        call.Note("ignored: the list is full");
        return 0;
    }
    dropDown->items.push_back(std::move(text));
    dropDown->invalid = true;
    return 0;
}

std::uint32_t ListViewAddColumn(ServiceCall& call) {
    Widget* listView = call.WidgetArgument(0, {WidgetKind::ListView});
    std::string title;
    if (listView == nullptr || !call.ReadText(2, title)) {
        return 0;
    }
    if (listView->columns.size() >= kMaximumListEntries) {
        call.Note("ignored: too many columns");
        return 0;
    }
    // The column's fields do not follow the argument order by accident: width is argument 1, title
    // 2 and alignment 3. Rows already in the list get no extra cell for the new column.
    listView->columns.push_back({call.SignedArgument(1), std::move(title), call.Argument(3)});
    listView->invalid = true;
    return 0;
}

// One cell per column, taken from the array until its null entry.
std::uint32_t ListViewAddRow(ServiceCall& call) {
    Widget* listView = call.WidgetArgument(0, {WidgetKind::ListView});
    if (listView == nullptr) {
        return 0;
    }
    if (listView->rows.size() >= kMaximumListEntries) {
        call.Note("ignored: too many rows");
        return 0;
    }
    std::vector<std::string> cells;
    // The column count at this moment is handed to the read, so an application has to add its
    // columns before the rows that fill them.
    if (!call.ReadTextList(1, cells, listView->columns.size())) {
        return 0;
    }
    listView->rows.push_back(std::move(cells));
    listView->invalid = true;
    return 0;
}

}  // namespace

// Each entry holds the service number, its name, the argument kinds, a flag and the function. The
// kinds stand in the order of the indexes the function passes to Argument, so both must change
// together. The flag is true only for SCROLLBAR_CreateAttached, the one function here that returns
// something other than a constant 0.
void AddWidgetServices(ServiceRegistry& registry) {
    using A = ArgumentKind;
    registry.Add({326, "CHECKBOX_SetState", {A::Handle, A::Integer}, false, CheckBoxSetState});
    registry.Add({330, "DROPDOWN_AddString", {A::Handle, A::Text}, false, DropDownAddString});
    registry.Add(
        {370, "EDIT_SetBinMode", {A::Handle, A::Hex, A::Hex, A::Hex}, false, EditSetBinMode});
    registry.Add({381, "EDIT_SetFont", {A::Handle, A::Font}, false, EditSetFont});
    registry.Add(
        {382, "EDIT_SetHexMode", {A::Handle, A::Hex, A::Hex, A::Hex}, false, EditSetHexMode});
    registry.Add({387, "EDIT_SetText", {A::Handle, A::Text}, false, EditSetText});
    registry.Add({388, "EDIT_SetTextAlign", {A::Handle, A::Integer}, false, EditSetTextAlign});
    registry.Add({548,
                  "LISTVIEW_AddColumn",
                  {A::Handle, A::Integer, A::Text, A::Integer},
                  false,
                  ListViewAddColumn});
    registry.Add({549, "LISTVIEW_AddRow", {A::Handle, A::TextList}, false, ListViewAddRow});
    registry.Add(
        {708, "SCROLLBAR_CreateAttached", {A::Handle, A::Hex}, true, ScrollBarCreateAttached});
    registry.Add({734, "SLIDER_SetValue", {A::Handle, A::Integer}, false, SliderSetValue});
    registry.Add({735, "SLIDER_SetWidth", {A::Handle, A::Integer}, false, SliderSetWidth});
    registry.Add({834, "LISTBOX_SetText", {A::Handle, A::TextList}, false, ListBoxSetText});
}

}  // namespace termlink::apphost
