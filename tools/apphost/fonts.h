// Fonts handed out by GUI_GetFontAddress: the host gives each size its own address in host memory
// (never dereferenced by the image), and draws text of that font at that many pixel rows.
#pragma once

#include <cstdint>
#include <optional>

#include "machine.h"

namespace termlink::apphost {

constexpr std::int32_t kSmallestFontSize = 8;
constexpr std::int32_t kLargestFontSize = 64;
constexpr int kDefaultFontPixels = 16;
constexpr std::uint32_t kFontRecordsAddress = kReturnTrapAddress + 0x800;

inline std::optional<std::uint32_t> FontAddress(std::int32_t size) {
    if (size < kSmallestFontSize || size > kLargestFontSize) {
        return std::nullopt;
    }
    return kFontRecordsAddress + 16 * static_cast<std::uint32_t>(size);
}

// Size of a font address handed out above; nothing for any other address.
inline std::optional<std::int32_t> FontSize(std::uint32_t address) {
    if (address < kFontRecordsAddress || (address - kFontRecordsAddress) % 16 != 0) {
        return std::nullopt;
    }
    const std::uint32_t size = (address - kFontRecordsAddress) / 16;
    if (size < kSmallestFontSize || size > kLargestFontSize) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(size);
}

inline int FontPixels(std::uint32_t address) {
    return FontSize(address).value_or(kDefaultFontPixels);
}

}  // namespace termlink::apphost
