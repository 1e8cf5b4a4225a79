// Descriptors this process holds now: the entries of /proc/self/fd (the listing's own one
// included, the same each time).
#pragma once

#include <cstddef>
#include <filesystem>

namespace termlink::testing {

inline std::size_t OpenDescriptorCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

}  // namespace termlink::testing
