// applyBrush with the apply toggles and channel filters, sameOnAppliedChannels and the channel message.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/ui/Brush.h"
#include "app/ui/ToolShapes.h"
#include "tests/support/CaseName.h"
#include "tests/ui/PaintTestSupport.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

// An untouched cell, which the tables below expect to hold glyph 32, a black foreground and a
// transparent background.
const XCell kTransparentCell = blankImageCell();

XCell C(int glyph, XColor fore, XColor back) { return imageCell(glyph, fore, back); }

// One row: setup adjusts the common brush, which then paints a single cell holding before. An
// empty glyph or fore leaves the brush's own value in use; the background has no override.
struct ApplyCase {
    const char* name;
    std::function<void(Brush&)> setup;
    XCell before;
    std::optional<std::int32_t> glyph;  // overrides
    std::optional<XColor> fore;
    XCell after;
};

class ApplyBrushCases : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyBrushCases, WritesTheAppliedChannels) {
    const ApplyCase& tc = GetParam();
    Brush brush;
    brush.glyph = 65;
    // Three different components, so a result with swapped or wrongly filtered channels can't pass
    // by chance.
    brush.fore = {10, 20, 30};
    brush.back = {0, 128, 0};
    tc.setup(brush);
    ImageLayer grid(1, 1, tc.before);
    BrushTarget target{grid};
    applyBrush(brush, target, {0, 0}, tc.glyph, tc.fore);
    EXPECT_EQ(grid(0, 0), tc.after);
    EXPECT_EQ(target.recorded, 0);  // no history: a preview
}

// The first row leaves the brush alone and expects all three channels, so the toggles start
// switched on. Writing just the glyph or the foreground to a transparent cell also turns its
// background black, while writing just the background keeps the other two channels.
INSTANTIATE_TEST_SUITE_P(
    Table, ApplyBrushCases,
    ::testing::Values(
        ApplyCase{"AllToggles", [](Brush&) {}, kTransparentCell, {}, {}, C(65, {10, 20, 30}, {0, 128, 0})},
        ApplyCase{"ForeOnlyOnTransparentTurnsBackBlack",
                  [](Brush& b) { b.setOnly(Brush::Channel::Fore); },
                  kTransparentCell,
                  {},
                  {},
                  C(32, {10, 20, 30}, colorBlack)},
        ApplyCase{"GlyphOnlyOnTransparentTurnsBackBlack",
                  [](Brush& b) { b.setOnly(Brush::Channel::Glyph); },
                  kTransparentCell,
                  {},
                  {},
                  C(65, colorBlack, colorBlack)},
        ApplyCase{"BackOnlyKeepsGlyphAndFore",
                  [](Brush& b) { b.setOnly(Brush::Channel::Back); },
                  C(7, {1, 2, 3}, colorKey),
                  {},
                  {},
                  C(7, {1, 2, 3}, {0, 128, 0})},
        ApplyCase{"ForeRedFilter",
                  [](Brush& b) {
                      b.setOnly(Brush::Channel::Fore);
                      // The filter takes red alone from the brush: {200, 200, 200} under {10, 20,
                      // 30} becomes {10, 200, 200}.
                      b.foreChannels.red = true;
                  },
                  C(7, {200, 200, 200}, {9, 9, 9}),
                  {},
                  {},
                  C(7, {10, 200, 200}, {9, 9, 9})},
        ApplyCase{"BackGreenFilterMakesTransparentOpaque",
                  [](Brush& b) {
                      b.setOnly(Brush::Channel::Back);
                      // Just green comes from the brush, as 128; the 255 in red and blue is what
                      // the transparent background already held. The filtered write does not first
                      // turn the background black, unlike the foreground and glyph rows above.
                      b.backChannels.green = true;
                  },
                  kTransparentCell,
                  {},
                  {},
                  C(32, colorBlack, {255, 128, 255})},
        ApplyCase{"NoToggleWritesNothing",
                  [](Brush& b) { b.applyGlyph = b.applyFore = b.applyBack = false; },
                  kTransparentCell,
                  {},
                  {},
                  kTransparentCell},
        ApplyCase{"OverridesReplaceTheBrush", [](Brush&) {}, kTransparentCell, 196, XColor{1, 2, 3},
                  C(196, {1, 2, 3}, {0, 128, 0})}),
    caseName<ApplyCase>);

TEST(ApplyBrush, RecordsTheOldCellWithItsLayerAndUndoRestoresIt) {
    painttest::ArtScene scene(4, 3, 2);
    CArt* image = scene.art;
    image->setActiveLayer(1);
    BrushTarget target = scene.target(1);
    applyBrush(painttest::brushOf('x'), target, {2, 1});
    applyBrush(painttest::brushOf('y'), target, {3, 2});
    // The scene is 4 columns wide, so the last valid x is 3.
    applyBrush(painttest::brushOf('z'), target, {4, 2});  // outside: ignored, not recorded
    target.closeAction();
    // Three brush calls before closeAction() make one undo step, and it holds two cells because
    // the third call hit nothing.
    ASSERT_EQ(image->history().recordCount(), 1);
    const auto& cells = image->history().record(0).cells;
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].layer, 1);
    // The record keeps the cell as it was before painting, which is what undo writes back.
    EXPECT_EQ(cells[0].cell, kTransparentCell);
    EXPECT_EQ(scene.cells(1)(2, 1).glyph, 'x');
    // A single undo must clear both painted cells, since they share one record.
    image->history().undo(*image);
    EXPECT_EQ(scene.cells(1)(2, 1), kTransparentCell);
    EXPECT_EQ(scene.cells(1)(3, 2), kTransparentCell);
    target.closeAction();  // nothing open: closing again changes nothing
    // The undo moved the position back to 0; a second close that added an empty step would show
    // here.
    EXPECT_EQ(image->history().position(), 0);
}

// Turning off the one remaining toggle must not bring the others back. With no channel applied,
// the shape tools still run over the grid but leave each cell as it was.
TEST(ApplyToggles, OnlyForeThenForeOffLeavesNothingAndToolsWriteNothing) {
    Brush brush = painttest::brushOf('#');
    brush.setOnly(Brush::Channel::Fore);
    EXPECT_FALSE(brush.applyGlyph);
    EXPECT_TRUE(brush.applyFore);
    EXPECT_FALSE(brush.applyBack);
    brush.flip(Brush::Channel::Fore);
    EXPECT_FALSE(brush.appliesAnything());
    ImageLayer grid(4, 4, kTransparentCell);
    // A separate copy of the untouched grid to compare with, as the tools draw straight into grid.
    const ImageLayer before = grid;
    BrushTarget target{grid};
    drawRect(brush, target, {0, 0}, {3, 3}, true);
    drawLine(brush, target, {0, 0}, {3, 2});
    EXPECT_TRUE(sameCells(grid, before));
}

// One row: setup chooses the applied channels, and same is the expected answer for cells a and b.
struct SameCase {
    const char* name;
    std::function<void(Brush&)> setup;
    XCell a, b;
    bool same;
};

class SameOnApplied : public ::testing::TestWithParam<SameCase> {};

// The toggles decide which channels are compared, so a difference in a channel that is off doesn't
// count. With all of them off nothing is left to differ, and even two wholly different cells are
// the same.
TEST_P(SameOnApplied, ComparesWholeAppliedChannels) {
    Brush brush;
    GetParam().setup(brush);
    EXPECT_EQ(sameOnAppliedChannels(brush, GetParam().a, GetParam().b), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SameOnApplied,
    ::testing::Values(
        SameCase{"AllEqual", [](Brush&) {}, C(1, {1, 1, 1}, {2, 2, 2}), C(1, {1, 1, 1}, {2, 2, 2}), true},
        SameCase{"BackDiffers", [](Brush&) {}, C(1, {1, 1, 1}, {2, 2, 2}), C(1, {1, 1, 1}, {2, 2, 3}), false},
        SameCase{"UnappliedBackIgnored", [](Brush& b) { b.applyBack = false; }, C(1, {1, 1, 1}, {2, 2, 2}),
                 C(1, {1, 1, 1}, {9, 9, 9}), true},
        SameCase{"NoneAppliedIsAlwaysSame",
                 [](Brush& b) { b.applyGlyph = b.applyFore = b.applyBack = false; },
                 C(1, {1, 1, 1}, {2, 2, 2}), C(5, {5, 5, 5}, {5, 5, 5}), true},
        SameCase{"FiltersPlayNoPart",
                 [](Brush& b) {
                     b.setOnly(Brush::Channel::Fore);
                     // Both foregrounds have red 1 and differ in green, 1 against 9. The answer is
                     // still false, because a filter on red doesn't narrow the comparison to red.
                     b.foreChannels.red = true;
                 },
                 C(1, {1, 1, 1}, {2, 2, 2}), C(1, {1, 9, 1}, {2, 2, 2}), false}),
    caseName<SameCase>);

// The brush is changed step by step, so each expected text builds on the filters set before it.
TEST(ChannelMessage, NamesTheChosenComponentsInOrder) {
    Brush brush;
    // With no component chosen the filter is off and the text says normal.
    EXPECT_EQ(channelMessage(brush), "Foreground normal // Background normal");
    brush.foreChannels.green = true;
    brush.backChannels.blue = true;
    EXPECT_EQ(channelMessage(brush), "Foreground applies GREEN // Background applies BLUE");
    // Blue is set before red, and green is still on from above; the text must list them as RED,
    // GREEN, BLUE whatever the order of setting.
    brush.foreChannels.blue = true;
    brush.foreChannels.red = true;
    // Clearing the last chosen component brings the background back to normal.
    brush.backChannels.blue = false;
    EXPECT_EQ(channelMessage(brush), "Foreground applies RED, GREEN, BLUE // Background normal");
}

}  // namespace
