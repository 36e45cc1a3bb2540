// TextModeTestSupport: builders for the tests of the binary text-mode formats: XBin files put together
// byte by byte, reproducible images in a chosen set of colours, and the log lines of a level.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/io/CellImage.h"
#include "engine/JLog.h"

namespace textmodetest {

// An XBin header with the given sides, font height and flags.
inline std::string xbinHeader(int w, int h, int fontHeight, int flags) {
    std::string s("XBIN\x1a", 5);
    s += static_cast<char>(w & 0xFF);
    s += static_cast<char>(w >> 8);
    s += static_cast<char>(h & 0xFF);
    s += static_cast<char>(h >> 8);
    s += static_cast<char>(fontHeight);
    s += static_cast<char>(flags);
    return s;
}

inline std::string bytesOf(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// w x h cells with glyphs 0..255 and colours drawn from `colors`, the same for the same seed.
inline CellImage randomImage(int w, int h, const std::vector<XColor>& colors, unsigned seed) {
    std::mt19937 rng(seed);
    CellImage image(w, h);
    image.name = "random";
    for (CellImageCell& c : image.cells) {
        c.glyph = static_cast<std::int32_t>(rng() % 256);
        c.fore = colors[rng() % colors.size()];
        c.back = colors[rng() % colors.size()];
        // Runs of equal cells, glyphs and attributes, as drawn art has them.
        if (rng() % 3 == 0 && &c != &image.cells.front()) c = *(&c - 1);
    }
    return image;
}

// The texts of the log's records of one level since record `from`.
inline std::vector<std::string> logged(const JLog& log, int level, std::size_t from = 0) {
    std::vector<std::string> texts;
    for (std::size_t i = from; i < log.count(); ++i) {
        if (log.message(i).level == level) texts.push_back(log.message(i).text);
    }
    return texts;
}

}  // namespace textmodetest
