/*
 * Builds the colour tables at start-up and answers questions about colours: which table entry is
 * nearest, how often each colour is used, and which few colours can stand for many. The median cut
 * works on one array of counted colours that the boxes divide into index ranges. Each pass sorts
 * and splits one box, and the boxes are averaged into palette entries only after the last split.
 */
#include "app/io/TextModeColors.h"

#include <algorithm>
#include <unordered_map>

const std::array<XColor, 16> kPcColors{
    XColor(0, 0, 0),      XColor(0, 0, 170),    XColor(0, 170, 0),    XColor(0, 170, 170),
    XColor(170, 0, 0),    XColor(170, 0, 170),  XColor(170, 85, 0),   XColor(170, 170, 170),
    XColor(85, 85, 85),   XColor(85, 85, 255),  XColor(85, 255, 85),  XColor(85, 255, 255),
    XColor(255, 85, 85),  XColor(255, 85, 255), XColor(255, 255, 85), XColor(255, 255, 255)};

namespace {

// The first sixteen xterm entries are the ANSI colours in SGR order.
constexpr int kAnsiOfSgr[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // SGR index -> attribute index
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

std::array<XColor, 256> buildXterm() {
    std::array<XColor, 256> table{};
    // The second eight repeat the SGR order with 8 added: i = 9 gives kAnsiOfSgr[1] + 8 = 12,
    // bright red.
    for (int i = 0; i < 16; ++i) table[static_cast<std::size_t>(i)] = kPcColors[static_cast<std::size_t>(kAnsiOfSgr[i % 8] + (i / 8) * 8)];
    for (int i = 0; i < 216; ++i) {
        // i is read in base 6, red the highest digit and blue the lowest: index 208 is i = 192,
        // digits 5, 2, 0, so (255, 135, 0).
        table[static_cast<std::size_t>(16 + i)] = XColor(kCubeLevels[i / 36], kCubeLevels[i / 6 % 6], kCubeLevels[i % 6]);
    }
    for (int i = 0; i < 24; ++i) {
        const int v = 8 + 10 * i;
        table[static_cast<std::size_t>(232 + i)] = XColor(v, v, v);
    }
    return table;
}

// Must stay below kPcColors: globals of one source file are initialised in order of definition,
// and buildXterm() reads that table.
const std::array<XColor, 256> kXterm = buildXterm();

std::uint32_t distance(const XColor& a, const XColor& b) {
    const int dr = a.r - b.r;
    const int dg = a.g - b.g;
    const int db = a.b - b.b;
    return static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
}

int channel(const XColor& c, int which) { return which == 0 ? c.r : which == 1 ? c.g : c.b; }

struct Box {
    std::size_t begin = 0;
    std::size_t end = 0;
    int range = 0;    // the widest channel's spread
    int channel = 0;  // that channel
};

// An empty range or one of equal colours keeps range 0. The strict comparison lets the earlier
// channel win a tie, red before green before blue.
Box measured(const std::vector<ColorCount>& colors, std::size_t begin, std::size_t end) {
    Box box{begin, end, 0, 0};
    for (int ch = 0; ch < 3; ++ch) {
        int lo = 255;
        int hi = 0;
        for (std::size_t i = begin; i < end; ++i) {
            lo = std::min(lo, channel(colors[i].color, ch));
            hi = std::max(hi, channel(colors[i].color, ch));
        }
        if (hi - lo > box.range) {
            box.range = hi - lo;
            box.channel = ch;
        }
    }
    return box;
}

}  // namespace

// The mask wraps any index into the table: 256 gives entry 0, -1 gives entry 255.
XColor xtermColor(int index) { return kXterm[static_cast<std::size_t>(index & 0xFF)]; }

// An empty table also gives 0, so the result is an index only when the table has entries.
int nearestColorIndex(const XColor& color, std::span<const XColor> table) {
    int best = 0;
    std::uint32_t bestDistance = UINT32_MAX;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint32_t d = distance(color, table[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
            if (d == 0) break;
        }
    }
    return best;
}

int nearestXtermIndex(const XColor& color) { return nearestColorIndex(color, kXterm); }

std::vector<ColorCount> countColors(std::span<const XColor> uses) {
    std::vector<ColorCount> colors;
    std::unordered_map<std::uint32_t, std::size_t> at;
    for (const XColor& c : uses) {
        // The map holds positions in `colors`; size() is where a new colour is about to be pushed.
        // Uses A, B, A give A with 2 and B with 1.
        const auto [it, added] = at.try_emplace(c.packed(), colors.size());
        if (added) colors.push_back(ColorCount{c, 0});
        ++colors[it->second].cells;
    }
    return colors;
}

std::vector<XColor> reducedPalette(const std::vector<ColorCount>& counted, std::size_t size) {
    std::vector<XColor> palette;
    if (counted.size() <= size) {
        for (const ColorCount& c : counted) palette.push_back(c.color);
        return palette;
    }
    std::vector<ColorCount> colors = counted;
    std::vector<Box> boxes{measured(colors, 0, colors.size())};
    while (boxes.size() < size) {
        // The widest box that still holds two colours is cut at the weighted median of its widest
        // channel, so much-used colours get entries of their own.
        auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            return a.range < b.range;
        });
        // Range 0 in the widest box means no box has two different colours left to separate. Past
        // this line the box has at least two entries, which the cut relies on.
        if (widest->range == 0) break;
        // A copy, because box.end is still needed after *widest is overwritten with the lower
        // half.
        const Box box = *widest;
        std::sort(colors.begin() + static_cast<std::ptrdiff_t>(box.begin),
                  colors.begin() + static_cast<std::ptrdiff_t>(box.end),
                  [&box](const ColorCount& a, const ColorCount& b) {
                      return channel(a.color, box.channel) < channel(b.color, box.channel);
                  });
        std::uint64_t total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) total += colors[i].cells;
        std::uint64_t seen = 0;
        std::size_t cut = box.begin + 1;
        // Stopping one short of the end keeps both halves filled. Counts 6, 1, 1 cut after the
        // first entry (12 >= 8); counts 1, 1, 6 never reach half, so the cut falls before the
        // last.
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            seen += colors[i].cells;
            cut = i + 1;
            if (2 * seen >= total) break;
        }
        *widest = measured(colors, box.begin, cut);
        boxes.push_back(measured(colors, cut, box.end));
    }
    for (const Box& box : boxes) {
        std::uint64_t sum[3] = {0, 0, 0};
        std::uint64_t weight = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            for (int ch = 0; ch < 3; ++ch) sum[ch] += static_cast<std::uint64_t>(channel(colors[i].color, ch)) * colors[i].cells;
            weight += colors[i].cells;
        }
        if (weight == 0) weight = 1;
        // Adding half the weight rounds to nearest: value 10 in 3 cells and 20 in 1 give (50 + 2)
        // / 4 = 13.
        palette.emplace_back(static_cast<int>((sum[0] + weight / 2) / weight), static_cast<int>((sum[1] + weight / 2) / weight),
                             static_cast<int>((sum[2] + weight / 2) / weight));
    }
    return palette;
}
