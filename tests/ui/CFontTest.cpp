// The glyph panel in the running engine: selection and its moves with scrolling and wrapping, glyph
// replacement in the image, used-glyph highlighting, the hovered glyph's number and the panel frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/commands/CommandTable.h"
#include "app/document/CArt.h"
#include "app/document/ImageCells.h"
#include "app/ui/CFont.h"
#include "app/ui/CGlyphID.h"
#include "app/ui/CGlyphs.h"
#include "app/ui/CMessage.h"
#include "app/ui/CSkinList.h"
#include "app/ui/PanelContext.h"
#include "engine/XCursor.h"
#include "tests/support/CaseName.h"
#include "tests/ui/PanelFixture.h"

using tabletest::caseName;
using tabletest::PrintTo;

namespace {

// Runs the glyph panel on a three-layer image and checks it through its public state and its drawn
// cells. The fixture supplies the callbacks in context_: the panel reports a chosen glyph into
// applyGlyph_ and takes the font's row count from rows_, so a test changes rows_ before it acts.
// Input arrives either as SDL mouse and key events followed by frames, or as a command handed
// straight to root(). The matrix shows 16 columns and 16 rows, so a visible cell (x, y) stands for
// glyph (y + scroll) * 16 + x, the sum behind the expected numbers below.
class FontPanelTest : public PanelFixture {
protected:
    void SetUp() override {
        // The order counts here: the engine, the image and the settings come first, then the
        // callbacks, and the panel last, because it starts on the glyph it finds in the settings.
        setUpPanels(20, {30, 10}, {3, 1});
        *context_.settings.selectedGlyph = 65;
        // Two insertions above layer 0 give layers 0 to 2, which the replacement test needs for
        // one plain, one hidden and one locked layer.
        art_->insertLayer(1);
        art_->insertLayer(2);
        // The pointer is not kept, since shown() reaches the message line through
        // CMessage::instance().
        new CMessage(&root(), 18, 0, 42, 30, CMessage::Placement::Top);
        // A skin whose every slot has a colour of its own.
        std::string line = "\"Test\"";
        // Slot 0 gets red 5, slot 1 red 15, slot 2 red 25 and so on. With equal colours the checks
        // on guide, used and plain glyphs could pass by accident.
        for (int i = 0; i < CSkin::kSlotCount; ++i) line += " {" + std::to_string(i * 10 + 5) + ",0,0}";
        std::istringstream skins(line + "\n");
        // A fatal failure here leaves SetUp early with panel_ still null; googletest then skips
        // the test body, so nothing dereferences it.
        ASSERT_TRUE(CSkinList::instance().readSkins(skins));
        PanelContext& links = context_;
        links.glyphSelected = [this](int g) { applyGlyph_ = g; };
        links.pointerCell = [] { return XCursor::instance()->cellPosition(); };
        // The lambda captures the fixture and not the number, so a later rows_ = 32 takes effect
        // without rebuilding the panel.
        links.artGlyphRows = [this] { return rows_; };
        panel_ = new CFont(&root(), context_, 0, 0);
        runFrames(1);
    }
    void TearDown() override {
        // The skin list is a singleton that outlives the fixture, so it is emptied here to keep
        // these colours out of the next test.
        CSkinList::instance().clear();
        EngineFixture::TearDown();
    }
    CGlyphs& glyphs() { return panel_->glyphs(); }
    // Base cell of a matrix cell: the panel at (0, 0), the matrix at (1, 1) inside it.
    static XPoint matrixCell(int x, int y) { return {x + 1, y + 1}; }
    void pointAt(const XPoint& base) {
        // Cell coordinates become pixels; the extra pixel puts the pointer inside the cell instead
        // of on its edge. The frame afterwards lets the engine process the move.
        mouseMove(base.x * engine().glyphWidth() + 1, base.y * engine().glyphHeight() + 1);
        runFrames(1);
    }
    // Takes a visible cell, not a glyph: with scroll 16 a click on (0, 0) picks glyph 256. Press
    // and release fall in separate frames so that each state is seen by one.
    void clickMatrix(int x, int y) {
        const XPoint c = matrixCell(x, y);
        pointAt(c);
        const int px = c.x * engine().glyphWidth() + 1;
        const int py = c.y * engine().glyphHeight() + 1;
        mouseButton(px, py, SDL_BUTTON_LEFT, true);
        runFrames(1);
        mouseButton(px, py, SDL_BUTTON_LEFT, false);
        runFrames(1);
    }
    // Shift+click as the command manager delivers it.
    void shiftClickMatrix(int x, int y) {
        const XPoint c = matrixCell(x, y);
        // The command carries base cells, not pixels, and skips the key bindings. The panel finds
        // the matrix cell from these coordinates, so the pointer need not be moved first.
        root().input(XCommand{Cmd::pal_swap_col, c.x, c.y});
        runFrames(1);
    }
    std::string shown() { return CMessage::instance()->text(); }

    CFont* panel_ = nullptr;
    // Starts at -1, which is no glyph, so a callback that did not run cannot look like a
    // selection.
    int applyGlyph_ = -1;
    // At 16 rows the whole font fits and scroll stays 0. At 32 rows the last scroll position is 32
    // - 16 = 16.
    int rows_ = 16;
};

TEST_F(FontPanelTest, StartsOnTheConfiguredGlyphAndClicksSelect) {
    EXPECT_EQ(glyphs().selectedGlyph(), 65);
    // 65 = 4 * 16 + 1, hence column 1, row 4. The click on (2, 3) gives 3 * 16 + 2 = 50 in the
    // same way.
    EXPECT_EQ(glyphs().selectionCell, XPoint(1, 4));
    clickMatrix(2, 3);
    EXPECT_EQ(glyphs().selectedGlyph(), 50);
    // One click has to reach three places: the matrix, the stored setting and the program's
    // callback.
    EXPECT_EQ(*context_.settings.selectedGlyph, 50);
    EXPECT_EQ(applyGlyph_, 50);
    // The cross: the selection's column and row on the guide colour.
    EXPECT_EQ(glyphs().getBack(2, 10), context_.skin(kSkinGlyphGuide));
    EXPECT_EQ(glyphs().getBack(9, 3), context_.skin(kSkinGlyphGuide));
    EXPECT_EQ(glyphs().getGlyph(4, 6), 100);
}

// One key press with the state before and after it. Each start glyph lies in the window given by
// its startScroll, so selecting it does not scroll and the key alone causes the change.
struct MoveCase {
    const char* name;
    int rows;  // glyph rows of the art font
    int startGlyph;
    int startScroll;
    SDL_Keycode key;
    int glyph;  // selected after the key
    int scroll;
};

class GlyphMoves : public FontPanelTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(GlyphMoves, MoveScrollAndWrap) {
    const MoveCase& c = GetParam();
    rows_ = c.rows;
    // Scroll is set before the selection, because select(..., true) brings the glyph into view
    // relative to the current scroll.
    glyphs().scroll = c.startScroll;
    glyphs().select(c.startGlyph, true);
    tapKey(c.key);
    EXPECT_EQ(glyphs().selectedGlyph(), c.glyph);
    EXPECT_EQ(glyphs().scroll, c.scroll);
    // The cell is relative to the window: glyph 259 at scroll 1 sits at column 3, row 16 - 1 = 15.
    EXPECT_EQ(glyphs().selectionCell, XPoint(c.glyph % 16, c.glyph / 16 - c.scroll));
}

// Up and down keep the column, left and right keep the row. With 32 rows, down from 243 gives 259
// in row 16, one below the window, so scroll becomes 1. Down from 496 in the last row wraps to 0
// and takes scroll from 16 back to 0.
INSTANTIATE_TEST_SUITE_P(
    Table, GlyphMoves,
    ::testing::Values(MoveCase{"DownFromRow15Wraps", 16, 16 * 15 + 3, 0, SDLK_DOWN, 3, 0},
                      MoveCase{"UpFromRow0Wraps", 16, 5, 0, SDLK_UP, 16 * 15 + 5, 0},
                      MoveCase{"DownScrollsALargeFont", 32, 16 * 15 + 3, 0, SDLK_DOWN, 16 * 16 + 3, 1},
                      MoveCase{"DownFromTheLastRowWrapsToTheTop", 32, 16 * 31, 16, SDLK_DOWN, 0, 0},
                      MoveCase{"UpFromTheTopWrapsToTheBottom", 32, 7, 0, SDLK_UP, 16 * 31 + 7, 16},
                      MoveCase{"UpScrollsBack", 32, 16 * 4, 4, SDLK_UP, 16 * 3, 3},
                      MoveCase{"RightWrapsInTheRow", 16, 31, 0, SDLK_RIGHT, 16, 0},
                      MoveCase{"LeftWrapsInTheRow", 16, 16, 0, SDLK_LEFT, 31, 0}),
    caseName<MoveCase>);

TEST_F(FontPanelTest, EndAndPageKeysScrollKeepingTheGlyph) {
    rows_ = 32;
    glyphs().select(65, true);
    tapKey(SDLK_END);  // glyph_end
    EXPECT_EQ(glyphs().scroll, 16);
    EXPECT_EQ(glyphs().selectedGlyph(), 65);
    // The row may be negative: the cell is not clamped, so it tells how far the selection lies
    // above the window, here 12 rows.
    EXPECT_EQ(glyphs().selectionCell, XPoint(1, 4 - 16));  // scrolled out of view
    runFrames(1);
    // Only the column stays marked; the top frame counts the rows above and below.
    EXPECT_EQ(glyphs().getBack(1, 0), context_.skin(kSkinGlyphGuide));
    EXPECT_NE(glyphs().getBack(5, 0), context_.skin(kSkinGlyphGuide));
    // At scroll 16 of 32 rows, 16 rows are above the window and none below: "16" stands at columns
    // 12 and 13, "0" at column 15.
    EXPECT_EQ(panel_->getGlyph(15, 0), '0');
    EXPECT_EQ(panel_->getGlyph(12, 0), '1');
    EXPECT_EQ(panel_->getGlyph(13, 0), '6');
    tapKey(SDLK_PAGEUP);
    EXPECT_EQ(glyphs().scroll, 0);
    tapKey(SDLK_PAGEDOWN);
    EXPECT_EQ(glyphs().scroll, 16);
    tapKey(SDLK_HOME);
    EXPECT_EQ(glyphs().scroll, 0);
    EXPECT_EQ(glyphs().selectionCell, XPoint(1, 4));
}

TEST_F(FontPanelTest, WheelOverTheMatrixScrollsByTheConfiguredRows) {
    rows_ = 32;
    *context_.settings.glyphScrollRowCount = 5;
    const XPoint c = matrixCell(3, 3);
    root().input(XCommand{Cmd::layer_prev, c.x, c.y});
    EXPECT_EQ(glyphs().scroll, 5);
    // Unlimited steps would give 10, 15 and 20; the third is held at 16. The step back is then
    // taken from 16, giving 11.
    for (int i = 0; i < 3; ++i) root().input(XCommand{Cmd::layer_prev, c.x, c.y});
    EXPECT_EQ(glyphs().scroll, 16);  // no further than the last position
    root().input(XCommand{Cmd::layer_next, c.x, c.y});
    EXPECT_EQ(glyphs().scroll, 11);
    EXPECT_EQ(glyphs().selectedGlyph(), 65);
}

TEST_F(FontPanelTest, ShiftClicksReplaceTheShownGlyphOnVisibleUnlockedLayers) {
    for (int layer = 0; layer < 3; ++layer) {
        for (int x = 0; x < 3; ++x) art_->layer(layer)->cells(x, 0) = imageCell('A', colorWhite, colorBlack);
    }
    // Of the nine cells filled with 'A', only layer 0 may change. With its third cell turned into
    // 'Z' below, two matches remain, the count expected in the message.
    art_->setLayerHidden(1, true);
    art_->setLayerLocked(2, true);
    art_->layer(0)->cells(2, 0) = imageCell('Z', colorWhite, colorBlack);
    art_->layer(0)->cells(1, 0).setGlyph('A');
    shiftClickMatrix(1, 4);  // 65
    EXPECT_EQ(shown(), "Choose replacement glyph");
    // The first click marks the source glyph and the second one names the replacement. Naming the
    // source itself cancels, and swapSource returns to -1, so the next click starts a new pair.
    shiftClickMatrix(1, 4);
    EXPECT_EQ(shown(), "Glyph swap cancelled");
    EXPECT_EQ(glyphs().swapSource, -1);
    shiftClickMatrix(1, 4);
    shiftClickMatrix(2, 4);  // 66
    EXPECT_EQ(shown(), "Swapped 2 occurences");
    EXPECT_EQ(art_->layer(0)->cells(0, 0).glyph, 'B');
    EXPECT_EQ(art_->layer(1)->cells(0, 0).glyph, 'A');
    EXPECT_EQ(art_->layer(2)->cells(0, 0).glyph, 'A');
    art_->history().undo(*art_);
    EXPECT_EQ(art_->layer(0)->cells(0, 0).glyph, 'A');
    // Scrolled: the glyph shown under the pointer is the one replaced.
    rows_ = 32;
    // Glyph 321 is in row 20, which scroll 16 shows at row 4. Without the scroll added, the clicks
    // would replace 65 by 81 and leave this cell alone.
    art_->layer(0)->cells(0, 0).setGlyph(16 * 20 + 1);
    glyphs().scroll = 16;
    shiftClickMatrix(1, 4);  // glyph 16 * 20 + 1
    shiftClickMatrix(1, 5);  // glyph 16 * 21 + 1
    EXPECT_EQ(shown(), "Swapped 1 occurence");
    EXPECT_EQ(art_->layer(0)->cells(0, 0).glyph, 16 * 21 + 1);
}

TEST_F(FontPanelTest, PickingScrollsOnlyWhenAskedOrPickedTwice) {
    rows_ = 32;
    // Row 20 is outside the window at scroll 0, yet the first pick leaves the view still. Picking
    // the same glyph again scrolls just far enough to show it in the bottom row: 20 - 15 = 5.
    glyphs().select(16 * 20, false);
    EXPECT_EQ(glyphs().selectedGlyph(), 16 * 20);
    EXPECT_EQ(glyphs().scroll, 0);
    EXPECT_EQ(glyphs().selectionCell, XPoint(0, 20));
    glyphs().select(16 * 20, false);
    EXPECT_EQ(glyphs().scroll, 5);
    EXPECT_EQ(glyphs().selectionCell, XPoint(0, 15));
    glyphs().select(3, true);
    EXPECT_EQ(glyphs().scroll, 0);
}

TEST_F(FontPanelTest, UsedGlyphsAreHighlightedAndTheHoveredNumberShown) {
    *context_.settings.highlightUsedGlyphs = false;
    *context_.settings.glyphHoverIdDuration = 1000;
    art_->layer(1)->cells(0, 0) = imageCell('Q', colorWhite, colorBlack);
    art_->setLayerHidden(1, true);  // hidden layers count
    tapKey(SDLK_u);                 // glyph_used
    // The key flips the setting itself, which SetUp's caller context shares, so the test starts
    // from false to see it become true.
    EXPECT_TRUE(*context_.settings.highlightUsedGlyphs);
    runFrames(1);
    EXPECT_EQ(glyphs().getFore('Q' % 16, 'Q' / 16), context_.skin(kSkinGlyphUsed));
    EXPECT_EQ(glyphs().getFore('R' % 16, 'R' / 16), context_.skin(kSkinGlyphMatrix));
    pointAt(matrixCell(4, 6));  // glyph 100
    runFrames(1);
    CGlyphID& id = panel_->glyphId();
    EXPECT_FALSE(id.isHidden());
    EXPECT_EQ(id.shownGlyph, 100);
    EXPECT_EQ(id.getPosition(), XPoint(18, 6));
    EXPECT_EQ(id.getWidth(), 3);
    // The pointer rests on the glyph throughout, so it is the elapsed time and not a move that
    // hides the number.
    runFrames(70);  // past glyphHoverIdDuration
    EXPECT_TRUE(id.isHidden());
    pointAt({40, 20});  // off the matrix
    EXPECT_TRUE(id.isHidden());
    EXPECT_EQ(glyphs().hoveredGlyph(), 0);
}

TEST_F(FontPanelTest, GridGlyphFromTheMatrixWhileTheOptionsMenuIsOpen) {
    // Assigned after the panel was built, so the panel has to consult context_ at the time of the
    // click.
    context_.optionsOpen = [] { return true; };
    clickMatrix(3, 4);
    EXPECT_EQ(*context_.settings.canvasGridGlyph, 67);
    rows_ = 32;
    // Scroll 16 turns cell (0, 0) into glyph 256, the first one past the allowed 0 to 255. The
    // refusal must leave the earlier 67 in place.
    glyphs().scroll = 16;
    clickMatrix(0, 0);
    EXPECT_EQ(shown(), "Grid glyph must be within first 256 characters");
    EXPECT_EQ(*context_.settings.canvasGridGlyph, 67);
}

TEST_F(FontPanelTest, FrameAndButtons) {
    runFrames(1);
    std::string title;
    for (int x = 2; x < 6; ++x) title += static_cast<char>(panel_->getGlyph(x, 0));
    EXPECT_EQ(title, "Font");
    // The two end pieces at columns 13 and 16 leave columns 14 and 15 of the bottom row free for
    // the two buttons.
    EXPECT_EQ(panel_->getGlyph(13, 17), 180);
    EXPECT_EQ(panel_->getGlyph(16, 17), 195);
    std::string buttons;
    for (const XConsole* child : panel_->getSubconsoles()) {
        // Children are filtered by row only, so the expected "<>" also depends on their order in
        // the subconsole list.
        if (child->getOffset().y == 17) buttons += static_cast<char>(child->getGlyph(0, 0));
    }
    EXPECT_EQ(buttons, "<>");
}

}  // namespace
