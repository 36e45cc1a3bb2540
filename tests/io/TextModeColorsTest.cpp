/*
 * Checks the colour helpers of the text-mode formats: the 256-colour xterm table and its
 * nearest-index search, the scaling between 6-bit and 8-bit channels, and the reduction of many
 * colours to a small palette. The reduction runs in steps: countColors merges equal colours,
 * reducedPalette picks entries from those counts, and nearestColorIndex maps a colour back to an
 * entry.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/io/TextModeColors.h"

namespace {

TEST(TextModeColors, XtermTableHasAnsiColoursCubeAndGrays) {
    EXPECT_EQ(xtermColor(1), XColor(170, 0, 0));
    EXPECT_EQ(xtermColor(4), XColor(0, 0, 170));
    EXPECT_EQ(xtermColor(9), XColor(255, 85, 85));
    EXPECT_EQ(xtermColor(15), XColor(255, 255, 255));
    EXPECT_EQ(xtermColor(16), XColor(0, 0, 0));
    EXPECT_EQ(xtermColor(196), XColor(255, 0, 0));
    EXPECT_EQ(xtermColor(16 + 36 * 1 + 6 * 2 + 3), XColor(95, 135, 175));
    EXPECT_EQ(xtermColor(231), XColor(255, 255, 255));
    EXPECT_EQ(xtermColor(232), XColor(8, 8, 8));
    EXPECT_EQ(xtermColor(255), XColor(238, 238, 238));
    // Colours are compared, not indices, because the table repeats some: 15 and 231 are both
    // white, so the search may return either.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(xtermColor(nearestXtermIndex(xtermColor(i))), xtermColor(i)) << i;
    EXPECT_EQ(nearestXtermIndex(XColor(250, 2, 3)), 196);
}

TEST(TextModeColors, SixBitChannelsRoundTrip) {
    for (int v = 0; v < 64; ++v) EXPECT_EQ(eightBitTo6(sixBitTo8(v)), v) << v;
    EXPECT_EQ(sixBitTo8(42), 170);
    EXPECT_EQ(sixBitTo8(21), 85);
    EXPECT_EQ(eightBitTo6(255), 63);
}

TEST(TextModeColors, ReducedPaletteKeepsFewColoursAndSplitsMany) {
    const std::vector<XColor> few{XColor(1, 2, 3), XColor(9, 9, 9), XColor(1, 2, 3)};
    const auto counted = countColors(few);
    ASSERT_EQ(counted.size(), 2u);
    EXPECT_EQ(counted[0].cells, 2u);
    EXPECT_EQ(reducedPalette(counted, 16), (std::vector<XColor>{XColor(1, 2, 3), XColor(9, 9, 9)}));
    // Two clusters far apart, one used much more: each gets entries near its own colours.
    std::vector<XColor> many;
    for (int i = 0; i < 30; ++i) many.emplace_back(200 + i, 0, 0);
    for (int i = 0; i < 30; ++i) many.emplace_back(0, 0, 10 + i);
    const auto palette = reducedPalette(countColors(many), 4);
    ASSERT_EQ(palette.size(), 4u);
    int reds = 0;
    for (const XColor& c : palette) reds += c.r >= 200 ? 1 : 0;
    EXPECT_EQ(reds, 2);
    for (const XColor& c : many) {
        const XColor& near = palette[static_cast<std::size_t>(nearestColorIndex(c, palette))];
        // Two entries for the 30 shades of a cluster leave about 15 to each, so a shade lies well
        // within 10 of its entry.
        EXPECT_LE(std::abs(near.r - c.r) + std::abs(near.b - c.b), 10);
    }
}

}  // namespace
