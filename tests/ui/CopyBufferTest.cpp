// Copy, cut and paste across layers: layer depth, locked and hidden layers, clipping at the edges,
// the four flip states and glyph mirroring through the font set's mirror pairs.
#include "app/ui/CopyBuffer.h"

#include <gtest/gtest.h>

#include "engine/XFontSet.h"
#include "engine/XFonts.h"
#include "tests/ui/PaintTestSupport.h"

namespace {

using painttest::brushOf;
using painttest::glyphRows;
using painttest::gridOf;
using Rows = std::vector<std::string>;

const ImageCell kTransparentCell{32, kCellBlack, kCellKey};
const CellRgb kLayerOneBack{0, 0, 90};

class CopyPaste : public ::testing::Test {
protected:
    DocumentSettings settings;
    std::unique_ptr<EditedImage> image;
    CopyBuffer buffer;
    CopyBuffer::Mirrors noMirrors{nullptr, false};

    // Three layers of 6 x 4, each with its own letters; layer 1 opaque, the upper ones with
    // transparent cells where the rows hold ' '.
    void SetUp() override {
        settings.defaultImageBackground = kLayerOneBack;
        image = painttest::imageOf(settings, 6, 4, 3);
        image->layer(0) = gridOf({"aaaaaa", "aaaaaa", "aaaaaa", "aaaaaa"});
        setLayer(1, {"b b b ", " b b b", "b b b ", " b b b"});
        setLayer(2, {"cc    ", "cc    ", "      ", "      "});
    }
    void setLayer(int i, const Rows& rows) {
        ImageGrid g = gridOf(rows);
        for (ImageCell& c : g.cells()) {
            if (c.glyph == ' ') c = kTransparentCell;
        }
        image->layer(i) = g;
    }
    Rows rowsOf(int layer) const { return glyphRows(image->layer(layer)); }
    static Rows rowsOfEntry(const CopyBuffer& b, std::size_t i) {
        Rows rows = glyphRows(b.entry(i));
        for (int x = 0; x < b.entry(i).width(); ++x) {
            for (int y = 0; y < b.entry(i).height(); ++y) {
                if (b.entry(i).at(x, y).isTransparent()) rows[y][x] = ' ';
            }
        }
        return rows;
    }
};

TEST_F(CopyPaste, DepthTakesTheActiveLayerAndTheOnesBelowAsFarAsTheyGo) {
    buffer.setCopyLayerDepth(3);
    image->setActiveLayer(1);
    buffer.copy(*image, {2, 2}, {0, 0}, false, CopyBuffer::FLIP_NONE, noMirrors, kLayerOneBack);
    ASSERT_EQ(buffer.size(), 2u);
    EXPECT_EQ(rowsOfEntry(buffer, 0), (Rows{"b b", " b ", "b b"}));
    EXPECT_EQ(rowsOfEntry(buffer, 1), (Rows{"aaa", "aaa", "aaa"}));
    EXPECT_EQ(buffer.copyLayers(*image), "Layers 1-2 copied");
    EXPECT_EQ(buffer.entry(0).width(), 6);
    buffer.setCopyLayerDepth(1);
    image->setActiveLayer(2);
    EXPECT_EQ(buffer.copyLayers(*image), "Layer 3 copied");
    EXPECT_EQ(buffer.size(), 1u);
    EXPECT_EQ(image->history().recordCount(), 0);  // copying never records
}

TEST_F(CopyPaste, HiddenLayersLeaveTheirEntryTransparent) {
    buffer.setCopyLayerDepth(2);
    image->setActiveLayer(2);
    image->setLayerHidden(1, true);
    buffer.copy(*image, {0, 0}, {1, 1}, false, CopyBuffer::FLIP_NONE, noMirrors, kLayerOneBack);
    EXPECT_EQ(rowsOfEntry(buffer, 0), (Rows{"cc", "cc"}));
    EXPECT_EQ(rowsOfEntry(buffer, 1), (Rows{"  ", "  "}));
}

TEST_F(CopyPaste, CutClearsLayerOneToTheDefaultBackgroundAndOthersToTransparentInOneUndoStep) {
    buffer.setCopyLayerDepth(2);
    image->setActiveLayer(1);
    const ImageGrid layer0 = image->layer(0), layer1 = image->layer(1);
    buffer.copy(*image, {1, 1}, {2, 2}, true, CopyBuffer::FLIP_NONE, noMirrors, kLayerOneBack);
    EXPECT_EQ(image->layer(0).at(1, 1), (ImageCell{32, kCellBlack, kLayerOneBack}));
    EXPECT_EQ(image->layer(1).at(2, 2), kTransparentCell);
    EXPECT_EQ(image->layer(0).at(0, 0), layer0.at(0, 0));
    EXPECT_EQ(rowsOfEntry(buffer, 1), (Rows{"aa", "aa"}));
    ASSERT_EQ(image->history().recordCount(), 1);
    EXPECT_FALSE(image->history().isCellActionPending());
    image->history().undo(*image);
    EXPECT_EQ(image->layer(0), layer0);
    EXPECT_EQ(image->layer(1), layer1);
}

TEST_F(CopyPaste, CutOnALockedLayerOnlyCopies) {
    image->setActiveLayer(2);
    image->setLayerLocked(2, true);
    const ImageGrid before = image->layer(2);
    buffer.copy(*image, {0, 0}, {1, 1}, true, CopyBuffer::FLIP_NONE, noMirrors, kLayerOneBack);
    EXPECT_EQ(rowsOfEntry(buffer, 0), (Rows{"cc", "cc"}));
    EXPECT_EQ(image->layer(2), before);
    EXPECT_EQ(image->history().recordCount(), 0);
    EXPECT_FALSE(image->history().isCellActionPending());
}

TEST_F(CopyPaste, PasteSkipsALockedLayerWithoutShiftingTheEntries) {
    buffer.setCopyLayerDepth(3);
    image->setActiveLayer(2);
    buffer.copy(*image, {0, 0}, {1, 1}, false, CopyBuffer::FLIP_NONE, noMirrors, kLayerOneBack);
    ASSERT_EQ(buffer.size(), 3u);
    buffer.setCopyLayerDepth(2);
    image->setLayerLocked(1, true);
    const ImageGrid layer0 = image->layer(0), layer1 = image->layer(1);
    EXPECT_TRUE(buffer.paste(*image, {4, 2}, brushOf('?')));
    EXPECT_EQ(rowsOf(2), (Rows{"cc....", "cc....", "....cc", "....cc"}));
    EXPECT_EQ(image->layer(1), layer1);
    EXPECT_EQ(image->layer(0), layer0);  // entry 2 is beyond the depth; entry 1 did not move down
    EXPECT_EQ(image->activeLayer(), 2);
    ASSERT_EQ(image->history().recordCount(), 1);
    for (const UndoCellEntry& e : image->history().record(0).cells) EXPECT_EQ(e.layer, 2);
}

TEST_F(CopyPaste, PasteNearTheEdgesWritesOnlyWhatFitsAndHonoursTheApplyToggles) {
    image->setActiveLayer(0);
    setLayer(2, {"xyz   ", "uvw   ", "      ", "      "});
    image->setActiveLayer(2);
    buffer.copy(*image, {0, 0}, {2, 1}, false, CopyBuffer::FLIP_NONE, noMirrors, kLayerOneBack);
    image->setActiveLayer(0);
    EXPECT_TRUE(buffer.paste(*image, {4, 3}, brushOf('?')));
    EXPECT_EQ(rowsOf(0), (Rows{"aaaaaa", "aaaaaa", "aaaaaa", "aaaaxy"}));
    Brush colourOnly = brushOf('?');
    colourOnly.setOnly(Brush::Channel::Fore);
    image->layer(0).at(0, 0).fore = {9, 9, 9};
    buffer.paste(*image, {0, 0}, colourOnly);
    EXPECT_EQ(image->layer(0).at(0, 0).glyph, 'a');
    EXPECT_EQ(image->layer(0).at(0, 0).fore, (CellRgb{255, 255, 255}));
    EXPECT_FALSE(buffer.paste(*image, {6, 0}, brushOf('?')));  // outside the image
}

TEST_F(CopyPaste, PasteOnALockedOrHiddenActiveLayerWritesNothing) {
    image->setActiveLayer(1);
    buffer.copy(*image, {0, 0}, {1, 1}, false, CopyBuffer::FLIP_NONE, noMirrors, kLayerOneBack);
    image->setLayerLocked(1, true);
    EXPECT_FALSE(buffer.paste(*image, {3, 0}, brushOf('?')));
    EXPECT_EQ(image->history().recordCount(), 0);
    EXPECT_FALSE(image->history().isCellActionPending());
}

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
        buffer.copy(*image, {0, 0}, {1, 1}, false, flip, {&font, ascii}, kLayerOneBack);
        return rowsOfEntry(buffer, 0);
    }
};

TEST_F(Flipping, FreshFlipsReachEachStateWithMirroredGlyphs) {
    EXPECT_EQ(copied(CopyBuffer::FLIP_NONE, true), (Rows{"(/", "^7"}));
    EXPECT_EQ(copied(CopyBuffer::FLIP_H, true), (Rows{"\\)", "F^"}));
    EXPECT_EQ(copied(CopyBuffer::FLIP_V, true), (Rows{"vJ", "(\\"}));
    EXPECT_EQ(copied(CopyBuffer::FLIP_BOTH, true), (Rows{"Jv", "/)"}));  // 217 has no left-right mirror
}

TEST_F(Flipping, WithoutAsciiMirroringOnlyThePlacesMove) {
    EXPECT_EQ(copied(CopyBuffer::FLIP_H, false), (Rows{"/(", "7^"}));
}

TEST_F(Flipping, CyclingFourTimesReturnsToTheCopyAndEachStepMatchesTheFreshState) {
    const Rows original = copied(CopyBuffer::FLIP_NONE, true);
    for (int step = 1; step <= 4; ++step) {
        const int state = step % 4;
        buffer.applyFlip(state, true, {&font, true});
        const Rows cycled = rowsOfEntry(buffer, 0);
        CopyBuffer fresh;
        fresh.copy(*image, {0, 0}, {1, 1}, false, state, {&font, true}, kLayerOneBack);
        EXPECT_EQ(cycled, rowsOfEntry(fresh, 0)) << "state " << state;
    }
    EXPECT_EQ(rowsOfEntry(buffer, 0), original);
}

TEST(CopyDepth, WrapsBothWaysWithItsMessage) {
    CopyBuffer buffer;
    EXPECT_EQ(buffer.depthDown(), "Copy-paste Layer Depth: 9");
    EXPECT_EQ(buffer.depthUp(), "Copy-paste Layer Depth: 1");
    EXPECT_EQ(buffer.depthUp(), "Copy-paste Layer Depth: 2");
}

}  // namespace
