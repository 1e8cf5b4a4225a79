// The application image file: its loaded bytes and the two header words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "expected.h"

namespace termlink::apphost {

// Where the terminal OS places every application image.
constexpr std::uint32_t kImageLoadAddress = 0x68010000;
// Size of the stack at the end of the image in memory; below it lies the heap.
constexpr std::uint32_t kImageStackBytes = 1024;
// Largest image the host accepts, loaded bytes and zero-initialised region together.
constexpr std::uint32_t kImageMaximumBytes = 1024 * 1024;

struct ImageFile {
    std::vector<std::uint8_t> loadedBytes;
    std::uint32_t entryAddress = 0;  // first header word, bit 0 set (Thumb)
    std::uint32_t endAddress = 0;  // second header word: end of the image in memory, the stack top

    std::uint32_t LoadedEnd() const {
        return kImageLoadAddress + static_cast<std::uint32_t>(loadedBytes.size());
    }
    std::uint32_t StackLimit() const { return endAddress - kImageStackBytes; }
};

// Checks the header against the loaded bytes: an entry inside the loaded bytes in Thumb state, an
// end address at or after the loaded bytes, 8-aligned, leaving room for the stack.
Expected<ImageFile> ParseImage(std::vector<std::uint8_t> loadedBytes);

Expected<ImageFile> LoadImageFile(const std::string& path);

}  // namespace termlink::apphost
