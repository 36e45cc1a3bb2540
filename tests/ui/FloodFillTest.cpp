// Flood fill in 4 and 8 directions, its refusal when the brush already matches, and the stamp grid
// reused across fills of layers of other sizes.
#include <gtest/gtest.h>

#include "app/document/UndoHistory.h"
#include "app/ui/FloodFill.h"
#include "tests/ui/PaintTestSupport.h"

namespace {

using painttest::brushOf;
using painttest::glyphRows;
using painttest::gridOf;
using Rows = std::vector<std::string>;

const Rows kRing{"....#...", "...#.#..", "..#...#.", "...#.#..", "....#..."};

// The ring's walls touch only at their corners. Going from (4,1) to (5,0) means slipping
// diagonally between the walls (4,0) and (5,1), which a four-way fill may not do, so it stops at
// the five inner cells. With eight ways the same step is legal and every cell that is not a wall
// is reached.
TEST(FloodFill, FourDirectionsStayInsideADiagonalRingEightDirectionsLeak) {
    FloodFill fill;
    ImageLayer grid = gridOf(kRing);
    BrushTarget t{grid};
    EXPECT_TRUE(fill.fill(brushOf('o'), t, {4, 2}, false));
    EXPECT_EQ(glyphRows(grid), (Rows{"....#...", "...#o#..", "..#ooo#.", "...#o#..", "....#..."}));
    // Assigning a fresh layer into the same grid object lets the target t be used again, because
    // the next fill through it must show up in grid.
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
    // Only glyphs are compared here, so the recoloured (1,0) still counts as an 'a' and the fill
    // passes through it to (2,0). Four cells change, and the fore of (1,0) stays as it was because
    // that channel is not written either.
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
    // setRows writes white on black and brushOf has the same colours, so the brush equals the cell
    // under the pointer in every channel. That is the refusal case.
    EXPECT_FALSE(fill.fill(brushOf('o'), t, {2, 2}, false));
    Brush none = brushOf('x');
    none.applyGlyph = none.applyFore = none.applyBack = false;
    EXPECT_FALSE(fill.fill(none, t, {2, 2}, true));
    EXPECT_EQ(image->history().recordCount(), 0);
    // A refused fill must not leave an action open either, or later cell writes could end up in
    // it.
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
    // The fill's cells become a countable record once the action is closed, so this comes before
    // the record checks and the undo.
    t.closeAction();
    ASSERT_EQ(image->history().recordCount(), 1);
    // The wall in column 2 leaves two columns of three rows on the left, so six entries mean that
    // no cell was recorded twice.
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
        // Both layers are redrawn each round. Otherwise the second round would fill 'a' over 'a'
        // and be refused as a matching brush, leaving the stamps untested.
        small = gridOf(Rows(2, "..."));
        large = gridOf(Rows(5, "......."));
        fill.fill(brushOf('a'), ts, {1, 1}, false);
        // The start is the last cell of the 7 x 5 layer, far outside the 3 x 2 one filled just
        // before, so a stamp grid still sized for the small layer could not hold it.
        fill.fill(brushOf('b'), tl, {6, 4}, false);
        fill.fill(brushOf('c'), tl, {0, 0}, false);  // same size again: a fresh stamp, not the old marks
        EXPECT_EQ(glyphRows(small), Rows(2, "aaa"));
        EXPECT_EQ(glyphRows(large), Rows(5, "ccccccc"));
    }
}

// Two images of the same height and different widths, filled in turn (as when the user switches
// between them): the grid must follow the width too, or a fill of the wider image runs far past it.
TEST(FloodFill, StampGridFollowsTheWidthAtEqualHeight) {
    FloodFill fill;
    constexpr int kHeight = 1000;
    const Rows narrowRows(kHeight, "."), wideRows(kHeight, std::string(kHeight, '.'));
    for (int round = 0; round < 2; ++round) {
        ImageLayer narrow = gridOf(narrowRows), wide = gridOf(wideRows);
        BrushTarget tn{narrow}, tw{wide};
        ASSERT_TRUE(fill.fill(brushOf('a'), tn, {0, kHeight - 1}, false));
        ASSERT_TRUE(fill.fill(brushOf('b'), tw, {kHeight - 1, kHeight - 1}, false));
        EXPECT_EQ(glyphRows(narrow), Rows(kHeight, "a")) << "round " << round;
        EXPECT_EQ(glyphRows(wide), Rows(kHeight, std::string(kHeight, 'b'))) << "round " << round;
    }
}

// The cell-by-cell fill, one generation of neighbours at a time: what the span fill must reach exactly.
std::vector<bool> reachedCellByCell(const ImageLayer& grid, XPoint f, bool eightWays) {
    const int w = grid.width(), h = grid.height();
    // Both vectors are indexed as x * h + y, column by column; the caller must read the result the
    // same way. A cell is seen once it is queued, but filled only if its glyph also matches the
    // origin.
    std::vector<bool> seen(static_cast<std::size_t>(w * h)), filled(seen.size());
    const XCell origin = grid(f.x, f.y);
    std::vector<XPoint> list{f};
    seen[static_cast<std::size_t>(f.x * h + f.y)] = true;
    // The list grows while it is walked, so its size is read again on each pass, and the current
    // point is copied because push_back may move the storage.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const XPoint c = list[i];
        // A wall is queued like any other neighbour but dropped here before it is marked or
        // expanded, so nothing is reached through it.
        if (grid(c.x, c.y).glyph != origin.glyph) continue;
        filled[static_cast<std::size_t>(c.x * h + c.y)] = true;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                // Skips the cell itself and, for four ways, the steps where both dx and dy are
                // non-zero.
                if ((dx == 0 && dy == 0) || (!eightWays && dx != 0 && dy != 0)) continue;
                const XPoint n{c.x + dx, c.y + dy};
                // The range tests come first so that seen is never indexed with a point outside
                // the layer.
                if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h || seen[static_cast<std::size_t>(n.x * h + n.y)])
                    continue;
                seen[static_cast<std::size_t>(n.x * h + n.y)] = true;
                list.push_back(n);
            }
        }
    }
    return filled;
}

// Random mazes of two glyphs, filled from many places: the span fill writes exactly the cells the
// cell-by-cell fill reaches, each recorded once for undo.
TEST(FloodFill, SpanFillReachesWhatTheCellByCellFillReaches) {
    FloodFill fill;
    // A fixed seed gives the same mazes on each run, so a failing round can be reproduced from the
    // number in its message.
    std::uint32_t h = 7;
    // Only the upper 16 bits are used, because the low bits of such a generator repeat after short
    // periods. The result lies between 0 and 65535.
    auto next = [&] { return (h = h * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 60; ++round) {
        const int w = 1 + static_cast<int>(next() % 30), ht = 1 + static_cast<int>(next() % 30);
        Rows rows(static_cast<std::size_t>(ht), std::string(static_cast<std::size_t>(w), '.'));
        // Between 25 and 64 percent of the cells become walls, which gives open areas as well as
        // tight passages.
        const unsigned density = 25 + next() % 40;
        for (auto& row : rows) {
            for (char& c : row) c = next() % 100 < density ? '#' : '.';
        }
        const bool eight = round % 2 == 1;
        ImageLayer grid = gridOf(rows);
        const XPoint f{static_cast<int>(next() % static_cast<unsigned>(w)),
                       static_cast<int>(next() % static_cast<unsigned>(ht))};
        // Must be computed before the fill, which overwrites the glyphs that the comparison needs.
        const auto want = reachedCellByCell(grid, f, eight);
        UndoHistory history;
        BrushTarget t{grid, &history, 0};
        // The mazes hold only '#' and '.', so an 'o' brush never matches the start cell and the
        // fill has no ground to refuse, even when it starts on a '#'.
        ASSERT_TRUE(fill.fill(brushOf('o'), t, f, eight));
        std::size_t filled = 0;
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < ht; ++y) {
                const bool got = grid(x, y).glyph == 'o';
                ASSERT_EQ(got, want[static_cast<std::size_t>(x * ht + y)]) << "round " << round << " at " << x << "," << y;
                filled += got;
            }
        }
        // The glyph checks cannot show a cell written twice, but this count would then exceed the
        // number of filled cells.
        EXPECT_EQ(t.recorded, static_cast<int>(filled));
    }
}

}  // namespace
