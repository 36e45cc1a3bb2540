// Hue, saturation and value shifting of the hovered-cell colour commands.
#include <gtest/gtest.h>

#include "app/ui/ColorShift.h"

namespace {

// Checks how one colour is shifted by an interval in hue (mode 1), saturation (mode 2) or value
// (mode 3), upwards or downwards. Saturation and value stop at their limits even when the interval
// overshoots.
TEST(ColorShift, ValueAndSaturationStopExactlyAtTheirEnds) {
    const ShiftIntervals five;
    EXPECT_EQ(shiftedColor({255, 255, 255}, 3, true, five), (XColor{255, 255, 255}));  // "unchanged"
    EXPECT_EQ(shiftedColor({10, 10, 10}, 3, false, five), (XColor{0, 0, 0}));
    EXPECT_EQ(shiftedColor({255, 0, 0}, 2, true, five), (XColor{255, 0, 0}));
    const XColor desaturated = shiftedColor({255, 250, 250}, 2, false, {5, 50, 5});
    EXPECT_EQ(desaturated, (XColor{255, 255, 255}));
    EXPECT_EQ(shiftedColor({200, 100, 50}, 3, false, {5, 5, 100}), (XColor{0, 0, 0}));
}

TEST(ColorShift, HueWrapsAndModeZeroKeepsTheColour) {
    EXPECT_EQ(shiftedColor({255, 0, 0}, 1, true, {120, 5, 5}), (XColor{0, 255, 0}));
    // Red has hue 0, and 0 - 120 wraps to 240, which is blue.
    EXPECT_EQ(shiftedColor({255, 0, 0}, 1, false, {120, 5, 5}), (XColor{0, 0, 255}));
    EXPECT_EQ(shiftedColor({12, 34, 56}, 0, true, {}), (XColor{12, 34, 56}));
}

}  // namespace
