// A caller's buffer with guard bytes on both sides: a write past either end that stays inside
// the allocation (where AddressSanitizer cannot see it) is found when the guards are checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace termlink::testing {

class GuardedBuffer {
public:
    static constexpr std::size_t kGuardBytes = 64;
    static constexpr std::uint8_t kGuard = 0xA5;

    GuardedBuffer(const char* name, std::size_t size, std::uint8_t fill = 0)
        : name_(name), size_(size), bytes_(size + 2 * kGuardBytes, kGuard) {
        std::memset(data(), fill, size);
    }
    ~GuardedBuffer() { Check(); }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    std::uint8_t* data() { return bytes_.data() + kGuardBytes; }
    char* chars() { return reinterpret_cast<char*>(data()); }
    template <typename T>
    T* as() {
        return reinterpret_cast<T*>(data());
    }
    std::size_t size() const { return size_; }

    // Aborts, naming the buffer and the side, when a guard byte changed.
    void Check() const {
        for (std::size_t i = 0; i < kGuardBytes; ++i) {
            if (bytes_[i] != kGuard) Fail("before", kGuardBytes - i);
            if (bytes_[kGuardBytes + size_ + i] != kGuard) Fail("after", i + 1);
        }
    }

private:
    [[noreturn]] void Fail(const char* side, std::size_t distance) const {
        std::fprintf(stderr,
                     "guard bytes changed %zu byte(s) %s the caller's buffer %s (%zu bytes)\n",
                     distance, side, name_, size_);
        std::abort();
    }

    const char* name_;
    std::size_t size_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace termlink::testing
