// Copy, cut and paste across layers: layer depth, locked and hidden layers, clipping at the edges,
// the four flip states and glyph mirroring through the font set's mirror pairs.
#include <gtest/gtest.h>

#include "app/ui/CopyBuffer.h"
#include "engine/XFontSet.h"
#include "engine/XFonts.h"
#include "tests/ui/PaintTestSupport.h"

namespace {

using painttest::brushOf;
using painttest::glyphRows;
using painttest::gridOf;
using Rows = std::vector<std::string>;

// Copies rectangles out of a small three-layer image and pastes them back, comparing the layers as
// rows of letters. Entry 0 of the buffer comes from the active layer and later entries from the
// layers below it, and pasting maps them downwards from the layer active at that time. Cuts and
// pastes that change cells leave one undo record, while plain copies leave none. Flips act on the
// buffer, moving the cells and, on request, swapping glyphs for their mirror images.
const XCell kTransparentCell = blankImageCell();
const XColor kLayerOneBack{0, 0, 90};

// Three layers of 6 x 4, each with its own letters; layer 1 opaque, the upper ones with transparent
// cells where the rows hold ' '.
class CopyPaste : public ::testing::Test {
protected:
    painttest::ArtScene scene{6, 4, 3, kLayerOneBack};
    CArt* image = scene.art;
    // No font set and no glyph mirroring, for the tests that never flip.
    CopyBuffer::Mirrors noMirrors{nullptr, false};

    void SetUp() override {
        scene.setRows(0, {"aaaaaa", "aaaaaa", "aaaaaa", "aaaaaa"});
        setLayer(1, {"b b b ", " b b b", "b b b ", " b b b"});
        setLayer(2, {"cc    ", "cc    ", "      ", "      "});
    }
    void setDepth(int depth) { image->copyLayerDepth = depth; }
    void setLayer(int i, const Rows& rows) {
        ImageLayer g = gridOf(rows);
        for (std::size_t n = 0; n < g.size(); ++n) {
            // Replaces the whole cell, not just the glyph, because transparency is judged on the
            // cell.
            if (g.at(n).glyph == ' ') g.at(n) = kTransparentCell;
        }
        scene.cells(i) = g;
    }
    Rows rowsOf(int layer) const { return scene.rows(layer); }
    // A buffer entry as text; transparent cells show as ' '.
    static Rows rowsOfEntry(const CArt& art, std::size_t i) {
        // Takes the document as a parameter because the cycling test also reads the buffer of a
        // second image.
        const ImageLayer& cells = art.copyBuffer[i]->cells;
        Rows rows = glyphRows(cells);
        for (int x = 0; x < cells.width(); ++x) {
            for (int y = 0; y < cells.height(); ++y) {
                if (isTransparent(cells(x, y))) rows[y][x] = ' ';
            }
        }
        return rows;
    }
    Rows entryRows(std::size_t i) const { return rowsOfEntry(*image, i); }
};

// A depth of 3 from layer index 1 finds only two layers, so there are two entries. The corners are
// passed in reverse order and still select columns and rows 0 to 2. Messages number the layers
// from 1, so indices 0 and 1 read as "1-2".
TEST_F(CopyPaste, DepthTakesTheActiveLayerAndTheOnesBelowAsFarAsTheyGo) {
    setDepth(3);
    image->setActiveLayer(1);
    CopyBuffer::copy(*image, {2, 2}, {0, 0}, false, CopyBuffer::FLIP_NONE, noMirrors, kLayerOneBack);
    ASSERT_EQ(image->copyBuffer.size(), 2u);
    EXPECT_EQ(entryRows(0), (Rows{"b b", " b ", "b b"}));
    EXPECT_EQ(entryRows(1), (Rows{"aaa", "aaa", "aaa"}));
    EXPECT_EQ(CopyBuffer::copyLayers(*image), "Layers 1-2 copied");
    EXPECT_EQ(image->copyBuffer[0]->getWidth(), 6);
    setDepth(1);
    image->setActiveLayer(2);
    EXPECT_EQ(CopyBuffer::copyLayers(*image), "Layer 3 copied");
    EXPECT_EQ(image->copyBuffer.size(), 1u);
    EXPECT_EQ(image->history().recordCount(), 0);  // copying never records
}

TEST_F(CopyPaste, HiddenLayersLeaveTheirEntryTransparent) {
    setDepth(2);
    image->setActiveLayer(2);
    image->setLayerHidden(1, true);
    CopyBuffer::copy(*image, {0, 0}, {1, 1}, false, CopyBuffer::FLIP_NONE, noMirrors, kLayerOneBack);
    EXPECT_EQ(entryRows(0), (Rows{"cc", "cc"}));
    // The hidden layer keeps its place in the buffer, so entries below it would still line up with
    // their layers.
    EXPECT_EQ(entryRows(1), (Rows{"  ", "  "}));
}

TEST_F(CopyPaste, CutClearsLayerOneToTheDefaultBackgroundAndOthersToTransparentInOneUndoStep) {
    setDepth(2);
    image->setActiveLayer(1);
    // Snapshots of both layers, since the single undo at the end has to restore them together.
    const ImageLayer layer0 = scene.cells(0), layer1 = scene.cells(1);
    CopyBuffer::copy(*image, {1, 1}, {2, 2}, true, CopyBuffer::FLIP_NONE, noMirrors, kLayerOneBack);
    EXPECT_EQ(scene.cells(0)(1, 1), blankImageCell(kLayerOneBack));
    EXPECT_EQ(scene.cells(1)(2, 2), kTransparentCell);
    // Cell (0, 0) lies outside the cut rectangle and must stay.
    EXPECT_EQ(scene.cells(0)(0, 0), layer0(0, 0));
    EXPECT_EQ(entryRows(1), (Rows{"aa", "aa"}));
    ASSERT_EQ(image->history().recordCount(), 1);
    // The cut has to close its undo action, or later edits could join it.
    EXPECT_FALSE(image->history().isCellActionPending());
    image->history().undo(*image);
    EXPECT_TRUE(sameCells(scene.cells(0), layer0));
    EXPECT_TRUE(sameCells(scene.cells(1), layer1));
}

TEST_F(CopyPaste, CutOnALockedLayerOnlyCopies) {
    image->setActiveLayer(2);
    image->setLayerLocked(2, true);
    const ImageLayer before = scene.cells(2);
    CopyBuffer::copy(*image, {0, 0}, {1, 1}, true, CopyBuffer::FLIP_NONE, noMirrors, kLayerOneBack);
    EXPECT_EQ(entryRows(0), (Rows{"cc", "cc"}));
    EXPECT_TRUE(sameCells(scene.cells(2), before));
    // With nothing cleared, there must be neither an empty record nor an action left open.
    EXPECT_EQ(image->history().recordCount(), 0);
    EXPECT_FALSE(image->history().isCellActionPending());
}

TEST_F(CopyPaste, PasteSkipsALockedLayerWithoutShiftingTheEntries) {
    setDepth(3);
    image->setActiveLayer(2);
    CopyBuffer::copy(*image, {0, 0}, {1, 1}, false, CopyBuffer::FLIP_NONE, noMirrors, kLayerOneBack);
    ASSERT_EQ(image->copyBuffer.size(), 3u);
    // The buffer holds three entries, but a depth of 2 at paste time reaches only layers 2 and 1,
    // and layer 1 is locked, so only entry 0 is written.
    setDepth(2);
    image->setLayerLocked(1, true);
    const ImageLayer layer0 = scene.cells(0), layer1 = scene.cells(1);
    EXPECT_TRUE(CopyBuffer::paste(*image, {4, 2}, brushOf('?')));
    EXPECT_EQ(rowsOf(2), (Rows{"cc....", "cc....", "....cc", "....cc"}));
    EXPECT_TRUE(sameCells(scene.cells(1), layer1));
    EXPECT_TRUE(sameCells(scene.cells(0), layer0));  // entry 2 is beyond the depth; entry 1 did not move down
    EXPECT_EQ(image->activeLayer, 2);
    ASSERT_EQ(image->history().recordCount(), 1);
    for (const UndoCellEntry& e : image->history().record(0).cells) EXPECT_EQ(e.layer, 2);
}

TEST_F(CopyPaste, PasteNearTheEdgesWritesOnlyWhatFitsAndHonoursTheApplyToggles) {
    image->setActiveLayer(0);
    setLayer(2, {"xyz   ", "uvw   ", "      ", "      "});
    image->setActiveLayer(2);
    CopyBuffer::copy(*image, {0, 0}, {2, 1}, false, CopyBuffer::FLIP_NONE, noMirrors, kLayerOneBack);
    image->setActiveLayer(0);
    // The 3 x 2 block lands at (4, 3) in a 6 x 4 image: only columns 4 and 5 of row 3 exist, so
    // "xy" is written and "z" and the second row are dropped. The brush supplies the apply
    // toggles, and its own '?' is not painted.
    EXPECT_TRUE(CopyBuffer::paste(*image, {4, 3}, brushOf('?')));
    EXPECT_EQ(rowsOf(0), (Rows{"aaaaaa", "aaaaaa", "aaaaaa", "aaaaxy"}));
    Brush colourOnly = brushOf('?');
    colourOnly.setOnly(Brush::Channel::Fore);
    // A foreground unlike the copied white makes the colour-only paste visible.
    scene.cells(0)(0, 0).fore = {9, 9, 9};
    CopyBuffer::paste(*image, {0, 0}, colourOnly);
    EXPECT_EQ(scene.cells(0)(0, 0).glyph, 'a');
    EXPECT_EQ(scene.cells(0)(0, 0).fore, colorWhite);
    EXPECT_FALSE(CopyBuffer::paste(*image, {6, 0}, brushOf('?')));  // outside the image
}

TEST_F(CopyPaste, PasteOnALockedOrHiddenActiveLayerWritesNothing) {
    image->setActiveLayer(1);
    CopyBuffer::copy(*image, {0, 0}, {1, 1}, false, CopyBuffer::FLIP_NONE, noMirrors, kLayerOneBack);
    image->setLayerLocked(1, true);
    EXPECT_FALSE(CopyBuffer::paste(*image, {3, 0}, brushOf('?')));
    EXPECT_EQ(image->history().recordCount(), 0);
    EXPECT_FALSE(image->history().isCellActionPending());
}

// Adds a font set with mirror pairs and a 2 x 2 block of glyphs that have them. In the row text
// '7', 'F' and 'J' show the glyph codes 191, 218 and 217. The pairs are entered in both
// directions, so mirroring twice gives the first glyph back.
class Flipping : public CopyPaste {
protected:
    XFonts fonts;
    XFontSet font{fonts};

    void SetUp() override {
        CopyPaste::SetUp();
        setLayer(2, {"(/    ", "^7    ", "      ", "      "});
        font.mirrorPairsH = {{'(', ')'}, {')', '('}, {'/', '\\'}, {'\\', '/'}, {191, 218}, {218, 191}};
        font.mirrorPairsV = {{'^', 'v'}, {'v', '^'}, {'/', '\\'}, {'\\', '/'}, {191, 217}, {217, 191}};
        image->setActiveLayer(2);
    }
    Rows copied(int flip, bool ascii) {
        CopyBuffer::copy(*image, {0, 0}, {1, 1}, false, flip, {&font, ascii}, kLayerOneBack);
        return entryRows(0);
    }
};

TEST_F(Flipping, FreshFlipsReachEachStateWithMirroredGlyphs) {
    EXPECT_EQ(copied(CopyBuffer::FLIP_NONE, true), (Rows{"(/", "^7"}));
    // "(/" is reversed to "/(" and then mirrored to "\)"; '^' has no left-right pair and only
    // changes place.
    EXPECT_EQ(copied(CopyBuffer::FLIP_H, true), (Rows{"\\)", "F^"}));
    EXPECT_EQ(copied(CopyBuffer::FLIP_V, true), (Rows{"vJ", "(\\"}));
    // The vertical mirror comes first: 191 becomes 217, which then stays. In the other order 191
    // would become 218, which has no top-bottom pair, and the row would read "Fv".
    EXPECT_EQ(copied(CopyBuffer::FLIP_BOTH, true), (Rows{"Jv", "/)"}));  // 217 has no left-right mirror
}

TEST_F(Flipping, WithoutAsciiMirroringOnlyThePlacesMove) {
    EXPECT_EQ(copied(CopyBuffer::FLIP_H, false), (Rows{"/(", "7^"}));
}

TEST_F(Flipping, CyclingFourTimesReturnsToTheCopyAndEachStepMatchesTheFreshState) {
    const Rows original = copied(CopyBuffer::FLIP_NONE, true);
    for (int step = 1; step <= 4; ++step) {
        // The states run 1, 2, 3 and back to 0, the unflipped copy.
        const int state = step % 4;
        CopyBuffer::applyFlip(*image, state, true, {&font, true});
        const Rows cycled = entryRows(0);
        // The fresh copy is made in a second image, since copying in the first would overwrite the
        // buffer being cycled.
        painttest::ArtScene other(6, 4, 3);
        other.cells(2) = scene.cells(2);
        other.art->setActiveLayer(2);
        CopyBuffer::copy(*other.art, {0, 0}, {1, 1}, false, state, {&font, true}, kLayerOneBack);
        EXPECT_EQ(cycled, rowsOfEntry(*other.art, 0)) << "state " << state;
    }
    EXPECT_EQ(entryRows(0), original);
}

// Depth runs from 1 to 9 and starts at 1, so stepping down wraps to 9 and stepping up from there
// returns to 1.
TEST_F(CopyPaste, DepthWrapsBothWaysWithItsMessage) {
    EXPECT_EQ(CopyBuffer::depthDown(*image), "Copy-paste Layer Depth: 9");
    EXPECT_EQ(CopyBuffer::depthUp(*image), "Copy-paste Layer Depth: 1");
    EXPECT_EQ(CopyBuffer::depthUp(*image), "Copy-paste Layer Depth: 2");
    EXPECT_EQ(image->copyLayerDepth, 2);
}

}  // namespace
