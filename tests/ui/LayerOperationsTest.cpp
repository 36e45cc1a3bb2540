// Layer operations with their undo records: every user action is one undo step that restores the
// layers, their cells, flags and the active layer.
#include <gtest/gtest.h>

#include "app/ui/LayerOperations.h"
#include "tests/ui/PaintTestSupport.h"

namespace {

using painttest::glyphRows;
using painttest::gridOf;
using Rows = std::vector<std::string>;

const XCell kTransparentCell = blankImageCell();

class LayerOps : public ::testing::Test {
protected:
    // ops works on the image inside scene, so it is declared later and therefore destroyed first.
    std::unique_ptr<painttest::ArtScene> scene;
    CArt* image = nullptr;
    std::unique_ptr<LayerOperations> ops;

    // Layers of 3 x 2 whose every cell holds the layer's letter: a, b, c ...
    void make(int layers) {
        scene = std::make_unique<painttest::ArtScene>(3, 2, layers);
        image = scene->art;
        for (int i = 0; i < layers; ++i)
            scene->setRows(i, Rows(2, std::string(3, static_cast<char>('a' + i))));
        ops = std::make_unique<LayerOperations>(*image);
    }
    ImageLayer& cells(int layer) { return scene->cells(layer); }
    // Cell (0,0) alone stands for the whole layer. A test may change other cells and letters()
    // still reads the same, as with the 'Z' at (1,1) below.
    char letter(int layer) const { return static_cast<char>(image->layer(layer)->getGlyph(0, 0)); }
    std::string letters() const {
        std::string s;
        for (int i = 0; i < image->layerCount(); ++i) s += letter(i);
        return s;
    }
    void undo() { image->history().undo(*image); }
    void redo() { image->history().redo(*image); }
    // Opens a new user action: the records that follow, up to the next call, are undone together.
    void begin() { image->history().beginAction(); }
};

TEST_F(LayerOps, ActivatingAHiddenLayerShowsItAndOneUndoHidesItAgain) {
    make(3);
    ops->toggleHide(2, false, false);
    begin();
    // Two things change here, the hidden flag and the active index. Both must come back with the
    // single undo below, which returns to layer 0 and hides layer 2 again.
    EXPECT_TRUE(ops->activate(2, true, false));
    EXPECT_EQ(image->activeLayer, 2);
    EXPECT_FALSE(image->isLayerHidden(2));
    undo();
    EXPECT_EQ(image->activeLayer, 0);
    EXPECT_TRUE(image->isLayerHidden(2));
    redo();
    EXPECT_EQ(image->activeLayer, 2);
    EXPECT_FALSE(image->isLayerHidden(2));
    EXPECT_FALSE(ops->activate(2, true, false));  // already active
    // With three layers the valid indices are 0 to 2, so the tests try one past each end.
    EXPECT_FALSE(ops->activate(3, true, false));
    EXPECT_FALSE(ops->activate(-1, true, false));
}

TEST_F(LayerOps, DeletingTheActiveTopLayerActivatesTheOneBelowAndUndoRestoresIt) {
    make(3);
    // Marks one cell so that the undo has to bring back the layer's real contents and not just a
    // layer filled with 'c'.
    cells(2)(1, 1).setGlyph('Z');
    ops->activate(2, false, false);
    begin();
    EXPECT_TRUE(ops->deleteLayer(2, true));
    EXPECT_EQ(letters(), "ab");
    EXPECT_EQ(image->activeLayer, 1);
    undo();
    EXPECT_EQ(letters(), "abc");
    EXPECT_EQ(cells(2)(1, 1).glyph, 'Z');
    EXPECT_EQ(image->activeLayer, 2);
    redo();
    EXPECT_EQ(letters(), "ab");
    EXPECT_EQ(image->activeLayer, 1);
}

TEST_F(LayerOps, DeletingAHiddenLayerRestoresItsFlagOnUndo) {
    make(3);
    ops->toggleHide(1, false, false);
    begin();
    ops->deleteLayer(1, true);
    EXPECT_EQ(letters(), "ac");
    // After the deletion index 1 belongs to 'c', which was never hidden. The flag has to leave
    // with its layer instead of sticking to the index.
    EXPECT_FALSE(image->isLayerHidden(1));
    undo();
    EXPECT_EQ(letters(), "abc");
    EXPECT_TRUE(image->isLayerHidden(1));
    EXPECT_FALSE(image->isLayerHidden(2));
    EXPECT_EQ(image->activeLayer, 0);
}

TEST_F(LayerOps, TheLastLayerAndATenthLayerAreRefused) {
    make(1);
    EXPECT_FALSE(ops->deleteLayer(0, true));
    // Starting from one layer, eight additions bring the image to nine. Each goes on top, becomes
    // active and starts out transparent.
    for (int i = 1; i < 9; ++i) {
        begin();
        EXPECT_TRUE(ops->newLayer(image->layerCount(), true));
        EXPECT_EQ(image->activeLayer, i);
        EXPECT_TRUE(isTransparent(cells(i)(0, 0)));
    }
    // Taken before the refused call, to show that a refusal adds no record. The undo below then
    // takes back the ninth layer and nothing else.
    const int records = image->history().recordCount();
    EXPECT_FALSE(ops->newLayer(9, true));
    EXPECT_EQ(image->layerCount(), 9);
    EXPECT_EQ(image->history().recordCount(), records);
    undo();
    EXPECT_EQ(image->layerCount(), 8);
    EXPECT_EQ(image->activeLayer, 7);
}

TEST_F(LayerOps, MergeKeepsTheLowerCellsUnderTransparencyAndOneUndoRestoresBoth) {
    make(2);
    cells(1)(0, 0) = kTransparentCell;
    cells(1)(2, 1) = kTransparentCell;
    // These are full copies made before the merge, so the restored layers can be compared cell by
    // cell, colours included.
    const ImageLayer lower = cells(0), upper = cells(1);
    // The false second argument keeps this activation out of the history, which is why nothing is
    // left to undo after the single undo below.
    ops->activate(1, false, false);
    begin();
    EXPECT_TRUE(ops->merge());
    ASSERT_EQ(image->layerCount(), 1);
    // The upper layer has holes at (0,0) and (2,1), where the lower 'a' stays visible. Its 'b'
    // covers the other four cells.
    EXPECT_EQ(scene->rows(0), (Rows{"abb", "bba"}));
    EXPECT_EQ(image->activeLayer, 0);
    undo();
    ASSERT_EQ(image->layerCount(), 2);
    EXPECT_TRUE(sameCells(cells(0), lower));
    EXPECT_TRUE(sameCells(cells(1), upper));
    EXPECT_EQ(image->activeLayer, 1);
    EXPECT_FALSE(image->history().canUndo());
    redo();
    EXPECT_EQ(scene->rows(0), (Rows{"abb", "bba"}));
    ops->activate(0, false, false);
    EXPECT_FALSE(ops->merge());  // layer 1 has nothing below it
}

TEST_F(LayerOps, MovesFollowTheLayerAndUndoInOneStep) {
    make(3);
    begin();
    // The active index goes with the moved layer: 'a' is active at 0 and still active at 1, then
    // at 2 after the next move.
    EXPECT_TRUE(ops->moveUp(0, true));
    EXPECT_EQ(letters(), "bac");
    EXPECT_EQ(image->activeLayer, 1);
    begin();
    EXPECT_TRUE(ops->moveUp(1, true));
    EXPECT_EQ(letters(), "bca");
    EXPECT_EQ(image->activeLayer, 2);
    // The top layer cannot go up, nor the bottom one down. These refusals add no undo step, so
    // three undos match the three moves that succeeded and lead back to "abc".
    EXPECT_FALSE(ops->moveUp(2, true));
    begin();
    EXPECT_TRUE(ops->moveDown(2, true));
    EXPECT_EQ(letters(), "bac");
    EXPECT_FALSE(ops->moveDown(0, true));
    undo();
    EXPECT_EQ(letters(), "bca");
    EXPECT_EQ(image->activeLayer, 2);
    undo();
    undo();
    EXPECT_EQ(letters(), "abc");
    EXPECT_EQ(image->activeLayer, 0);
}

TEST_F(LayerOps, TheActiveLayerHidesOnlyWhenForcedAndLocksToggle) {
    make(2);
    EXPECT_FALSE(ops->toggleHide(0, true, false));
    // Forcing only overrides the rule about the active layer; an index outside the image is
    // refused all the same.
    EXPECT_FALSE(ops->toggleHide(5, true, true));
    EXPECT_TRUE(ops->toggleHide(0, false, true));
    EXPECT_TRUE(image->isLayerHidden(0));
    begin();
    EXPECT_TRUE(ops->toggleLock(1, true));
    EXPECT_TRUE(image->isLayerLocked(1));
    undo();
    EXPECT_FALSE(image->isLayerLocked(1));
    EXPECT_FALSE(image->history().hasUnsavedProgress());  // flags are not changes of the image
}

}  // namespace
