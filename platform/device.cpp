// What every platform's Device shares: taking a handle over and handing it on. Closing and the
// transfers are each platform's own (device_win32.cpp, device_posix.cpp).
#include <utility>

#include "platform/platform.h"

namespace termlink::platform {

Device::Device(Kind kind, Handle handle, Handle waitHandle) noexcept
    : kind_(kind), handle_(handle), waitHandle_(waitHandle) {}

Device::~Device() { Close(); }

Device::Device(Device&& other) noexcept
    : kind_(other.kind_),
      handle_(std::exchange(other.handle_, kNoHandle)),
      waitHandle_(std::exchange(other.waitHandle_, kNoHandle)),
      receiveSliceMs_(std::exchange(other.receiveSliceMs_, 0)) {}

Device& Device::operator=(Device&& other) noexcept {
    if (this != &other) {
        Close();
        kind_ = other.kind_;
        handle_ = std::exchange(other.handle_, kNoHandle);
        waitHandle_ = std::exchange(other.waitHandle_, kNoHandle);
        receiveSliceMs_ = std::exchange(other.receiveSliceMs_, 0);
    }
    return *this;
}

}  // namespace termlink::platform
