// PngImage: a PNG file read back with libpng for pixel checks, as 8-bit RGBA whatever its colour type,
// plus the header facts the writer is responsible for (colour type, bit depth, chunk names).
#pragma once

#include <png.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct PngImage {
    int width = 0;
    int height = 0;
    int colorType = -1;  // as stored in the header
    int bitDepth = 0;
    std::vector<std::uint8_t> rgba;   // width * height * 4
    std::vector<std::string> chunks;  // chunk names in file order
    std::vector<std::uint8_t> trns;   // tRNS data, if any

    bool load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        if (bytes.size() < 33) return false;
        colorType = bytes[25];
        bitDepth = bytes[24];
        for (std::size_t p = 8; p + 8 <= bytes.size();) {
            const std::uint32_t len =
                (bytes[p] << 24) | (bytes[p + 1] << 16) | (bytes[p + 2] << 8) | bytes[p + 3];
            const std::string name(bytes.begin() + static_cast<long>(p) + 4,
                                   bytes.begin() + static_cast<long>(p) + 8);
            chunks.push_back(name);
            if (name == "tRNS")
                trns.assign(bytes.begin() + static_cast<long>(p) + 8,
                            bytes.begin() + static_cast<long>(p + 8 + len));
            p += 12 + len;
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
        image.format = PNG_FORMAT_RGBA;
        width = static_cast<int>(image.width);
        height = static_cast<int>(image.height);
        rgba.assign(PNG_IMAGE_SIZE(image), 0);
        const bool ok = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
        png_image_free(&image);
        return ok;
    }
    const std::uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    bool isColor(int x, int y, int r, int g, int b) const {
        const std::uint8_t* p = at(x, y);
        return p[0] == r && p[1] == g && p[2] == b;
    }
};
