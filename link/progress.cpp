// Progress reporting: routes a transfer's percentages to the thread's chosen target.
#include "link/progress.h"

#include "platform/progress_callback.h"

namespace termlink {
namespace {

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

void ProgressStart(LinkContext& context, platform::ProgressWindowParts* window,
                   const char* caption) {
    *window = platform::ProgressWindowParts{};
    switch (context.progressMode) {
    case TL_PROGRESS_WINDOW:
        *window = platform::CreateProgressWindow(
            static_cast<platform::WindowHandle>(context.progressTarget), caption);
        return;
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
    default: break;
    }
    // An unusable setting stays off until the next tlSetProgress.
    context.progressMode = TL_PROGRESS_NONE;
}

void ProgressUpdate(LinkContext& context, const platform::ProgressWindowParts& window,
                    std::int32_t percent) {
    switch (context.progressMode) {
    case TL_PROGRESS_WINDOW: platform::ShowProgressPercent(window, percent); break;
    case TL_PROGRESS_MESSAGE:
        platform::SendProgressMessage(context.progressTarget, context.progressMessage, percent,
                                      context.deviceSelector);
        break;
    case TL_PROGRESS_CALLBACK: CallProgressCallback(context, percent); break;
    default: break;
    }
}

void ProgressClose(LinkContext& context, platform::ProgressWindowParts* window) {
    if (context.progressMode == TL_PROGRESS_WINDOW && window->window != 0) {
        platform::DestroyProgressWindow(window->window);
    }
    *window = platform::ProgressWindowParts{};
}

}  // namespace termlink
