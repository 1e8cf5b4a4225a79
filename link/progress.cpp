// Progress reporting: routes a transfer's percentages to the thread's chosen target.
#include "link/progress.h"

#include "platform/progress_callback.h"
#include "platform/progress_window.h"

namespace termlink {
namespace {

platform::ProgressWindowParts PartsOf(const ProgressWindows& windows) {
    platform::ProgressWindowParts parts;
    parts.window = windows.window;
    parts.bar = windows.bar;
    parts.text = windows.text;
    return parts;
}

// The callback's form follows the thread's device selector: one argument while it is 0, two
// once a USB link with a selector was opened on the thread. The platform calls it so that a
// callback of the other form cannot unbalance the library's stack.
void CallProgressCallback(const LinkContext& context, std::int32_t percent) {
    if (context.deviceSelector == 0) {
        platform::CallProgressCallback(context.progressTarget, percent);
    } else {
        platform::CallProgressCallback(context.progressTarget, percent, context.deviceSelector);
    }
}

}  // namespace

void ProgressStart(LinkContext& context, ProgressWindows* windows, const char* caption) {
    *windows = ProgressWindows{};
    switch (context.progressMode) {
    case TL_PROGRESS_WINDOW: {
        const auto parts =
            platform::CreateProgressWindow(static_cast<platform::WindowHandle>(context.progressTarget),
                                           caption);
        windows->window = parts.window;
        windows->bar = parts.bar;
        windows->text = parts.text;
        return;
    }
    case TL_PROGRESS_CALLBACK:
        if (context.progressTarget != 0) {
            CallProgressCallback(context, 0);
            return;
        }
        break;
    case TL_PROGRESS_MESSAGE:
        if (context.progressTarget != 0 && platform::WindowMessagesAvailable()) {
            platform::SendProgressMessage(context.progressTarget, context.progressMessage, 0,
                                          context.deviceSelector);
            return;
        }
        break;
    default:
        break;
    }
    // An unusable setting stays off until the next tlSetProgress.
    context.progressMode = TL_PROGRESS_NONE;
}

void ProgressUpdate(LinkContext& context, const ProgressWindows& windows, std::int32_t percent) {
    switch (context.progressMode) {
    case TL_PROGRESS_WINDOW:
        platform::ShowProgressPercent(PartsOf(windows), percent);
        break;
    case TL_PROGRESS_MESSAGE:
        platform::SendProgressMessage(context.progressTarget, context.progressMessage, percent,
                                      context.deviceSelector);
        break;
    case TL_PROGRESS_CALLBACK:
        CallProgressCallback(context, percent);
        break;
    default:
        break;
    }
}

void ProgressClose(LinkContext& context, ProgressWindows* windows) {
    if (context.progressMode == TL_PROGRESS_WINDOW && windows->window != 0) {
        platform::DestroyProgressWindow(windows->window);
    }
    *windows = ProgressWindows{};
}

}  // namespace termlink
