// Creation and release of the per-thread link contexts.
#include <mutex>
#include <new>

#include "link/link_context.h"

namespace termlink {
namespace {

std::once_flag slotOnce;
bool slotReady = false;

// A context that its thread leaves behind goes with its link: nothing else could ever close
// that link (a legacy openport without its closeport), so its port is freed for others.
void ReleaseContext(void* value) { delete static_cast<LinkContext*>(value); }

void EnsureThreadSlot() {
    std::call_once(slotOnce, [] { slotReady = platform::AllocateThreadSlot(&ReleaseContext); });
}

// Attach a fresh context to the calling thread; nullptr when none can be made.
LinkContext* AttachContext() {
    auto* context = new (std::nothrow) LinkContext{};
    if (context == nullptr) return nullptr;
    if (!platform::SetThreadValue(context)) {
        delete context;
        return nullptr;
    }
    return context;
}

}  // namespace

void OnProcessAttach() {
    platform::RaiseProcessPriority();
    (void)CurrentLinkContext();
}

void OnThreadAttach() { (void)CurrentLinkContext(); }

void OnThreadDetach() {
    if (slotReady) platform::ReleaseThreadValue();
}

void OnProcessDetach() {
    OnThreadDetach();
    if (slotReady) platform::FreeThreadSlot();
}

LinkContext* CurrentLinkContext() {
    EnsureThreadSlot();
    if (!slotReady) return nullptr;
    if (auto* context = static_cast<LinkContext*>(platform::GetThreadValue())) return context;
    return AttachContext();
}

void SetLinkTimeout(LinkContext& context, std::uint32_t ms) { context.timeoutMs = ms; }

}  // namespace termlink
