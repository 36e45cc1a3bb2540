// TextModeColors: the colour tables of the text-mode formats and the nearest-colour searches on them.
// The binary formats (XBin, BIN) index the sixteen PC text-mode colours in attribute order (blue is 1,
// red is 4), unlike the SGR order of ANSI codes; the 256-colour SGR codes index the xterm table (the
// sixteen ANSI colours, a 6 x 6 x 6 cube, 24 grays). A format that must fit an image's colours into
// a table of its own builds one with reducedPalette(): the most used colours split into boxes by
// channel range, each box's weighted mean a palette entry.
// Distances are squared differences summed over the three channels; ties go to the lowest index.
// Errors: none. Threading: pure functions and constant tables, any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/XColor.h"

// The sixteen text-mode colours by attribute value: black, blue, green, cyan, red, magenta, brown,
// light gray, then the bright versions.
extern const std::array<XColor, 16> kPcColors;

// The xterm colour of a 256-colour SGR index.
XColor xtermColor(int index);

// The index of the table colour closest to `color`.
int nearestColorIndex(const XColor& color, std::span<const XColor> table);
// As above over the xterm table.
int nearestXtermIndex(const XColor& color);

struct ColorCount {
    XColor color;
    std::uint64_t cells = 0;  // how often the colour is used
};

// The distinct colours of a list of uses, each with its count, in order of first use.
std::vector<ColorCount> countColors(std::span<const XColor> uses);

// At most `size` colours standing for the counted ones: the colours themselves when there are no more
// than `size`, in the order given; otherwise a median cut weighted by the counts.
std::vector<XColor> reducedPalette(const std::vector<ColorCount>& colors, std::size_t size);

// A 6-bit palette channel (0..63) as 8 bits, and back; 0, 21, 42, 63 give 0, 85, 170, 255.
constexpr int sixBitTo8(int v) { return (v << 2) | (v >> 4); }
constexpr int eightBitTo6(int v) { return (v * 63 + 127) / 255; }
