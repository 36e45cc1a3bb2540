// Image offset in the canvas: clamping at both ends, centring with truncation, command movements.
#include <gtest/gtest.h>

#include "app/ui/CanvasView.h"

namespace {

// Checks the offset arithmetic of the canvas without any window. A command identifier becomes a
// step through navigationDelta(), and movedOffset() adds the step and clamps each axis between 1 -
// image size and canvas size - 1. For a 10-cell image on 60 cells that is -9 to 59.
const XPoint kCanvas{60, 60};

TEST(CanvasView, RepeatedMovesStopWithOneColumnAndRowInside) {
    XPoint offset{0, 0};
    const XPoint image{10, 10};
    for (int i = 0; i < 30; ++i)
        offset = movedOffset(offset, *navigationDelta("canvas_e", 10), image, kCanvas);
    EXPECT_EQ(offset.x, -9);  // the last column at canvas column 0
    // Starting at -9, ninety single steps would reach 81, so the upper clamp must act.
    for (int i = 0; i < 90; ++i)
        offset = movedOffset(offset, *navigationDelta("canvas_w", 10), image, kCanvas);
    EXPECT_EQ(offset.x, 59);  // the first column at the last canvas column
    for (int i = 0; i < 20; ++i)
        offset = movedOffset(offset, *navigationDelta("canvas_image+", 10), image, kCanvas);
    EXPECT_EQ(offset.y, -9);
    offset = movedOffset(offset, {0, 1000}, image, kCanvas);
    EXPECT_EQ(offset.y, 59);
    EXPECT_EQ(movedOffset({3, 4}, {-2, 5}, image, kCanvas), (XPoint{1, 9}));  // inside: unchanged step
}

TEST(CanvasView, CentringTruncatesTowardZero) {
    EXPECT_EQ(centredOffset({61, 60}, kCanvas), (XPoint{0, 0}));
    EXPECT_EQ(centredOffset({80, 20}, kCanvas), (XPoint{-10, 20}));
    // (60 - 63) / 2 is -1.5 and becomes -1, where rounding down would give -2.
    EXPECT_EQ(centredOffset({63, 1}, kCanvas), (XPoint{-1, 29}));
}

TEST(CanvasView, EachDirectionMovesTheImageAgainstTheView) {
    EXPECT_EQ(navigationDelta("canvas_n", 10), (XPoint{0, 1}));
    EXPECT_EQ(navigationDelta("canvas_ne", 10), (XPoint{-1, 1}));
    EXPECT_EQ(navigationDelta("canvas_se", 10), (XPoint{-1, -1}));
    EXPECT_EQ(navigationDelta("canvas_s", 10), (XPoint{0, -1}));
    EXPECT_EQ(navigationDelta("canvas_sw", 10), (XPoint{1, -1}));
    EXPECT_EQ(navigationDelta("canvas_nw", 10), (XPoint{1, 1}));
    EXPECT_EQ(navigationDelta("canvas_image-", 7), (XPoint{0, 7}));
    // Identifiers that are not movements give no step, so callers must test the result before
    // dereferencing it.
    EXPECT_EQ(navigationDelta("canvas_resloc", 10), std::nullopt);
}

}  // namespace
