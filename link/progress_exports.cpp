// tlSetProgress: where the calling thread's transfers report their progress.
#include <cstdio>

#include "base/export_guard.h"
#include "link/link_context.h"
#include "platform/platform.h"
#include "platform/progress_window.h"

namespace termlink {
namespace {

// Used when the window message cannot be registered, so mode 3 still has an identifier.
constexpr std::uint32_t kFallbackProgressMessage = 1124;

std::uint32_t ThreadProgressMessage() {
    // Named after the thread, so another component can register the same name and receive it.
    char name[16];
    std::snprintf(name, sizeof name, "%x", static_cast<unsigned>(platform::CurrentThreadId()));
    const std::uint32_t message = platform::RegisterProgressMessage(name);
    return message != 0 ? message : kFallbackProgressMessage;
}

std::int32_t SetProgress(std::int32_t mode, void* target) {
    LinkContext* context = CurrentLinkContext();
    // Not checked here: ProgressStart turns an unusable setting off.
    if (context != nullptr) {
        context->progressMode = mode;
        context->progressTarget = reinterpret_cast<std::uintptr_t>(target);
    }
    if (mode != TL_PROGRESS_MESSAGE) return 0;
    const std::uint32_t message = ThreadProgressMessage();
    if (context != nullptr) context->progressMessage = message;
    return static_cast<std::int32_t>(message);
}

}  // namespace
}  // namespace termlink

// 0 when anything throws, as for a mode without a message: callers of the other modes expect 0.
extern "C" TL_EXPORT std::int32_t TL_API tlSetProgress(std::int32_t mode, void* target) {
    return termlink::CallWithoutThrowing(std::int32_t{0},
                                         [&] { return termlink::SetProgress(mode, target); });
}
