// Conversions between the platform layer's Handle and the POSIX descriptor it stands for, and
// an owner that closes a descriptor while an open call is still putting a Device together.
#pragma once

#include <unistd.h>

#include <utility>

#include "platform/platform.h"

namespace termlink::platform::posix {

// Descriptors are stored as fd + 1 so that a zero Handle always means "none".
inline Handle FromFd(int fd) { return fd < 0 ? kNoHandle : static_cast<Handle>(fd) + 1; }
inline int ToFd(Handle handle) { return static_cast<int>(handle - 1); }

// Closes its descriptor when it goes, unless Release hands it on. Move-only.
class UniqueDescriptor {
public:
    explicit UniqueDescriptor(int fd) : fd_(fd) {}
    UniqueDescriptor(UniqueDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueDescriptor& operator=(UniqueDescriptor&&) = delete;
    UniqueDescriptor(const UniqueDescriptor&) = delete;
    UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;
    ~UniqueDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }

    explicit operator bool() const { return fd_ >= 0; }
    int Get() const { return fd_; }
    Handle Release() { return FromFd(std::exchange(fd_, -1)); }

private:
    int fd_;
};

}  // namespace termlink::platform::posix
