/*
 * Writes a raw pixel buffer as a PNG through libpng's simplified interface, reporting a mismatched
 * buffer or a libpng failure as a message that starts with the path.
 */
#include "PngFile.h"

#include <png.h>

bool writePngFile(const std::string& path, int width, int height, int channels,
                  const std::vector<std::uint8_t>& pixels, std::string& error) {
    // The sign checks come first, so a negative size never reaches the cast to an unsigned type.
    if ((channels != 3 && channels != 4) || width <= 0 || height <= 0 ||
        pixels.size() != std::size_t(width) * height * channels) {
        error = path + ": pixel buffer does not match " + std::to_string(width) + "x" +
                std::to_string(height) + "x" + std::to_string(channels);
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // A row stride of 0 means tightly packed rows, which the size check above guarantees.
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}
