// Window manager services: desktop, callbacks, default handling, dialog items, identifiers.
#include "service_call.h"
#include "toolkit_values.h"

namespace termlink::apphost {
namespace {

std::uint32_t GetDesktopWindow(ServiceCall&) { return WindowTree::kDesktopHandle; }

// Returns the previous callback. The window paints again, now through its new callback.
std::uint32_t SetCallback(ServiceCall& call) {
    Widget* window = call.Host().Windows().Find(call.Argument(0));
    if (window == nullptr) {
        call.Note("ignored: no window " + std::to_string(call.Argument(0)));
        return 0;
    }
    // Saved before it is overwritten, so that the application can put it back later. A result of 0
    // can mean that the toolkit's own handling was in place or that there is no such window.
    const std::uint32_t previous = window->callback;
    window->callback = call.Argument(1);
    window->invalid = true;
    return previous;
}

std::uint32_t DefaultProc(ServiceCall& call) {
    Machine& machine = call.Host().GetMachine();
    // The argument is an address in the machine's memory: the message identifier is the word
    // there, and the window handle the word 4 bytes on. If either cannot be read, the host is told
    // of a failure, not just given a note.
    auto messageId = machine.ReadWord(call.Argument(0));
    auto window = machine.ReadWord(call.Argument(0) + 4);
    if (!messageId || !window) {
        call.Host().Fail("WM_DefaultProc: the message at " + HexWord(call.Argument(0)) +
                         " is unreadable");
        return 0;
    }
    call.Host().DefaultProcedure(*window, static_cast<std::int32_t>(*messageId));
    return 0;
}

std::uint32_t GetDialogItem(ServiceCall& call) {
    // Searches all levels below the given window, but not that window itself; 0 means no match.
    Widget* item = call.Host().Windows().FindDescendant(call.Argument(0), call.SignedArgument(1));
    return item ? item->handle : 0;
}

std::uint32_t GetId(ServiceCall& call) {
    const Widget* window = call.Host().Windows().Find(call.Argument(0));
    // A missing window gives 0, the same as a window whose identifier is 0.
    return window ? static_cast<std::uint32_t>(window->id) : 0;
}

std::uint32_t DisableWindow(ServiceCall& call) {
    Widget* window = call.Host().Windows().Find(call.Argument(0));
    if (window == nullptr) {
        call.Note("ignored: no window " + std::to_string(call.Argument(0)));
        return 0;
    }
    // Only this window's own flag changes; its children keep theirs.
    window->disabled = true;
    window->invalid = true;
    return 0;
}

}  // namespace

// The flag before each function is true for those whose result carries a value, and false for the
// two that return a constant 0.
void AddWindowServices(ServiceRegistry& registry) {
    using A = ArgumentKind;
    registry.Add({190, "WM_DefaultProc", {A::Message}, false, DefaultProc});
    registry.Add({193, "WM_DisableWindow", {A::Handle}, false, DisableWindow});
    registry.Add({202, "WM_GetDesktopWindow", {}, true, GetDesktopWindow});
    registry.Add({204, "WM_GetDialogItem", {A::Handle, A::Hex}, true, GetDialogItem});
    registry.Add({246, "WM_SetCallback", {A::Handle, A::Address}, true, SetCallback});
    registry.Add({269, "WM_GetId", {A::Handle}, true, GetId});
}

}  // namespace termlink::apphost
