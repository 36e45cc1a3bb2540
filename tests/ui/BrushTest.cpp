// applyBrush with the apply toggles and channel filters, sameOnAppliedChannels and the channel message.
#include "app/ui/Brush.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/ui/ToolShapes.h"
#include "tests/support/CaseName.h"
#include "tests/ui/PaintTestSupport.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

const ImageCell kTransparentCell{32, kCellBlack, kCellKey};

struct ApplyCase {
    const char* name;
    std::function<void(Brush&)> setup;
    ImageCell before;
    std::optional<std::int32_t> glyph;  // overrides
    std::optional<CellRgb> fore;
    ImageCell after;
};

class ApplyBrushCases : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyBrushCases, WritesTheAppliedChannels) {
    const ApplyCase& tc = GetParam();
    Brush brush;
    brush.glyph = 65;
    brush.fore = {10, 20, 30};
    brush.back = {0, 128, 0};
    tc.setup(brush);
    ImageGrid grid(1, 1, tc.before);
    BrushTarget target{grid};
    applyBrush(brush, target, {0, 0}, tc.glyph, tc.fore);
    EXPECT_EQ(grid.at(0, 0), tc.after);
    EXPECT_EQ(target.recorded, 0);  // no history: a preview
}

INSTANTIATE_TEST_SUITE_P(
    Table, ApplyBrushCases,
    ::testing::Values(
        ApplyCase{"AllToggles", [](Brush&) {}, kTransparentCell, {}, {}, {65, {10, 20, 30}, {0, 128, 0}}},
        ApplyCase{"ForeOnlyOnTransparentTurnsBackBlack", [](Brush& b) { b.setOnly(Brush::Channel::Fore); },
                  kTransparentCell, {}, {}, {32, {10, 20, 30}, kCellBlack}},
        ApplyCase{"GlyphOnlyOnTransparentTurnsBackBlack", [](Brush& b) { b.setOnly(Brush::Channel::Glyph); },
                  kTransparentCell, {}, {}, {65, kCellBlack, kCellBlack}},
        ApplyCase{"BackOnlyKeepsGlyphAndFore", [](Brush& b) { b.setOnly(Brush::Channel::Back); },
                  {7, {1, 2, 3}, kCellKey}, {}, {}, {7, {1, 2, 3}, {0, 128, 0}}},
        ApplyCase{"ForeRedFilter",
                  [](Brush& b) {
                      b.setOnly(Brush::Channel::Fore);
                      b.foreChannels.red = true;
                  },
                  {7, {200, 200, 200}, {9, 9, 9}}, {}, {}, {7, {10, 200, 200}, {9, 9, 9}}},
        ApplyCase{"BackGreenFilterMakesTransparentOpaque",
                  [](Brush& b) {
                      b.setOnly(Brush::Channel::Back);
                      b.backChannels.green = true;
                  },
                  kTransparentCell, {}, {}, {32, kCellBlack, {255, 128, 255}}},
        ApplyCase{"NoToggleWritesNothing",
                  [](Brush& b) { b.applyGlyph = b.applyFore = b.applyBack = false; }, kTransparentCell, {}, {},
                  kTransparentCell},
        ApplyCase{"OverridesReplaceTheBrush", [](Brush&) {}, kTransparentCell, 196, CellRgb{1, 2, 3},
                  {196, {1, 2, 3}, {0, 128, 0}}}),
    caseName<ApplyCase>);

TEST(ApplyBrush, RecordsTheOldCellWithItsLayerAndUndoRestoresIt) {
    DocumentSettings settings;
    settings.defaultImageBackground = kCellBlack;
    auto image = painttest::imageOf(settings, 4, 3, 2);
    image->setActiveLayer(1);
    BrushTarget target{image->layer(1), &image->history(), 1};
    applyBrush(painttest::brushOf('x'), target, {2, 1});
    applyBrush(painttest::brushOf('y'), target, {3, 2});
    applyBrush(painttest::brushOf('z'), target, {4, 2});  // outside: ignored, not recorded
    target.closeAction();
    ASSERT_EQ(image->history().recordCount(), 1);
    const auto& cells = image->history().record(0).cells;
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].layer, 1);
    EXPECT_EQ(cells[0].cell, kTransparentCell);
    EXPECT_EQ(image->layer(1).at(2, 1).glyph, 'x');
    image->history().undo(*image);
    EXPECT_EQ(image->layer(1).at(2, 1), kTransparentCell);
    EXPECT_EQ(image->layer(1).at(3, 2), kTransparentCell);
    target.closeAction();  // nothing open: closing again changes nothing
    EXPECT_EQ(image->history().position(), 0);
}

TEST(ApplyToggles, OnlyForeThenForeOffLeavesNothingAndToolsWriteNothing) {
    Brush brush = painttest::brushOf('#');
    brush.setOnly(Brush::Channel::Fore);
    EXPECT_FALSE(brush.applyGlyph);
    EXPECT_TRUE(brush.applyFore);
    EXPECT_FALSE(brush.applyBack);
    brush.flip(Brush::Channel::Fore);
    EXPECT_FALSE(brush.appliesAnything());
    ImageGrid grid(4, 4, kTransparentCell);
    const ImageGrid before = grid;
    BrushTarget target{grid};
    drawRect(brush, target, {0, 0}, {3, 3}, true);
    drawLine(brush, target, {0, 0}, {3, 2});
    EXPECT_EQ(grid, before);
}

struct SameCase {
    const char* name;
    std::function<void(Brush&)> setup;
    ImageCell a, b;
    bool same;
};

class SameOnApplied : public ::testing::TestWithParam<SameCase> {};

TEST_P(SameOnApplied, ComparesWholeAppliedChannels) {
    Brush brush;
    GetParam().setup(brush);
    EXPECT_EQ(sameOnAppliedChannels(brush, GetParam().a, GetParam().b), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SameOnApplied,
    ::testing::Values(
        SameCase{"AllEqual", [](Brush&) {}, {1, {1, 1, 1}, {2, 2, 2}}, {1, {1, 1, 1}, {2, 2, 2}}, true},
        SameCase{"BackDiffers", [](Brush&) {}, {1, {1, 1, 1}, {2, 2, 2}}, {1, {1, 1, 1}, {2, 2, 3}}, false},
        SameCase{"UnappliedBackIgnored", [](Brush& b) { b.applyBack = false; }, {1, {1, 1, 1}, {2, 2, 2}},
                 {1, {1, 1, 1}, {9, 9, 9}}, true},
        SameCase{"NoneAppliedIsAlwaysSame", [](Brush& b) { b.applyGlyph = b.applyFore = b.applyBack = false; },
                 {1, {1, 1, 1}, {2, 2, 2}}, {5, {5, 5, 5}, {5, 5, 5}}, true},
        SameCase{"FiltersPlayNoPart",
                 [](Brush& b) {
                     b.setOnly(Brush::Channel::Fore);
                     b.foreChannels.red = true;
                 },
                 {1, {1, 1, 1}, {2, 2, 2}}, {1, {1, 9, 1}, {2, 2, 2}}, false}),
    caseName<SameCase>);

TEST(ChannelMessage, NamesTheChosenComponentsInOrder) {
    Brush brush;
    EXPECT_EQ(channelMessage(brush), "Foreground normal // Background normal");
    brush.foreChannels.green = true;
    brush.backChannels.blue = true;
    EXPECT_EQ(channelMessage(brush), "Foreground applies GREEN // Background applies BLUE");
    brush.foreChannels.blue = true;
    brush.foreChannels.red = true;
    brush.backChannels.blue = false;
    EXPECT_EQ(channelMessage(brush), "Foreground applies RED, GREEN, BLUE // Background normal");
}

}  // namespace
