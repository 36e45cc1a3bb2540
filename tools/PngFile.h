// PngFile: writing the images the data tools produce (font sheets, the window icon).
// Pixels are 8 bits per channel, rows top first, channels 3 (RGB) or 4 (RGBA, not premultiplied).
// The output carries no time stamp or other varying chunk, so the same pixels give the same bytes.
// Errors: returns false with a readable reason.
// Threading: any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool writePngFile(const std::string& path, int width, int height, int channels,
                  const std::vector<std::uint8_t>& pixels, std::string& error);
