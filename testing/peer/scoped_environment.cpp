#include "peer_system.h"

namespace termlink::testing {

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
