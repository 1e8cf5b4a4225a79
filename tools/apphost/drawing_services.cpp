// Drawing services: colours, fonts, clearing and text, drawn into the window being painted (the
// desktop outside a paint).
#include "fonts.h"
#include "gbk_text.h"
#include "service_call.h"

namespace termlink::apphost {
namespace {

// Gives the window's full rectangle in screen coordinates, not its client area. If the target
// handle no longer names a window, drawing falls back to the whole screen.
Rect TargetArea(AppHost& host) {
    const Widget* target = host.Windows().Find(host.Drawing().target);
    return target ? target->rect : host.Screen().Bounds();
}

// Returns the old colour, as SetColor does, so the image can put it back later. Colours are stored
// in the toolkit's byte order and converted only when drawing: 0x000000FF becomes 0x00FF0000, red
// in both.
std::uint32_t SetBkColor(ServiceCall& call) {
    const std::uint32_t previous = call.Host().Drawing().backgroundColor;
    call.Host().Drawing().backgroundColor = call.Argument(0);
    return previous;
}

std::uint32_t SetColor(ServiceCall& call) {
    const std::uint32_t previous = call.Host().Drawing().color;
    call.Host().Drawing().color = call.Argument(0);
    return previous;
}

std::uint32_t Clear(ServiceCall& call) {
    const Rect area = TargetArea(call.Host());
    call.Host().Screen().Fill(area, RgbFromToolkitColor(call.Host().Drawing().backgroundColor),
                              area);
    return 0;
}

// An unknown size yields address 0 and a note in the trace rather than a stopped run.
std::uint32_t GetFontAddress(ServiceCall& call) {
    auto address = FontAddress(call.SignedArgument(0));
    if (!address) {
        call.Note("no font of size " + std::to_string(call.SignedArgument(0)));
    }
    return address.value_or(0);
}

std::uint32_t SetFont(ServiceCall& call) {
    const std::uint32_t previous = call.Host().Drawing().font;
    call.Host().Drawing().font = call.Argument(0);
    return previous;
}

// The text's top edge at y, its middle at x, in the coordinates of the window being drawn in.
std::uint32_t DispStringHCenterAt(ServiceCall& call) {
    std::string text;
    if (!call.ReadText(0, text)) {
        return 0;
    }
    AppHost& host = call.Host();
    const Rect area = TargetArea(host);
    // Decoding comes before measuring because widths are summed per character, and a GBK character
    // can take two bytes.
    const std::u32string decoded = DecodeGbk(text);
    const int pixels = FontPixels(host.Drawing().font);
    const int width = host.Screen().TextWidth(decoded, pixels);
    // With the window at x 10, a centre of 160 and a text 101 pixels wide, drawing starts at 10 +
    // 160 - 50 = 120. Parts that stick out of the window are clipped.
    host.Screen().DrawText(
        decoded, ClampCoordinate(std::int64_t{area.x} + call.SignedArgument(1) - width / 2),
        ClampCoordinate(std::int64_t{area.y} + call.SignedArgument(2)), pixels,
        RgbFromToolkitColor(host.Drawing().color), area);
    return 0;
}

}  // namespace

// The flag before each handler is true where the handler returns a real result and false where it
// returns a constant 0.
void AddDrawingServices(ServiceRegistry& registry) {
    using A = ArgumentKind;
    registry.Add({767, "GUI_SetFont", {A::Font}, true, SetFont});
    registry.Add({783, "GUI_SetBkColor", {A::Color}, true, SetBkColor});
    registry.Add({785, "GUI_SetColor", {A::Color}, true, SetColor});
    registry.Add({799, "GUI_GetFontAddress", {A::Integer}, true, GetFontAddress});
    registry.Add({816,
                  "GUI_DispStringHCenterAt",
                  {A::Text, A::Integer, A::Integer},
                  false,
                  DispStringHCenterAt});
    registry.Add({832, "GUI_Clear", {}, false, Clear});
}

}  // namespace termlink::apphost
