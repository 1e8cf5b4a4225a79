/*
 * Packs the canvas pixels into a tight RGB buffer and hands it to libpng's simplified writer,
 * turning a failure into an Error.
 */
#include "png_file.h"

#include <png.h>

#include <vector>

namespace termlink::apphost {

Expected<bool> WritePng(const std::string& path, const Canvas& canvas) {
    std::vector<png_byte> rgb;
    rgb.reserve(canvas.Pixels().size() * 3);
    // Red sits in bits 16 to 23 and each cast keeps the low byte, so 0x112233 becomes 0x11, 0x22,
    // 0x33.
    for (Rgb pixel : canvas.Pixels()) {
        rgb.push_back(static_cast<png_byte>(pixel >> 16));
        rgb.push_back(static_cast<png_byte>(pixel >> 8));
        rgb.push_back(static_cast<png_byte>(pixel));
    }
    // The simplified writer reports errors in the image record instead of through longjmp.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(canvas.Width());
    image.height = static_cast<png_uint_32>(canvas.Height());
    image.format = PNG_FORMAT_RGB;
    // The stride is Width() * 3 because rows follow each other without padding.
    const int written =
        png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), canvas.Width() * 3, nullptr);
    if (!written) {
        const std::string reason = image.message;
        png_image_free(&image);
        return Error{"cannot write " + path + ": " + reason};
    }
    return true;
}

}  // namespace termlink::apphost
