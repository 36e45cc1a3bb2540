// Tool geometry on layers: Line, Rect with line-glyph frames, Oval with both centre rules, the Cell
// tool's auto-walls and drag interpolation, the Text tool's row, and the dimension label placement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/ToolShapes.h"
#include "engine/TextData.h"
#include "tests/support/CaseName.h"
#include "tests/ui/PaintTestSupport.h"

namespace {

using painttest::brushOf;
using painttest::glyphRows;
using painttest::gridOf;
using painttest::recordedCells;
using tabletest::caseName;
using tabletest::PrintTo;
using Rows = std::vector<std::string>;

// Each test calls useImage() first, because image and target() are only usable once a scene
// exists. The scene owns the art and image merely borrows it, so another useImage() replaces both
// and a new target has to be taken.
class ToolShapes : public ::testing::Test {
protected:
    std::unique_ptr<painttest::ArtScene> scene;
    CArt* image = nullptr;

    void useImage(const Rows& rows) {
        // The width comes from the first row, so rows must not be empty, and the strings are
        // expected to have equal length.
        scene = std::make_unique<painttest::ArtScene>(static_cast<int>(rows.front().size()),
                                                      static_cast<int>(rows.size()), 1);
        scene->setRows(0, rows);
        image = scene->art;
    }
    BrushTarget target() { return scene->target(0); }
    Rows rows() const { return scene->rows(0); }
};

// With both corners in column 2 each pair of corner glyphs lands on one cell, and the last one
// written stays. At the top 191 overwrites 218 and shows as 7; at the bottom 192 overwrites 217
// and shows as L. Changing the order of writes would change the picture.
TEST_F(ToolShapes, RectOfOneColumnWithHorizontalLineGlyphKeepsTheLaterWrites) {
    useImage(Rows(7, "....."));
    BrushTarget t = target();
    drawRect(brushOf(196), t, {2, 2}, {2, 5}, false);
    t.closeAction();
    EXPECT_EQ(rows(), (Rows{".....", ".....", "..7..", "..|..", "..|..", "..L..", "....."}));
    // Corners in their order (218, 191 at the top; 217, 192 at the bottom), then both sides per row.
    EXPECT_EQ(recordedCells(image->history()),
              (std::vector<XPoint>{{2, 2}, {2, 2}, {2, 5}, {2, 5}, {2, 3}, {2, 3}, {2, 4}, {2, 4}}));
}

struct RectCase {
    const char* name;
    int glyph;
    bool filled;
    Rows result;
};

// The box always spans columns 1 to 4 and rows 0 to 3 of a 6x4 image, so columns 0 and 5 also show
// that nothing is drawn outside it.
class RectShapes : public ToolShapes, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectShapes, DrawsFromEitherCorner) {
    // Dragging from bottom right to top left must give the same picture as the reverse. The image
    // is rebuilt for each direction, so the second check cannot succeed on cells left by the
    // first.
    for (const auto& [s, e] :
         {std::pair{XPoint{4, 3}, XPoint{1, 0}}, std::pair{XPoint{1, 0}, XPoint{4, 3}}}) {
        useImage(Rows(4, "......"));
        BrushTarget t = target();
        drawRect(brushOf(GetParam().glyph), t, s, e, GetParam().filled);
        EXPECT_EQ(rows(), GetParam().result);
    }
}

// A line glyph such as 179 or 186 is only a request for a frame style: corners and sides get their
// own glyphs. Any other glyph, here 'o', is repeated unchanged around the outline.
INSTANTIATE_TEST_SUITE_P(
    Table, RectShapes,
    ::testing::Values(RectCase{"SingleFrame", 179, false, {".F--7.", ".|..|.", ".|..|.", ".L--J."}},
                      RectCase{"DoubleFrame", 186, false, {".#==#.", ".H..H.", ".H..H.", ".#==#."}},
                      RectCase{"PlainOutline", 'o', false, {".oooo.", ".o..o.", ".o..o.", ".oooo."}},
                      RectCase{"Filled", 'o', true, {".oooo.", ".oooo.", ".oooo.", ".oooo."}}),
    caseName<RectCase>);

// On a box one row high the top and bottom arcs share a cell, so the column pass records each of
// the 5 columns twice. The row pass then writes both sides of row 0 at the centre column, 2, which
// gives 5 * 2 + 2 = 12 records.
TEST_F(ToolShapes, FlatOvalWritesItsRowAndTheCentreTwiceInTheVerticalPass) {
    useImage(Rows(2, "......"));
    BrushTarget t = target();
    drawOval(brushOf('o'), t, {0, 0}, {4, 0}, false);
    EXPECT_EQ(rows(), (Rows{"ooooo.", "......"}));
    EXPECT_EQ(
        recordedCells(image->history()),
        (std::vector<XPoint>{
            {0, 0}, {0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}, {3, 0}, {3, 0}, {4, 0}, {4, 0}, {2, 0}, {2, 0}}));
}

TEST_F(ToolShapes, OvalOutlineAndFilled) {
    useImage(Rows(5, "........"));
    BrushTarget t = target();
    drawOval(brushOf('o'), t, {0, 0}, {6, 4}, false);
    // The column pass sets the top and bottom arcs, the row pass the sides (rounded outwards on rows 1, 3).
    EXPECT_EQ(rows(), (Rows{"..ooo...", "oo...oo.", "o.....o.", "oo...oo.", "..ooo..."}));
    // The filled oval is drawn over the outline of the same box. No 'o' remains, which shows that
    // the filling covers every outline cell.
    drawOval(brushOf('#'), t, {0, 0}, {6, 4}, true);
    EXPECT_EQ(rows(), (Rows{"..###...", "#######.", "#######.", "#######.", "..###..."}));
}

// With centring on, the start is the middle and the far corner is mirrored through it: from {3,2}
// to {6,4} is 3 right and 2 down, so the opposite corner is {0,0}. With centring off the two
// points come back unchanged.
TEST_F(ToolShapes, OvalCentredOnTheDragStartIsClampedToTheImage) {
    useImage(Rows(5, "........"));
    const auto [p, q] = ovalBox({3, 2}, {6, 4}, true);
    EXPECT_EQ(p, (XPoint{0, 0}));
    EXPECT_EQ(q, (XPoint{6, 4}));
    EXPECT_EQ(ovalBox({3, 2}, {6, 4}, false), (std::pair{XPoint{3, 2}, XPoint{6, 4}}));
    // Dragged out past the top-left corner: the oval is fitted into what remains of the box.
    BrushTarget t = target();
    drawOval(brushOf('o'), t, {-6, -4}, {6, 4}, false);
    // Only columns 6 and 7 of row 4 lie inside the 8x5 image, so the oval shrinks to a flat one of
    // two cells, the "oo" checked below.
    drawOval(brushOf('o'), t, {6, 4}, {12, 12}, false);
    EXPECT_EQ(rows()[4].substr(6), "oo");
    EXPECT_EQ(image->getWidth(), 8);
}

// The history must match lineCells() in order as well as in content, both ends included. Five
// columns across and two rows down put two cells on each of the three rows.
TEST_F(ToolShapes, LineWritesEveryCellOfTheStraightLine) {
    useImage(Rows(3, "......"));
    BrushTarget t = target();
    drawLine(brushOf('*'), t, {0, 0}, {5, 2});
    std::vector<XPoint> line;
    lineCells({0, 0}, {5, 2}, line);
    EXPECT_EQ(recordedCells(image->history()), line);
    EXPECT_EQ(rows(), (Rows{"**....", "..**..", "....**"}));
}

// A fast mouse reports only some of the cells it crosses, so the drag has to fill in those between
// the last position and the new one. Without that, only {0,0} and {5,3} would be set here.
TEST_F(ToolShapes, QuickCellDragWritesTheWholeLine) {
    useImage(Rows(4, "......"));
    BrushTarget t = target();
    drawCell(brushOf('*'), t, {0, 0}, false);
    dragCell(brushOf('*'), t, {0, 0}, {5, 3}, false);
    EXPECT_EQ(rows(), (Rows{"*.....", ".**...", "...**.", ".....*"}));
    dragCell(brushOf('+'), t, {5, 3}, {4, 2}, false);  // a neighbour: just that cell
    EXPECT_EQ(rows()[2], "...*+.");
    EXPECT_EQ(recordedCells(image->history()).back(), (XPoint{4, 2}));
}

struct WallCase {
    const char* name;
    Rows before;
    XPoint at;
    int glyph;
    Rows after;
};

// Every case draws one cell with auto-walls on and compares the whole image, so a neighbour that
// is wrongly reshaped fails the test too.
class AutoWalls : public ToolShapes, public ::testing::WithParamInterface<WallCase> {};

TEST_P(AutoWalls, ReshapeTheCellAndItsNeighbours) {
    useImage(GetParam().before);
    BrushTarget t = target();
    drawCell(brushOf(GetParam().glyph), t, GetParam().at, true);
    EXPECT_EQ(rows(), GetParam().after);
}

// The shape follows from which of the four direct neighbours are walls of the same line style, not
// from the glyph drawn. In the tee case the wall at {2,1} has walls above, below and now to the
// right, so it becomes }. In the last case the single line beside the double one does not count,
// and the new cell joins only upwards.
INSTANTIATE_TEST_SUITE_P(
    Table, AutoWalls,
    ::testing::Values(
        WallCase{"LoneVerticalBecomesHorizontal",
                 {".....", "..|..", "....."},
                 {3, 1},
                 196,
                 {".....", "..--.", "....."}},
        WallCase{"VerticalWithWallsAboveAndBelowBecomesTee",
                 {"..|..", "..|..", "..|.."},
                 {3, 1},
                 196,
                 {"..|..", "..}-.", "..|.."}},
        WallCase{"CrossInTheMiddle", {"..|..", ".-.-.", "..|.."}, {2, 1}, 179, {"..|..", ".-+-.", "..|.."}},
        WallCase{
            "LoneWallIsNotReshaped", {".....", ".....", "....."}, {2, 1}, 196, {".....", "..-..", "....."}},
        WallCase{
            "OtherGlyphsAreLeftAlone", {".....", "..|..", "....."}, {3, 1}, 'x', {".....", "..|x.", "....."}},
        WallCase{"DoubleLinesJoinDoubleLinesOnly",
                 {".....", "..H|.", "....."},
                 {2, 2},
                 186,
                 {".....", "..H|.", "..H.."}}),
    caseName<WallCase>);

// With the option off, the new wall is placed but its neighbour keeps its shape. With the option
// on but the glyph channel off, neither the cell nor the neighbour may change, since reshaping is
// itself a glyph write.
TEST_F(ToolShapes, AutoWallsNeedTheOptionAndTheGlyphChannel) {
    useImage({".....", "..|..", "....."});
    BrushTarget t = target();
    drawCell(brushOf(196), t, {3, 1}, false);
    EXPECT_EQ(rows()[1], "..|-.");
    useImage({".....", "..|..", "....."});
    Brush colours = brushOf(196);
    colours.applyGlyph = false;
    BrushTarget t2 = target();
    drawCell(colours, t2, {3, 1}, true);
    EXPECT_EQ(rows()[1], "..|..");
}

// Starting at column 2 of 6 leaves room for four letters, so the rest of "Hello" is dropped
// without wrapping and the call still reports success. The letters replace the brush's own glyph.
// An empty text reports false and writes nothing.
TEST_F(ToolShapes, TextStopsAtTheRightEdge) {
    useImage(Rows(2, "......"));
    BrushTarget t = target();
    EXPECT_TRUE(writeText(brushOf('?'), t, {2, 1}, "Hello"));
    EXPECT_EQ(rows(), (Rows{"......", "..Hell"}));
    EXPECT_FALSE(writeText(brushOf('?'), t, {0, 0}, ""));
    EXPECT_EQ(rows()[0], "......");
}

TEST(TextRowBelow, EndsOnTheLastImageRowAndAtTheCanvasBottom) {
    EXPECT_EQ(textRowBelow({3, 4}, 10, 0, 60), (XPoint{3, 5}));
    EXPECT_EQ(textRowBelow({3, 9}, 10, 0, 60), std::nullopt);   // last row of the image
    EXPECT_EQ(textRowBelow({3, 4}, 10, 55, 60), std::nullopt);  // row 5 shows at canvas row 60
    EXPECT_EQ(textRowBelow({3, 4}, 10, -6, 60), std::nullopt);  // scrolled above the canvas
    // Row 5 shifted by -5 is canvas row 0, the first one still visible.
    EXPECT_EQ(textRowBelow({3, 4}, 10, -5, 60), (XPoint{3, 5}));
}

struct LabelCase {
    const char* name;
    bool copy;
    int loX;
    XPoint mouse;
    int width;
    std::optional<int> x;
};

// The label is 3 columns wide and must lie wholly within the canvas. The side tried first depends
// on whether the drag started left or right of the mouse.
class DimensionLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(DimensionLabel, TakesTheFirstPlacementThatFits) {
    const LabelCase& tc = GetParam();
    EXPECT_EQ(dimensionLabelX(tc.copy, tc.loX, tc.mouse, 3, tc.width), tc.x);
}

// For a rectangle started on the left, the first choice is mouse + 1. With the mouse at 17,
// columns 18 to 20 overrun a width of 20, so the label goes to 17 - 3 = 14. Copy leaves one more
// column free on its first choice (10 + 2 = 12, or 5 - 4 = 1), but not on the fallback: 16 - 3 =
// 13 and 3 + 1 = 4.
INSTANTIATE_TEST_SUITE_P(Table, DimensionLabel,
                         ::testing::Values(LabelCase{"RectRightOfMouse", false, 2, {10, 4}, 20, 11},
                                           LabelCase{"RectAtRightEdgeGoesLeft", false, 2, {17, 4}, 20, 14},
                                           LabelCase{"RectStartRightGoesLeft", false, 10, {5, 4}, 20, 2},
                                           LabelCase{"RectStartRightNearLeftEdge", false, 10, {2, 4}, 20, 3},
                                           LabelCase{"RectNothingFits", false, 1, {2, 4}, 5, std::nullopt},
                                           LabelCase{"CopySkipsTheFrameColumn", true, 2, {10, 4}, 20, 12},
                                           LabelCase{"CopyNearRightEdge", true, 2, {16, 4}, 20, 13},
                                           LabelCase{"CopyStartRight", true, 10, {5, 4}, 20, 1},
                                           LabelCase{"CopyStartRightNearLeftEdge", true, 10, {3, 4}, 20, 4}),
                         caseName<LabelCase>);

// Dimensions count both end cells whatever the drag direction: 5 to 2 is 4 columns, 5 to 7 is 3
// rows. Pixel coordinates name the cell's bottom left pixel, so cell {3,2} of 8x12 gives 3 * 8 =
// 24 and 2 * 12 + 11 = 35.
TEST(ToolTexts, DimensionsAndPixelCoordinates) {
    EXPECT_EQ(dimensionText({5, 5}, {2, 7}), "4x3");
    EXPECT_EQ(dimensionText({5, 5}, {5, 5}), "1x1");
    EXPECT_EQ(pixelCoordText({3, 2}, 8, 12), "24,35");
    EXPECT_EQ(pixelCoordText({0, 0}, 8, 12), "0,11");
}

}  // namespace
