// Small hand-assembled images for testing the host's own checks, without the widgetdemo build.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "image_file.h"

namespace termlink::testing {

// The host's own names are the vocabulary of its tests.
using namespace termlink::apphost;

// Room after the loaded bytes: run-time data, heap and the 1024-byte stack.
constexpr std::uint32_t kSyntheticZeroBytes = 2048;

// An image whose code (Thumb halfwords, then 32-bit literal words) follows the header directly;
// the entry is the first instruction.
inline std::vector<std::uint8_t> SyntheticImageBytes(
    std::initializer_list<std::uint16_t> code, std::initializer_list<std::uint32_t> literals = {}) {
    std::vector<std::uint8_t> bytes(8);
    for (std::uint16_t half : code) {
        bytes.push_back(static_cast<std::uint8_t>(half));
        bytes.push_back(static_cast<std::uint8_t>(half >> 8));
    }
    while (bytes.size() % 4 != 0) {
        bytes.push_back(0);
    }
    for (std::uint32_t word : literals) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<std::uint8_t>(word >> shift));
        }
    }
    while (bytes.size() % 8 != 0) {
        bytes.push_back(0);
    }
    const std::uint32_t entry = (kImageLoadAddress + 8) | 1;
    const std::uint32_t end =
        kImageLoadAddress + static_cast<std::uint32_t>(bytes.size()) + kSyntheticZeroBytes;
    for (int shift = 0; shift < 32; shift += 8) {
        bytes[static_cast<size_t>(shift / 8)] = static_cast<std::uint8_t>(entry >> shift);
        bytes[static_cast<size_t>(4 + shift / 8)] = static_cast<std::uint8_t>(end >> shift);
    }
    return bytes;
}

// The end address SyntheticImageBytes gives an image of that many code halfwords and literals.
constexpr std::uint32_t SyntheticImageEnd(std::uint32_t codeHalfwords, std::uint32_t literals) {
    const std::uint32_t loaded = ((8 + (codeHalfwords * 2 + 3) / 4 * 4 + 4 * literals) + 7) / 8 * 8;
    return kImageLoadAddress + loaded + kSyntheticZeroBytes;
}

// Thumb-2 "LDR.W PC, [PC, #0]": jumps to the literal word that follows the instruction (the
// instruction must start 4-aligned, as at the first code address 0x68010008).
constexpr std::uint16_t kJumpToLiteral[2] = {0xF8DF, 0xF000};
constexpr std::uint32_t SlotEntry(std::uint32_t slot) { return 0x08010231 + 4 * slot; }

// An image that calls OS slot `slot` with r0 and r1 on a stack at its top:
//   ldr r0, =r0; ldr r1, =r1; ldr r2, =stack top; mov sp, r2; ldr.w pc, =slot entry
// The service returns to the host's trap, which the host reports as a return to the OS.
inline std::vector<std::uint8_t> ServiceCallImageBytes(std::uint32_t slot, std::uint32_t r0,
                                                       std::uint32_t r1) {
    return SyntheticImageBytes({0x4803, 0x4904, 0x4A04, 0x4695, 0xF8DF, 0xF000},
                               {SlotEntry(slot), r0, r1, SyntheticImageEnd(6, 4)});
}

}  // namespace termlink::testing
