/*
 * Loads an image file and accepts it only when its two header words fit its bytes. LoadImageFile
 * collects the bytes and passes them to ParseImage, then puts the path in front of any message
 * that comes back. The checks in ParseImage stand in a deliberate order, because later
 * subtractions rely on earlier comparisons.
 */
#include "image_file.h"

#include <cstdio>
#include <fstream>

namespace termlink::apphost {
namespace {

constexpr size_t kHeaderBytes = 8;

std::uint32_t LittleEndianWord(const std::vector<std::uint8_t>& bytes, size_t offset) {
    return static_cast<std::uint32_t>(bytes[offset]) |
           static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

}  // namespace

Expected<ImageFile> ParseImage(std::vector<std::uint8_t> loadedBytes) {
    // The extra 2 bytes are room for the shortest Thumb instruction.
    if (loadedBytes.size() < kHeaderBytes + 2) {
        return Error{"image has " + std::to_string(loadedBytes.size()) +
                     " bytes: too short for the 8-byte header and code"};
    }
    if (loadedBytes.size() > kImageMaximumBytes) {
        return Error{"image has " + std::to_string(loadedBytes.size()) + " bytes, more than the " +
                     std::to_string(kImageMaximumBytes) + " the host accepts"};
    }
    ImageFile image;
    image.entryAddress = LittleEndianWord(loadedBytes, 0);
    image.endAddress = LittleEndianWord(loadedBytes, 4);
    // The bytes move before LoadedEnd is called, since it computes the end from the image's own
    // vector. The parameter must not be read after this.
    image.loadedBytes = std::move(loadedBytes);

    const std::uint32_t codeStart = kImageLoadAddress + kHeaderBytes;
    const std::uint32_t loadedEnd = image.LoadedEnd();
    if ((image.entryAddress & 1) == 0) {
        return Error{"entry address " + Hex(image.entryAddress) +
                     " has bit 0 clear: the image must be entered in Thumb state"};
    }
    // Bit 0 only selects Thumb state: entry 0x68010009 means code at 0x68010008, the lowest
    // address accepted.
    const std::uint32_t entryCode = image.entryAddress & ~1u;
    if (entryCode < codeStart || entryCode >= loadedEnd) {
        return Error{"entry address " + Hex(image.entryAddress) + " lies outside the image code (" +
                     Hex(codeStart) + " to " + Hex(loadedEnd) + ")"};
    }
    // This has to precede the two subtractions below, which are unsigned and would wrap for a
    // smaller end address.
    if (image.endAddress < loadedEnd) {
        return Error{"end address " + Hex(image.endAddress) +
                     " lies before the end of the loaded bytes " + Hex(loadedEnd)};
    }
    if (image.endAddress - kImageLoadAddress > kImageMaximumBytes) {
        return Error{"end address " + Hex(image.endAddress) + " makes the image larger than the " +
                     std::to_string(kImageMaximumBytes) + " bytes the host accepts"};
    }
    if (image.endAddress % 8 != 0) {
        return Error{"end address " + Hex(image.endAddress) +
                     " is not 8-aligned: it is the stack top"};
    }
    // With 0x2000 loaded bytes the loaded end is 0x68012000, so the lowest end address that passes
    // is 0x68012400.
    if (image.endAddress - loadedEnd < kImageStackBytes) {
        return Error{"end address " + Hex(image.endAddress) + " leaves less than " +
                     std::to_string(kImageStackBytes) + " bytes of stack after the loaded bytes"};
    }
    return image;
}

Expected<ImageFile> LoadImageFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return Error{"cannot open image file " + path};
    }
    // Read one byte past the limit, so that an oversized file is reported rather than cut.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(64 * 1024);
    char buffer[4096];
    while (file && bytes.size() <= kImageMaximumBytes) {
        file.read(buffer, sizeof buffer);
        bytes.insert(bytes.end(), buffer, buffer + file.gcount());
    }
    // The last, short read sets the end and fail flags as a matter of course, so only bad() tells
    // a real read error.
    if (file.bad()) {
        return Error{"cannot read image file " + path};
    }
    auto image = ParseImage(std::move(bytes));
    if (!image) {
        return Error{path + ": " + image.ErrorMessage()};
    }
    return image;
}

}  // namespace termlink::apphost
