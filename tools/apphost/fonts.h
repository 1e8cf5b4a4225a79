// Fonts handed out by GUI_GetFontAddress: the host gives each size its own address in host memory
// (never dereferenced by the image), and draws text of that font at that many pixel rows.
#pragma once

#include <cstdint>
#include <optional>

#include "machine.h"

namespace apphost {

constexpr int32_t kSmallestFontSize = 8;
constexpr int32_t kLargestFontSize = 64;
constexpr int kDefaultFontPixels = 16;
constexpr uint32_t kFontRecordsAddress = kReturnTrapAddress + 0x800;

inline std::optional<uint32_t> FontAddress(int32_t size) {
    if (size < kSmallestFontSize || size > kLargestFontSize) {
        return std::nullopt;
    }
    return kFontRecordsAddress + 16 * static_cast<uint32_t>(size);
}

// Size of a font address handed out above; nothing for any other address.
inline std::optional<int32_t> FontSize(uint32_t address) {
    if (address < kFontRecordsAddress || (address - kFontRecordsAddress) % 16 != 0) {
        return std::nullopt;
    }
    const uint32_t size = (address - kFontRecordsAddress) / 16;
    if (size < kSmallestFontSize || size > kLargestFontSize) {
        return std::nullopt;
    }
    return static_cast<int32_t>(size);
}

inline int FontPixels(uint32_t address) {
    return FontSize(address).value_or(kDefaultFontPixels);
}

}  // namespace apphost
