// Creation and release of the per-thread link contexts.
#include <mutex>
#include <new>

#include "link/link_context.h"

namespace termlink {
namespace {

std::once_flag slotOnce;
bool slotReady = false;

void EnsureThreadSlot() {
    std::call_once(slotOnce, [] { slotReady = platform::AllocateThreadSlot(); });
}

LinkContext* CreateContext() {
    auto* context = new (std::nothrow) LinkContext{};
    if (context == nullptr) return nullptr;
    context->ioEvent = platform::CreateIoEvent();
    if (context->ioEvent == platform::kNoHandle) {
        delete context;
        return nullptr;
    }
    return context;
}

void DestroyContext(LinkContext* context) {
    platform::CloseIoEvent(context->ioEvent);
    delete context;
}

// Attach a fresh context to the calling thread; nullptr when none can be made.
LinkContext* AttachContext() {
    EnsureThreadSlot();
    if (!slotReady) return nullptr;
    LinkContext* context = CreateContext();
    if (context == nullptr) return nullptr;
    if (!platform::SetThreadValue(context)) {
        DestroyContext(context);
        return nullptr;
    }
    return context;
}

#if !defined(_WIN32)
// Outside a Windows DLL no thread-detach notification arrives: a thread-local guard releases
// the thread's context when the thread ends.
struct ThreadExitGuard {
    ~ThreadExitGuard() { OnThreadDetach(); }
};
thread_local ThreadExitGuard threadExitGuard;
#endif

}  // namespace

void OnProcessAttach() {
    platform::RaiseProcessPriority();
    (void)CurrentLinkContext();
}

void OnThreadAttach() { (void)CurrentLinkContext(); }

void OnThreadDetach() {
    if (!slotReady) return;
    auto* context = static_cast<LinkContext*>(platform::GetThreadValue());
    if (context == nullptr) return;  // a thread that ran before the library was loaded
    platform::SetThreadValue(nullptr);
    DestroyContext(context);  // an open link is not closed here
}

void OnProcessDetach() {
    OnThreadDetach();
    if (slotReady) platform::FreeThreadSlot();
}

LinkContext* CurrentLinkContext() {
    EnsureThreadSlot();
    if (!slotReady) return nullptr;
    if (auto* context = static_cast<LinkContext*>(platform::GetThreadValue())) return context;
#if !defined(_WIN32)
    (void)&threadExitGuard;  // instantiate the guard on this thread
#endif
    return AttachContext();
}

void SetLinkTimeout(LinkContext& context, std::uint32_t ms) { context.timeoutMs = ms; }

}  // namespace termlink
