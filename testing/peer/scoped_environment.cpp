// The environment's values, read the same way on every system, and the scoped setting.
#include <cstdlib>

#include "peer_system.h"

namespace termlink::testing {

std::optional<std::string> GetEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value)
    : name_(std::move(name)), earlier_(GetEnvironment(name_)) {
    SetEnvironment(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (keep_) return;
    if (earlier_) {
        SetEnvironment(name_, *earlier_);
    } else {
        UnsetEnvironment(name_);
    }
}

}  // namespace termlink::testing
