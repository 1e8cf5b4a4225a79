// System services: the reset that ends every application run.
#include "service_call.h"

namespace termlink::apphost {
namespace {

// The terminal resets: nothing of the image runs after this.
std::uint32_t SystemReset(ServiceCall& call) {
    call.Host().ResetTerminal();
    return 0;
}

}  // namespace

void AddSystemServices(ServiceRegistry& registry) {
    registry.Add({kSystemResetSlot, "SystemReset", {}, false, SystemReset});
}

}  // namespace termlink::apphost
