// The layers panel through the real frame loop: clicks on its buttons and the layer keys of the
// program's bindings, checked on the image's layers, flags, active layer and one-step undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/CommandTable.h"
#include "app/ui/CCanvas.h"
#include "app/ui/CLayers.h"
#include "tests/support/EngineFixture.h"
#include "tests/ui/PaintTestSupport.h"

namespace {

using Rows = std::vector<std::string>;

// Edits the layers of a canvas's image through the panel beside it and reads the outcome from the
// image itself. The canvas owns the view of the image and hands it to the panel, so clicks, layer
// keys and undo all work on the same layers. Layer indexes run from 0 at the bottom, while the
// keys and messages count from 1. The panel's rows catch up with the image in a frame, so tests
// run one before they look at rows after an undo.
class LayersPanel : public EngineFixture {
protected:
    Options options() const override {
        Options o;
        // 78 columns hold the canvas of 60 and the sidebar of 18 side by side.
        o.columns = 78;
        o.rows = 60;
        o.fixtureFonts = true;
        return o;
    }
    void SetUp() override {
        EngineFixture::SetUp();
        // The layer keys and undo reach their commands only through these bindings, so they are
        // registered before any test taps a key.
        ASSERT_TRUE(registerProgramCommands(*engine().commandMgr()));
        // The defaults are filled in before the canvas is constructed with document_, so that its
        // image is the small 4 by 2 one.
        document_.defaultImageWidth = 4;
        document_.defaultImageHeight = 2;
        document_.defaultImageBackground = colorBlack;
        canvas_ = new CCanvas(&root(), 60, 60, document_, now(), {});
        sidebar_ = new Console(&root(), 18, 59, 0, 1);
        layers_ = new CLayers(sidebar_, canvas_->art(), nullptr,
                              [this](const std::string& text) { messages_.push_back(text); });
        runFrames(1);
    }
    void TearDown() override {
        EngineFixture::TearDown();
    }
    CArt& art() { return canvas_->art(); }
    // A click on the panel cell (x, y).
    void clickPanel(int x, int y) {
        // The cell is converted from the panel to the screen, then to pixels; the added 4 and 6
        // keep the click away from the cell's corner.
        const XPoint base = layers_->localToScreen({x, y});
        mouseButton(base.x * kGlyphW + 4, base.y * kGlyphH + 6, SDL_BUTTON_LEFT, true);
        runFrames(1);
        mouseButton(base.x * kGlyphW + 4, base.y * kGlyphH + 6, SDL_BUTTON_LEFT, false);
        runFrames(1);
    }
    // A click on a row button: its column within the row (0 select, 2 down, 4 up, 6 hide, 11 lock, 15 X).
    void clickRow(int layer, int column) {
        // The row's position is read at each click because it changes with the layer count and the
        // extended mode. at() throws if the layer has no row.
        const XPoint at = layers_->rows().at(static_cast<std::size_t>(layer))->getOffset();
        clickPanel(at.x + column, at.y);
    }
    // The button is in the bottom row, and the height is asked for each time since extended mode
    // makes the panel taller.
    void clickNew() { clickPanel(15, layers_->getHeight() - 1); }
    // Marks layer i with character i in its corner cell, bottom layer first. The string must not
    // be longer than the number of layers.
    void letters(const std::string& s) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            art().layer(static_cast<int>(i))->cells(0, 0) = imageCell(s[i], colorWhite, colorBlack);
        }
    }
    // Reads the marks back from bottom to top, so a change of order in the string is a change of
    // layer order.
    std::string letters() {
        std::string s;
        for (int i = 0; i < art().layerCount(); ++i) s += static_cast<char>(art().layer(i)->getGlyph(0, 0));
        return s;
    }

    DocumentSettings document_;
    CCanvas* canvas_ = nullptr;
    Console* sidebar_ = nullptr;
    CLayers* layers_ = nullptr;
    std::vector<std::string> messages_;
};

TEST_F(LayersPanel, NewLayerButtonAddsOnTopAndActivatesItOneUndoStepEach) {
    clickNew();
    clickNew();
    ASSERT_EQ(art().layerCount(), 3);
    EXPECT_EQ(art().activeLayer, 2);
    ASSERT_EQ(layers_->rows().size(), 3u);
    EXPECT_TRUE(layers_->rows()[2]->select->isOn());
    EXPECT_EQ(layers_->rows()[2]->getOffset().y, 2);  // compact: y = 4 - index
    // The bottom layer cannot go down nor the top one up, so these two buttons are hidden.
    EXPECT_TRUE(layers_->rows()[0]->moveDown->isHidden());
    EXPECT_TRUE(layers_->rows()[2]->moveUp->isHidden());
    tapKey(SDLK_z);
    EXPECT_EQ(art().layerCount(), 2);
    EXPECT_EQ(art().activeLayer, 1);
    runFrames(1);
    EXPECT_EQ(layers_->rows().size(), 2u);  // the rows follow the undone image
}

TEST_F(LayersPanel, ActivatingAHiddenLayerShowsItAndOneUndoHidesItAgain) {
    clickNew();
    clickNew();
    // Layer 0 is made active first, so that layer 2 is not the active one when it gets hidden.
    clickRow(0, 0);
    EXPECT_EQ(art().activeLayer, 0);
    tapKey(SDLK_3, KMOD_CTRL);  // layer_togH3
    EXPECT_TRUE(art().isLayerHidden(2));
    EXPECT_TRUE(layers_->rows()[2]->hide->isOn());
    tapKey(SDLK_3);  // layer_act3
    EXPECT_EQ(art().activeLayer, 2);
    EXPECT_FALSE(art().isLayerHidden(2));
    // Activating layer 2 also showed it; this single undo has to reverse both the active index and
    // the hidden flag.
    tapKey(SDLK_z);
    EXPECT_EQ(art().activeLayer, 0);
    EXPECT_TRUE(art().isLayerHidden(2));
    clickRow(0, 6);  // the active layer cannot be hidden from the panel
    EXPECT_FALSE(art().isLayerHidden(0));
}

TEST_F(LayersPanel, DeletingTheActiveTopLayerActivatesTheOneBelowAndUndoRestoresIt) {
    clickNew();
    clickNew();
    letters("abc");
    clickRow(2, 15);
    EXPECT_EQ(letters(), "ab");
    // Index 2 no longer exists after the deletion, so the active layer moves down to 1.
    EXPECT_EQ(art().activeLayer, 1);
    tapKey(SDLK_z);
    EXPECT_EQ(letters(), "abc");
    EXPECT_EQ(art().activeLayer, 2);
}

TEST_F(LayersPanel, MergeKeepsTheLowerCellsUnderTransparencyAndOneUndoRestoresBoth) {
    clickNew();
    // The two marks are in different cells: 'b' covers the first cell, while the second is
    // transparent in the upper layer and lets 'a' through. The merged layer therefore reads "ba".
    art().layer(0)->cells(1, 0) = imageCell('a', colorWhite, colorBlack);
    art().layer(1)->cells(0, 0) = imageCell('b', colorWhite, colorBlack);
    tapKey(SDLK_m, KMOD_SHIFT | KMOD_CTRL);  // layer_merge
    ASSERT_EQ(art().layerCount(), 1);
    EXPECT_EQ(art().layer(0)->getGlyph(0, 0), 'b');
    EXPECT_EQ(art().layer(0)->getGlyph(1, 0), 'a');
    tapKey(SDLK_z);
    ASSERT_EQ(art().layerCount(), 2);
    // 32 is the space that stood there before 'b' was merged in, so the lower layer's own content
    // is back too.
    EXPECT_EQ(art().layer(0)->getGlyph(0, 0), 32);
    EXPECT_EQ(art().layer(1)->getGlyph(0, 0), 'b');
    EXPECT_TRUE(isTransparent(art().layer(1)->getCell(1, 0)));
    EXPECT_EQ(art().activeLayer, 1);
}

TEST_F(LayersPanel, MoveButtonsAndUndo) {
    clickNew();
    clickNew();
    letters("abc");
    clickRow(0, 4);  // up
    EXPECT_EQ(letters(), "bac");
    // The active index was 2 before the click and is now 1, the new place of the layer that moved.
    EXPECT_EQ(art().activeLayer, 1);
    clickRow(2, 2);  // down
    EXPECT_EQ(letters(), "bca");
    tapKey(SDLK_z);
    EXPECT_EQ(letters(), "bac");
    tapKey(SDLK_z);
    EXPECT_EQ(letters(), "abc");
}

TEST_F(LayersPanel, CompactTitleMarkAndExtendedMode) {
    // Five clicks on top of the first layer make six. In compact mode index 5 would land at y = 4
    // - 5 = -1, so its row is hidden and the title shows the active layer's number instead.
    for (int i = 0; i < 5; ++i) clickNew();
    ASSERT_EQ(art().layerCount(), 6);
    EXPECT_EQ(layers_->activeMark(), "6");
    runFrames(1);
    EXPECT_EQ(layers_->getGlyph(layers_->getWidth() - 3, 0), '6');  // in the top frame row
    EXPECT_TRUE(layers_->rows()[5]->isHidden());
    clickRow(1, 0);
    // Layer 1 has a visible row in compact mode, so the mark is a star and not a number.
    EXPECT_EQ(layers_->activeMark(), "*");
    clickPanel(14, layers_->getHeight() - 1);  // "E"
    EXPECT_TRUE(layers_->extended());
    EXPECT_EQ(layers_->getHeight(), 11);
    EXPECT_FALSE(layers_->rows()[5]->isHidden());
    EXPECT_EQ(layers_->rows()[5]->getOffset().y, 4);  // extended: y = 9 - index
    EXPECT_EQ(layers_->activeMark(), "");
    // Three clicks fill the places from six to nine; the fourth one must be ignored.
    for (int i = 0; i < 4; ++i) clickNew();
    EXPECT_EQ(art().layerCount(), 9);
    tapKey(SDLK_l, KMOD_CTRL);  // new_layer at nine layers: nothing
    EXPECT_EQ(art().layerCount(), 9);
}

TEST_F(LayersPanel, LayerCopyReportsTheLayersTaken) {
    clickNew();
    // The depth asks for more layers than the image has, so the copy stops at the two that exist.
    art().copyLayerDepth = 3;
    tapKey(SDLK_c, KMOD_SHIFT | KMOD_CTRL);  // layer_copy
    EXPECT_EQ(messages_.back(), "Layers 1-2 copied");
    EXPECT_EQ(art().copyBuffer.size(), 2u);
}

}  // namespace
