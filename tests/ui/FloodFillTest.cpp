// Flood fill in 4 and 8 directions, its refusal when the brush already matches, and the stamp grid
// reused across fills of different layers.
#include <gtest/gtest.h>

#include "app/ui/FloodFill.h"
#include "tests/ui/PaintTestSupport.h"

namespace {

using painttest::brushOf;
using painttest::glyphRows;
using painttest::gridOf;
using Rows = std::vector<std::string>;

const Rows kRing{"....#...", "...#.#..", "..#...#.", "...#.#..", "....#..."};

TEST(FloodFill, FourDirectionsStayInsideADiagonalRingEightDirectionsLeak) {
    FloodFill fill;
    ImageLayer grid = gridOf(kRing);
    BrushTarget t{grid};
    EXPECT_TRUE(fill.fill(brushOf('o'), t, {4, 2}, false));
    EXPECT_EQ(glyphRows(grid), (Rows{"....#...", "...#o#..", "..#ooo#.", "...#o#..", "....#..."}));
    grid = gridOf(kRing);
    EXPECT_TRUE(fill.fill(brushOf('o'), t, {4, 2}, true));
    EXPECT_EQ(glyphRows(grid), (Rows{"oooo#ooo", "ooo#o#oo", "oo#ooo#o", "ooo#o#oo", "oooo#ooo"}));
}

TEST(FloodFill, ComparesOnlyTheAppliedChannels) {
    FloodFill fill;
    ImageLayer grid = gridOf({"aaab", "abbb"});
    grid(1, 0).fore = {1, 2, 3};  // another colour, same glyph
    Brush glyphOnly = brushOf('z');
    glyphOnly.setOnly(Brush::Channel::Glyph);
    BrushTarget t{grid};
    fill.fill(glyphOnly, t, {0, 0}, false);
    EXPECT_EQ(glyphRows(grid), (Rows{"zzzb", "zbbb"}));
    EXPECT_EQ(grid(1, 0).fore, (XColor{1, 2, 3}));

    grid = gridOf({"aaab", "abbb"});
    grid(1, 0).fore = {1, 2, 3};
    fill.fill(brushOf('z'), t, {0, 0}, false);           // fore compared too: (1,0) is a wall now
    EXPECT_EQ(glyphRows(grid), (Rows{"zaab", "zbbb"}));  // (2,0) lies behind it
}

TEST(FloodFill, MatchingBrushOrNoAppliedChannelRecordsNothing) {
    painttest::ArtScene scene(6, 4, 1);
    CArt* image = scene.art;
    scene.setRows(0, Rows(4, "oooooo"));
    FloodFill fill;
    BrushTarget t = scene.target();
    EXPECT_FALSE(fill.fill(brushOf('o'), t, {2, 2}, false));
    Brush none = brushOf('x');
    none.applyGlyph = none.applyFore = none.applyBack = false;
    EXPECT_FALSE(fill.fill(none, t, {2, 2}, true));
    EXPECT_EQ(image->history().recordCount(), 0);
    EXPECT_FALSE(image->history().isCellActionPending());
    EXPECT_EQ(scene.rows(), Rows(4, "oooooo"));
}

TEST(FloodFill, RecordsEveryFilledCellOnceAndUndoes) {
    painttest::ArtScene scene(5, 3, 1);
    CArt* image = scene.art;
    scene.setRows(0, {"..#..", "..#..", "..#.."});
    FloodFill fill;
    BrushTarget t = scene.target();
    ASSERT_TRUE(fill.fill(brushOf('o'), t, {0, 1}, false));
    t.closeAction();
    ASSERT_EQ(image->history().recordCount(), 1);
    EXPECT_EQ(image->history().record(0).cells.size(), 6u);
    EXPECT_EQ(scene.rows(), (Rows{"oo#..", "oo#..", "oo#.."}));
    image->history().undo(*image);
    EXPECT_EQ(scene.rows(), (Rows{"..#..", "..#..", "..#.."}));
}

TEST(FloodFill, StampGridFollowsTheLayerSize) {
    FloodFill fill;
    ImageLayer small = gridOf(Rows(2, "...")), large = gridOf(Rows(5, "......."));
    BrushTarget ts{small}, tl{large};
    for (int round = 0; round < 3; ++round) {
        small = gridOf(Rows(2, "..."));
        large = gridOf(Rows(5, "......."));
        fill.fill(brushOf('a'), ts, {1, 1}, false);
        fill.fill(brushOf('b'), tl, {6, 4}, false);
        fill.fill(brushOf('c'), tl, {0, 0}, false);  // same size again: a fresh stamp, not the old marks
        EXPECT_EQ(glyphRows(small), Rows(2, "aaa"));
        EXPECT_EQ(glyphRows(large), Rows(5, "ccccccc"));
    }
}

}  // namespace
