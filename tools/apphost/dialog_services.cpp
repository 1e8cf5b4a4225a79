// Dialog services: the modal dialog, its end, and the create functions of the dialog table rows.
#include "service_call.h"
#include "toolkit_values.h"

namespace termlink::apphost {
namespace {

// A dialog table longer than this is taken for garbage.
constexpr std::int32_t kMaximumDialogRows = 256;
// Check boxes created with a size of 0 by 0 get the toolkit's own size.
constexpr int kCheckBoxDefaultSide = 15;

// Host-side copy of one dialog table row. In the image it is packed little-endian: two words at 0
// and 4, six half-words from 8 to 19, and a last word at 20.
struct CreateInfo {
    std::uint32_t createFunction = 0;
    std::uint32_t name = 0;
    std::int16_t id = 0;
    std::int16_t x0 = 0;
    std::int16_t y0 = 0;
    std::int16_t xSize = 0;
    std::int16_t ySize = 0;
    std::uint16_t flags = 0;
    std::int32_t para = 0;
};

// Fetches the whole record in one read, so an address that is only partly readable gives nothing
// rather than a half-filled row.
std::optional<CreateInfo> ReadCreateInfo(const Machine& machine, std::uint32_t address) {
    std::uint8_t bytes[kCreateInfoBytes];
    if (!machine.ReadMemory(address, bytes, sizeof bytes)) {
        return std::nullopt;
    }
    // The top byte is widened to unsigned before its shift, because a value of 0x80 or more
    // shifted by 24 would not fit in an int.
    auto word = [&](size_t at) {
        return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) |
               static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    auto half = [&](size_t at) {
        return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
    };
    CreateInfo info;
    info.createFunction = word(0);
    info.name = word(4);
    // Identifier, position and size are signed: a stored half-word of 0xFFFF becomes -1, so a row
    // can sit left of or above its parent's origin.
    info.id = static_cast<std::int16_t>(half(8));
    info.x0 = static_cast<std::int16_t>(half(10));
    info.y0 = static_cast<std::int16_t>(half(12));
    info.xSize = static_cast<std::int16_t>(half(14));
    info.ySize = static_cast<std::int16_t>(half(16));
    info.flags = half(18);
    info.para = static_cast<std::int32_t>(word(20));
    return info;
}

// Builds the window of one dialog row, placed in its parent's client area at the row's position
// plus the x0, y0 of the call.
std::uint32_t CreateWidget(ServiceCall& call, WidgetKind kind) {
    AppHost& host = call.Host();
    // The call carries the record's address, the parent, an x and y offset and the callback, in
    // that order. ExecDialogBox builds its argument lists to match.
    auto info = ReadCreateInfo(host.GetMachine(), call.Argument(0));
    if (!info) {
        host.Fail(call.Service().name + ": the create record at " + HexWord(call.Argument(0)) +
                  " is unreadable");
        return 0;
    }
    std::string name;
    if (!call.ReadTextAt(info->name, name)) {
        return 0;
    }
    std::uint32_t parentHandle =
        call.Argument(1) == 0 ? WindowTree::kDesktopHandle : call.Argument(1);
    // A parent of 0 means the desktop and passes silently. A handle that names no window also ends
    // up there, but leaves a note in the trace and lets the run go on.
    if (host.Windows().Find(parentHandle) == nullptr) {
        call.Note("parent " + std::to_string(parentHandle) +
                  " does not exist: placed on the desktop");
        parentHandle = WindowTree::kDesktopHandle;
    }
    // With a client area starting at x 4, a call offset of 20 and a row x0 of 10, the widget lands
    // at x 34. The sum is made in 64 bits, so a huge offset from the image is clamped instead of
    // overflowing.
    const Rect client = host.Windows().ClientArea(*host.Windows().Find(parentHandle));
    Rect rect{ClampCoordinate(std::int64_t{client.x} + call.SignedArgument(2) + info->x0),
              ClampCoordinate(std::int64_t{client.y} + call.SignedArgument(3) + info->y0),
              info->xSize, info->ySize};
    // Both sides must be 0 for the default to apply; a check box of 0 by 20 keeps its size as
    // given.
    if (kind == WidgetKind::CheckBox && rect.width == 0 && rect.height == 0) {
        rect.width = kCheckBoxDefaultSide;
        rect.height = kCheckBoxDefaultSide;
    }

    Widget& widget = host.Windows().Create(kind, parentHandle, rect);
    widget.id = info->id;
    widget.flags = info->flags;
    widget.para = info->para;
    widget.callback = call.Argument(4);
    widget.text = name;
    // Some record fields change meaning with the kind: a text takes its alignment from the low two
    // bits of the flags (flags 6 give 2), and an edit field takes its maximum length from para.
    switch (kind) {
    case WidgetKind::Text: widget.alignment = info->flags & 3; break;
    case WidgetKind::Edit:
        widget.maxLength = info->para;
        widget.alignment = kAlignRight;
        break;
    default: break;
    }
    return widget.handle;
}

// Turns the kind into a template argument, so each create service gets its own plain function with
// the signature the registry calls.
template <WidgetKind kind>
std::uint32_t CreateIndirect(ServiceCall& call) {
    return CreateWidget(call, kind);
}

// Creates the frame from row 0 and the widgets of the other rows inside it, each through the create
// function its row names (the image's veneer, so the call goes through the image), then initialises
// the dialog and runs it on the scripted input.
std::uint32_t ExecDialogBox(ServiceCall& call) {
    AppHost& host = call.Host();
    const std::uint32_t table = call.Argument(0);
    const std::int32_t rows = call.SignedArgument(1);
    // Checked before the table is touched; a negative count is refused here too, so the row index
    // can be converted to unsigned below.
    if (rows < 1 || rows > kMaximumDialogRows) {
        host.Fail("GUI_ExecDialogBox: " + std::to_string(rows) +
                  " rows is not a dialog table (1 to " + std::to_string(kMaximumDialogRows) + ")");
        return 0;
    }
    std::uint32_t frame = 0;
    for (std::int32_t row = 0; row < rows; ++row) {
        const std::uint32_t rowAddress = table + static_cast<std::uint32_t>(row) * kCreateInfoBytes;
        auto createFunction = host.GetMachine().ReadWord(rowAddress);
        if (!createFunction || *createFunction == 0) {
            host.Fail("GUI_ExecDialogBox: row " + std::to_string(row) + " at " +
                      HexWord(rowAddress) + " names no create function");
            return 0;
        }
        TraceEntry create;
        create.name = "create function of dialog row " + std::to_string(row);
        // Row 0 becomes the frame and takes the caller's parent, offset and dialog callback. The
        // later rows get the frame as parent, no offset and no callback, so their positions count
        // from the frame's client area.
        const std::vector<std::uint32_t> arguments =
            row == 0 ? std::vector<std::uint32_t>{rowAddress, call.Argument(3), call.Argument(4),
                                                  call.Argument(5), call.Argument(2)}
                     : std::vector<std::uint32_t>{rowAddress, frame, 0, 0, 0};
        auto handle = host.CallImage(*createFunction, arguments, std::move(create));
        // No handle means the run stopped inside the create function, so the remaining rows are
        // not attempted.
        if (!handle) {
            return 0;
        }
        // Only the frame's handle is checked, because the later rows and the modal run depend on
        // it. The handles returned for other rows are not used.
        if (row == 0) {
            frame = *handle;
            if (host.Windows().Find(frame) == nullptr) {
                host.Fail("GUI_ExecDialogBox: the create function of row 0 returned no window");
                return 0;
            }
        }
    }
    // Sent once all rows exist, so the callback can look up and fill in any widget. If the run
    // stops during this message, ExecuteDialog returns nothing without reading input.
    host.SendMessage(frame, kMessageInitDialog, 0, 0);
    auto endValue = host.ExecuteDialog(frame);
    // A negative end value goes back as its two's complement bits, -1 as 0xFFFFFFFF. The 0 after a
    // stop is only a filler.
    return endValue ? static_cast<std::uint32_t>(*endValue) : 0;
}

// The handle may be the frame or any window inside it. When neither matches an open dialog the
// call has no effect beyond a note, and the run continues.
std::uint32_t EndDialog(ServiceCall& call) {
    if (!call.Host().EndDialog(call.Argument(0), call.SignedArgument(1))) {
        call.Note("ignored: window " + std::to_string(call.Argument(0)) +
                  " is not in an open dialog");
    }
    return 0;
}

}  // namespace

void AddDialogServices(ServiceRegistry& registry) {
    using A = ArgumentKind;
    // One argument list serves all the create services, since they share CreateWidget and differ
    // only in the widget kind.
    const std::vector<ArgumentKind> create = {A::Address, A::Handle, A::Integer, A::Integer,
                                              A::Address};
    registry.Add({753,
                  "GUI_ExecDialogBox",
                  {A::Address, A::Integer, A::Address, A::Handle, A::Integer, A::Integer},
                  true,
                  ExecDialogBox});
    registry.Add({754, "GUI_EndDialog", {A::Handle, A::Integer}, false, EndDialog});
    registry.Add({276, "BUTTON_CreateIndirect", create, true, CreateIndirect<WidgetKind::Button>});
    registry.Add(
        {306, "CHECKBOX_CreateIndirect", create, true, CreateIndirect<WidgetKind::CheckBox>});
    registry.Add(
        {334, "DROPDOWN_CreateIndirect", create, true, CreateIndirect<WidgetKind::DropDown>});
    registry.Add({359, "EDIT_CreateIndirect", create, true, CreateIndirect<WidgetKind::Edit>});
    registry.Add(
        {506, "LISTBOX_CreateIndirect", create, true, CreateIndirect<WidgetKind::ListBox>});
    registry.Add(
        {555, "LISTVIEW_CreateIndirect", create, true, CreateIndirect<WidgetKind::ListView>});
    registry.Add({725, "SLIDER_CreateIndirect", create, true, CreateIndirect<WidgetKind::Slider>});
    registry.Add({739, "TEXT_CreateIndirect", create, true, CreateIndirect<WidgetKind::Text>});
    registry.Add(
        {800, "FRAMEWIN_CreateIndirect", create, true, CreateIndirect<WidgetKind::FrameWindow>});
}

}  // namespace termlink::apphost
