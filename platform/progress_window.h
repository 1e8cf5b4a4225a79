// Window services behind progress reporting: the progress window of mode 2 and the
// registered window message of mode 3. Win32 uses a real dialog and SendMessageA; POSIX
// draws a one-line text bar on stderr and has no window messages.
// Threads: a window belongs to the thread that made it (its transfer); messages go from any.
#pragma once

#include <cstdint>

namespace termlink::platform {

// A window (HWND on Windows; an opaque token on POSIX). 0 is "none".
using WindowHandle = std::uintptr_t;

// The parts of one progress window. All 0 when none could be made.
struct ProgressWindowParts {
    WindowHandle window = 0;
    WindowHandle bar = 0;   // control 1000 on Windows
    WindowHandle text = 0;  // control 1001 on Windows
};

// Registers (or looks up) the window message of that name. 0 when registration fails or the
// platform has no window messages.
std::uint32_t RegisterProgressMessage(const char* name);

// Whether window messages can be delivered at all (false on POSIX, where mode 3 is unusable).
bool WindowMessagesAvailable();

// Sends message to window (wParam percent, lParam selector) and waits until it is handled.
// Failures (no such window) are not reported.
void SendProgressMessage(WindowHandle window, std::uint32_t message, std::int32_t percent,
                         std::int32_t selector);

// Creates and shows the progress window over owner (may be 0), titled caption (GBK; null keeps
// the default title). Failures leave the parts 0; they are not reported.
ProgressWindowParts CreateProgressWindow(WindowHandle owner, const char* caption);

// Shows percent in the bar and the text line.
void ShowProgressPercent(const ProgressWindowParts& parts, std::int32_t percent);

// Destroys a progress window made by CreateProgressWindow. Harmless on 0.
void DestroyProgressWindow(WindowHandle window);

}  // namespace termlink::platform
