// The PNG reader: PNG bytes held in memory decoded through libpng into 8-bit R, G, B, A pixels.
// Every outside PNG the programs decode (conversions, font sheets) goes through here, so that one
// reader carries the defences: the bytes are handed to libpng by our own read callback, which fails
// at the end of the data instead of returning nothing (a decoder that retries a short read at the end
// of a file would otherwise loop for ever); the picture's size is checked against the caller's limit
// in the header, before any pixel is allocated; libpng's warnings are kept here, never printed.
// Errors: false, with `error` holding one line of text (libpng's reason, or the limit and the value);
// nothing logged. Threading: any thread; no shared state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PngPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool alpha = false;              // the file carries transparency (an alpha channel or tRNS)
    std::vector<std::uint8_t> rgba;  // R, G, B, A per pixel, row by row
    std::vector<std::string> warnings;  // libpng's warnings, the first kMaxPngWarnings of them
};

inline constexpr std::size_t kMaxPngWarnings = 8;

// Pictures of more than maxPixels pixels, or of a side above maxSide, are refused from the header.
bool readPng(std::string_view bytes, std::uint64_t maxPixels, std::uint32_t maxSide, PngPixels& picture,
             std::string& error);
