// Whole-image operations: shifting, resizing, glyph and colour replacement, fore/back exchange and
// remapping onto a palette, each with its undo.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/document/ImageOps.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/CaseName.h"

using namespace doctest;
using tabletest::caseName;
using tabletest::PrintTo;

namespace {

// Fixture for operations on a whole image. The tests set cells directly, run one operation,
// compare the layers and then undo. Direct writes leave no undo record, so whatever the history
// holds comes from the operation under test.
class ImageOpsTest : public ::testing::Test {
protected:
    CapturedLog log;
    DocumentSettings settings;
    std::unique_ptr<Console> canvas;
    CArt* art = nullptr;

    // The size goes in through the settings, because the constructor takes none. A background
    // other than the default must be set before this. A second call replaces the canvas and the
    // image, so references obtained from cells earlier must not be used again.
    void makeArt(int width, int height, int layers = 1) {
        canvas = std::make_unique<Console>(nullptr, 40, 20, 0, 0);
        settings.defaultImageWidth = width;
        settings.defaultImageHeight = height;
        art = new CArt(canvas.get(), settings, 0);
        for (int i = 1; i < layers; ++i) art->insertLayer(i);
    }
    // Gives a reference to the live cells, so assigning through it changes the image at once and
    // without a history record.
    ImageLayer& cells(int layer) { return art->layer(layer)->cells; }
    // Glyphs of one row of a layer as letters.
    std::string row(int layer, int y) {
        std::string out;
        for (int x = 0; x < art->getWidth(); ++x) out += static_cast<char>(cells(layer)(x, y).glyph);
        return out;
    }
    // Writes as many cells as the string has letters; the string must not be longer than the image
    // is wide.
    void writeRow(int layer, int y, const std::string& glyphs) {
        for (int x = 0; x < static_cast<int>(glyphs.size()); ++x) {
            cells(layer)(x, y) = cellOf(glyphs[static_cast<std::size_t>(x)], {1, 2, 3}, {4, 5, 6});
        }
    }
    std::vector<ImageLayer> layersOf() {
        std::vector<ImageLayer> out;
        for (int i = 0; i < art->layerCount(); ++i) out.push_back(cells(i));
        return out;
    }
    bool same(const std::vector<ImageLayer>& a) {
        const auto b = layersOf();
        // The counts are compared first, so the loop cannot index past the end of the shorter
        // list.
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!sameCells(a[i], b[i])) return false;
        }
        return true;
    }
};

struct ShiftCase {
    const char* name;
    const char* command;
    std::vector<std::string> rows;  // layer 0 after the shift of "ABC"/"DEF"/"GHI"
};

// Adds the parameter to the existing fixture through WithParamInterface, since ImageOpsTest
// already derives from the test base class.
class ImageOpsShift : public ImageOpsTest, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(ImageOpsShift, RotatesAndUndoesInOneStep) {
    makeArt(3, 3, 2);
    const std::vector<std::string> start{"ABC", "DEF", "GHI"};
    // Both layers get the same content, so the rows of layer 1 show directly whether it moved
    // along.
    for (int layer = 0; layer < 2; ++layer) {
        for (int y = 0; y < 3; ++y) writeRow(layer, y, start[static_cast<std::size_t>(y)]);
    }
    art->setLayerHidden(0, true);
    art->setLayerLocked(1, true);
    const auto before = layersOf();
    const ImageOps::ShiftCommand* c = ImageOps::findShiftCommand(GetParam().command);
    // Stops the test for an unknown command name, before the pointer is used.
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(ImageOps::shiftCells(*art, c->dx, c->dy, c->activeOnly));
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(row(0, y), GetParam().rows[static_cast<std::size_t>(y)]) << "row " << y;
        // Hidden and locked layers move too; with activeOnly only the active layer 0 does.
        EXPECT_EQ(row(1, y), c->activeOnly ? start[static_cast<std::size_t>(y)]
                                           : GetParam().rows[static_cast<std::size_t>(y)]);
    }
    art->history().undo(*art);
    EXPECT_TRUE(same(before));
    // Nothing is left after one undo, so both axes and all layers of a diagonal shift went into a
    // single step.
    EXPECT_FALSE(art->history().canUndo());
}

// Cells pushed out on one side come in on the other. For south-east, row "GHI" moves from the
// bottom to the top and its letters move right by one, which gives "IGH".
INSTANTIATE_TEST_SUITE_P(Table, ImageOpsShift,
                         ::testing::Values(ShiftCase{"East", "canvas_cel1_e", {"CAB", "FDE", "IGH"}},
                                           ShiftCase{"West", "canvas_cel1_w", {"BCA", "EFD", "HIG"}},
                                           ShiftCase{"North", "canvas_cel1_n", {"DEF", "GHI", "ABC"}},
                                           ShiftCase{"South", "canvas_cel1_s", {"GHI", "ABC", "DEF"}},
                                           ShiftCase{"SouthEast", "canvas_cel1se", {"IGH", "CAB", "FDE"}},
                                           ShiftCase{"NorthWest", "canvas_cel1nw", {"EFD", "HIG", "BCA"}},
                                           ShiftCase{"ActiveEast", "canvas_cel2_e", {"CAB", "FDE", "IGH"}},
                                           ShiftCase{
                                               "ActiveSouthWest", "canvas_cel2sw", {"HIG", "BCA", "EFD"}}),
                         caseName<ShiftCase>);

TEST_F(ImageOpsTest, ShiftOfAOneColumnImage) {
    makeArt(1, 3);
    writeRow(0, 0, "A");
    const auto before = layersOf();
    // A step of 1 equals the width of 1, so there is no other column to move to.
    EXPECT_FALSE(ImageOps::shiftCells(*art, 1, 0, false));
    EXPECT_EQ(log.lastAt(JLog::ERROR), "Delta matches or exceeds art dimension | CArt::shiftCells()");
    EXPECT_EQ(log.countAt(JLog::ERROR), 1);
    EXPECT_FALSE(ImageOps::shiftCells(*art, -1, 0, false));  // west: unchanged, no error
    EXPECT_EQ(log.countAt(JLog::ERROR), 1);
    // A diagonal shift whose horizontal part is refused leaves the rows alone as well.
    EXPECT_FALSE(ImageOps::shiftCells(*art, 1, 1, false));
    EXPECT_TRUE(same(before));
    EXPECT_EQ(art->history().recordCount(), 0);
}

TEST_F(ImageOpsTest, ResizeKeepsTheLeftPartAndOneUndoRestoresTheCutColumns) {
    settings.defaultImageBackground = XColor(9, 9, 9);
    makeArt(10, 10, 2);
    for (int y = 0; y < 10; ++y) {
        writeRow(0, y, "ABCDEFGHIJ");
        writeRow(1, y, "abcdefghij");
    }
    const auto before = layersOf();
    // Cuts columns F to J and adds rows 10 and 11 in one call.
    ImageOps::resize(*art, 5, 12, true);
    ASSERT_EQ(art->getWidth(), 5);
    ASSERT_EQ(art->getHeight(), 12);
    EXPECT_EQ(row(0, 9), "ABCDE");
    EXPECT_EQ(row(1, 0), "abcde");
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(cells(0)(x, 11).back, XColor(9, 9, 9));  // layer 1 takes the image background
        EXPECT_TRUE(isTransparent(cells(1)(x, 10)));       // the others are transparent
    }
    art->history().undo(*art);
    EXPECT_EQ(art->getWidth(), 10);
    EXPECT_EQ(art->getHeight(), 10);
    // The size alone could come back with blank columns. Comparing all cells shows that the cut
    // ones were stored in the record too.
    EXPECT_TRUE(same(before));
    EXPECT_FALSE(art->history().canUndo());
    // Redo resizes again from the record and must not add a new action, which the check on canRedo
    // and the width would not survive if it recorded itself halfway.
    art->history().redo(*art);
    EXPECT_EQ(art->getWidth(), 5);
    EXPECT_EQ(row(0, 3), "ABCDE");
    EXPECT_FALSE(art->history().canRedo());
}

TEST_F(ImageOpsTest, GrowingResizeIsAnActionOfItsOwn) {
    makeArt(3, 2);
    writeRow(0, 0, "XYZ");
    // Records the cell before the change, as a tool would, so the history holds one finished
    // drawing step before the resize.
    art->history().actionChangedCell({XPoint(0, 1), cells(0)(0, 1), 0});
    cells(0)(0, 1) = cellOf('Q', {1, 1, 1}, {2, 2, 2});
    art->history().actionComplete();
    ImageOps::resize(*art, 6, 4, true);
    art->history().undo(*art);
    EXPECT_EQ(art->getWidth(), 3);
    EXPECT_EQ(cells(0)(0, 1).glyph, 'Q');  // the earlier drawing is a separate step
    art->history().undo(*art);
    // The second undo reaches the drawing and brings back the space that was there.
    EXPECT_EQ(cells(0)(0, 1).glyph, 32);
}

TEST_F(ImageOpsTest, ResizeToTheSameSizeOrZeroDoesNothing) {
    makeArt(4, 4);
    ImageOps::resize(*art, 4, 4, true);
    // A width of 0 refuses the whole resize, even though the height of 7 would be valid by itself.
    ImageOps::resize(*art, 0, 7, true);
    EXPECT_EQ(art->getWidth(), 4);
    EXPECT_EQ(art->history().recordCount(), 0);
    ImageOps::resize(*art, 2, 2, false);  // the replay form records nothing
    EXPECT_EQ(art->getWidth(), 2);
    EXPECT_EQ(art->history().recordCount(), 0);
}

TEST_F(ImageOpsTest, ReplaceGlyphSkipsHiddenAndLockedLayers) {
    makeArt(3, 1, 3);
    writeRow(0, 0, "AAB");
    writeRow(1, 0, "AAA");
    writeRow(2, 0, "BAB");
    art->setLayerHidden(1, true);
    art->setLayerLocked(2, true);
    // The two matches of layer 0 count. The three in the hidden layer and the one in the locked
    // layer are neither changed nor counted.
    EXPECT_EQ(ImageOps::replaceGlyph(*art, true, 'A', 'B'), 2);
    EXPECT_EQ(row(0, 0), "BBB");
    EXPECT_EQ(row(1, 0), "AAA");
    EXPECT_EQ(row(2, 0), "BAB");
    EXPECT_EQ(cells(0)(0, 0).fore, XColor(1, 2, 3));  // colours untouched
    EXPECT_EQ(ImageOps::swappedMessage(2), "Swapped 2 occurences");
    EXPECT_EQ(ImageOps::swappedMessage(1), "Swapped 1 occurence");
    art->history().undo(*art);
    EXPECT_EQ(row(0, 0), "AAB");
    // No match records nothing, so the undone step can still be redone.
    EXPECT_EQ(ImageOps::replaceGlyph(*art, true, 'Z', 'B'), 0);
    // Recording even an empty action would drop the steps waiting for redo.
    EXPECT_TRUE(art->history().canRedo());
}

TEST_F(ImageOpsTest, ReplaceColorCountsCellsOnceAndJoinsActions) {
    makeArt(3, 1, 2);
    const XColor red(200, 0, 0), green(0, 200, 0), blue(0, 0, 200);
    cells(0)(0, 0) = cellOf('a', red, red);  // both channels: one cell
    cells(0)(1, 0) = cellOf('b', red, green);
    cells(0)(2, 0) = cellOf('c', green, green);
    cells(1)(0, 0) = cellOf('d', red, blue);
    art->setLayerLocked(1, true);
    const auto before = layersOf();
    // The first cell has red in both channels and counts once, and the second has it in front,
    // which makes 2. The red in the locked layer is left out.
    EXPECT_EQ(ImageOps::replaceColor(*art, true, false, true, true, red, green), 2);
    // The operation leaves its action open, so the next replacement joins it. The caller has to
    // end the series with completeAction.
    EXPECT_TRUE(art->history().isCellActionPending());
    // After the first replacement all three cells of layer 0 are green in both channels, so 3
    // cells change.
    EXPECT_EQ(ImageOps::replaceColor(*art, true, false, true, true, green, blue), 3);
    ImageOps::completeAction(*art);
    EXPECT_EQ(cells(0)(0, 0).back, blue);
    EXPECT_EQ(cells(1)(0, 0).fore, red);  // locked
    art->history().undo(*art);
    EXPECT_TRUE(same(before));  // both replacements were one step
    // Undo has brought red back. The first cell is the one with a red background, and its red
    // foreground must stay.
    EXPECT_EQ(ImageOps::replaceColor(*art, true, true, false, true, red, blue), 1);  // back only
    EXPECT_EQ(cells(0)(0, 0).fore, red);
}

TEST_F(ImageOpsTest, ColorUseCountsHiddenAndLockedLayers) {
    makeArt(2, 1, 2);
    // These colours occur in one cell of a layer that is both hidden and locked, one in each
    // channel, so no other layer can supply the answer.
    cells(1)(1, 0) = cellOf('x', {7, 7, 7}, {8, 8, 8});
    art->setLayerHidden(1, true);
    art->setLayerLocked(1, true);
    EXPECT_TRUE(ImageOps::isColorUsed(*art, {7, 7, 7}));
    EXPECT_TRUE(ImageOps::isColorUsed(*art, {8, 8, 8}));
    EXPECT_FALSE(ImageOps::isColorUsed(*art, {9, 9, 9}));
}

TEST_F(ImageOpsTest, SwapForeBackLeavesTransparentCells) {
    makeArt(2, 1, 2);
    cells(0)(0, 0) = cellOf('a', {1, 1, 1}, {2, 2, 2});
    cells(1)(1, 0) = cellOf('b', {3, 3, 3}, {4, 4, 4});
    // Keeps a copy of an untouched cell. Exchanging its colours would move the key colour to the
    // front and make the cell opaque.
    const XCell transparent = cells(0)(1, 0);
    EXPECT_TRUE(ImageOps::swapForeBack(*art, true));
    EXPECT_EQ(cells(0)(0, 0).fore, XColor(2, 2, 2));
    EXPECT_EQ(cells(0)(0, 0).back, XColor(1, 1, 1));
    EXPECT_EQ(cells(0)(1, 0), transparent);
    EXPECT_EQ(cells(1)(1, 0).fore, XColor(3, 3, 3));  // another layer
    // Now all layers take part: the cell in layer 0 is exchanged back and the one in layer 1 for
    // the first time.
    EXPECT_TRUE(ImageOps::swapForeBack(*art, false));
    EXPECT_EQ(cells(1)(1, 0).fore, XColor(4, 4, 4));
    art->history().undo(*art);
    art->history().undo(*art);
    EXPECT_EQ(cells(0)(0, 0).fore, XColor(1, 1, 1));
    // Nothing to swap records nothing.
    makeArt(2, 1);
    // The new image has nothing but transparent cells, so the result is false and no record is
    // made.
    EXPECT_FALSE(ImageOps::swapForeBack(*art, false));
    EXPECT_EQ(art->history().recordCount(), 0);
}

// The nearest of a fixed list; true for a member.
ImageOps::ClosestColor closestOf(std::vector<XColor> palette) {
    // The palette is captured by value, because the returned function outlives the parameter.
    return [palette](const XColor& c, XColor& out) {
        // A negative value means that no colour has been looked at yet. With an empty palette it
        // stays so: out is not set and the result is false.
        int best = -1;
        for (const XColor& p : palette) {
            const int d =
                3 * (c.r - p.r) * (c.r - p.r) + 4 * (c.g - p.g) * (c.g - p.g) + (c.b - p.b) * (c.b - p.b);
            // The strict comparison keeps the earlier palette colour when two are equally near.
            if (best < 0 || d < best) {
                best = d;
                out = p;
            }
        }
        // The weighted distance is 0 just for an exact match, so this tells members from replaced
        // colours.
        return best == 0;
    };
}

TEST_F(ImageOpsTest, RemapReportsUniqueAndPaletteColours) {
    makeArt(3, 1);
    const XColor back(0, 0, 0);
    cells(0)(0, 0) = cellOf('a', {1, 1, 1}, back);
    cells(0)(1, 0) = cellOf('b', {1, 1, 1}, back);
    cells(0)(2, 0) = cellOf('c', {200, 0, 0}, back);
    // The foregrounds hold two different colours, (1, 1, 1) twice and (200, 0, 0). The second is
    // at distance 3 * 55 * 55 = 9075 from (255, 0, 0) and 120000 from black, so it becomes red.
    const auto result =
        ImageOps::remapToPalette(*art, false, true, false, closestOf({{0, 0, 0}, {255, 0, 0}}));
    EXPECT_EQ(ImageOps::remapMessage(result), "Remapped 2 unique colors to 2 palette colors");
    EXPECT_EQ(cells(0)(0, 0).fore, XColor(0, 0, 0));
    EXPECT_EQ(cells(0)(1, 0).fore, XColor(0, 0, 0));
    EXPECT_EQ(cells(0)(2, 0).fore, XColor(255, 0, 0));
    art->history().undo(*art);
    EXPECT_EQ(cells(0)(2, 0).fore, XColor(200, 0, 0));
    EXPECT_EQ(ImageOps::remapMessage({1, 1}), "Remapped 1 unique color to 1 palette color");
}

TEST_F(ImageOpsTest, RemapSkipsLockedLayersAndTransparentCellsButTakesALockedActiveLayer) {
    makeArt(2, 1, 2);
    const auto closest = closestOf({{0, 0, 0}, {250, 250, 250}});
    cells(0)(0, 0) = cellOf('a', {10, 10, 10}, {240, 240, 240});
    cells(0)(1, 0) = cellOf('b', {10, 10, 10}, colorKey);  // transparent
    cells(1)(0, 0) = cellOf('c', {20, 20, 20}, {230, 230, 230});
    art->setLayerLocked(1, true);
    // Cell (0, 0) of layer 0 supplies both source colours, 10 and 240 in each channel. The
    // transparent cell beside it keeps its foreground, and the locked layer is passed over.
    auto result = ImageOps::remapToPalette(*art, false, true, true, closest);
    EXPECT_EQ(result.sourceColors, 2);
    EXPECT_EQ(result.replacementColors, 2);
    EXPECT_EQ(cells(0)(0, 0).back, XColor(250, 250, 250));
    EXPECT_EQ(cells(0)(1, 0).fore, XColor(10, 10, 10));
    EXPECT_EQ(cells(1)(0, 0).fore, XColor(20, 20, 20));
    art->setActiveLayer(1);
    // Limited to the active layer, the operation works on it although it is locked.
    result = ImageOps::remapToPalette(*art, true, true, true, closest);
    EXPECT_EQ(cells(1)(0, 0).fore, XColor(0, 0, 0));
    // Palette colours only: nothing recorded.
    const int records = art->history().recordCount();
    // The remaining cells that qualify already have palette colours. They count as no source
    // colour, so no action is opened.
    result = ImageOps::remapToPalette(*art, false, true, true, closest);
    EXPECT_EQ(result.sourceColors, 0);
    EXPECT_EQ(art->history().recordCount(), records);
    // With both channels switched off there is nothing to remap, whatever the cells hold.
    EXPECT_EQ(ImageOps::remapToPalette(*art, false, false, false, closest).sourceColors, 0);
}

}  // namespace
