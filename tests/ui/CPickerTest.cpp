// The colour picker driven through the real frame loop: SDL key and mouse events go through the engine's
// command manager (with the program's commands) into the picker, which writes its colour into a brush
// colour, a palette entry or the image.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "app/commands/CommandTable.h"
#include "app/document/CArt.h"
#include "app/document/ImageCells.h"
#include "app/ui/CButtonHsvRgbHex.h"
#include "app/ui/CColorMatrix.h"
#include "app/ui/CPicker.h"
#include "app/ui/CPickerControls.h"
#include "app/ui/CSlider.h"
#include "app/ui/Palette.h"
#include "app/ui/PanelContext.h"
#include "engine/XCursor.h"
#include "tests/ui/PanelFixture.h"

namespace {

// Feeds simulated keys and mouse events to the colour picker and checks where the chosen colour
// ends up. A test opens the picker, which pushes a command state, and then changes the colour
// through a field, the matrix or the slider before it confirms, cancels or inspects the layout.
// The close handler pops that state again and counts the closings. Brush and palette colours reach
// the picker through callbacks onto fixture members, so the tests compare those members directly,
// while recoloured cells and undo records are read from the document.
constexpr int kColumns = 60;
constexpr int kMatrixWidth = kColumns - CPicker::kMatrixMargin;
constexpr int kRows = 60;  // matrix and slider rows
const XPoint kOk{kColumns - CPickerControls::kWidth + 1, 1};
const XPoint kCancel{kColumns - CPickerControls::kWidth + 1, 2};
const XPoint kEntry{3, 4};

class PickerTest : public PanelFixture {
protected:
    PickerTest() : PanelFixture(kColumns) {}

    void SetUp() override {
        setUpPanels(0, {10, 5}, {4, 2});
        mgr_ = engine().commandMgr();
        ASSERT_NE(mgr_, nullptr);
        // The recolour tests fill image cells with this same 10, 20, 30, because cells are matched
        // against the entry's old colour.
        palette_.at(kEntry.x, kEntry.y) = XColor(10, 20, 30);

        PanelContext& links = context_;
        links.brushColor = [this](bool fore) { return fore ? brushFore_ : brushBack_; };
        // The conditional yields one of the two members as an lvalue, so the assignment writes
        // straight into the chosen brush colour.
        links.setBrushColor = [this](bool fore, const XColor& c) { (fore ? brushFore_ : brushBack_) = c; };
        links.appliesColor = [](bool fore) { return fore; };  // fore toggle on, back toggle off
        links.paletteColor = [this](const XPoint& cell) { return palette_.colorAt(cell); };
        links.setPaletteColor = [this](const XPoint& cell, const XColor& c) { palette_.setColorAt(cell, c); };
        // The cell comes from the cursor object, so a test has to send a motion event and run a
        // frame before the picker can see a new position.
        links.pointerCell = [] { return XCursor::instance()->cellPosition(); };

        picker_ = new CPicker(&root(), context_);
        // Balances the pushState() in open(); without the pop, the picker's restricted command set
        // would stay on the stack after closing.
        picker_->setCloseHandler([this] {
            mgr_->popState();
            ++closed_;
        });
    }
    void TearDown() override {
        EngineFixture::TearDown();
    }

    // The program controller's picker toggle: only domains 0 and 5 while it is open.
    void open(const XPoint& cell, bool fore, bool recolour = false) {
        // The state is pushed before the domains are switched off, so that popping it on close
        // brings back the earlier set.
        mgr_->pushState();
        mgr_->disableAll(true);
        mgr_->enableDomain(DOMAIN_PICKER, true);
        picker_->open(cell, fore, recolour, CPicker::kOriginBrushOrPalette);
        runFrames(2);
    }
    XPoint pixel(const XPoint& cell) {
        // Aims at the middle of the cell, away from its borders: with glyphs 8 pixels wide, column
        // 10 gives 10 * 8 + 4 = 84.
        return {cell.x * engine().glyphWidth() + engine().glyphWidth() / 2,
                cell.y * engine().glyphHeight() + engine().glyphHeight() / 2};
    }
    void press(const XPoint& cell) {
        const XPoint p = pixel(cell);
        mouseMove(p.x, p.y);
        // The motion gets a frame of its own, so the pointer is already over the cell when the
        // button goes down.
        runFrames(1);
        mouseButton(p.x, p.y, SDL_BUTTON_LEFT, true);
        runFrames(2);
    }
    void moveTo(const XPoint& cell) {
        const XPoint p = pixel(cell);
        mouseMove(p.x, p.y);
        runFrames(2);
    }
    void release(const XPoint& cell) {
        const XPoint p = pixel(cell);
        mouseButton(p.x, p.y, SDL_BUTTON_LEFT, false);
        runFrames(2);
    }
    void click(const XPoint& cell) {
        press(cell);
        release(cell);
    }
    void drag(const XPoint& from, const XPoint& to) {
        press(from);
        // An intermediate stop makes this a real drag with several motions: from (10, 5) to (20,
        // 8) it passes through (15, 6), as the division truncates.
        moveTo(XPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        moveTo(to);
        release(to);
    }
    void type(const std::string& keys) {
        // SDL keycodes of digits and lower-case letters equal their character codes, so the cast
        // works for those; upper-case letters have no keycode of their own, hence the lower-case
        // hexadecimal input.
        for (char ch : keys) tapKey(static_cast<SDL_Keycode>(ch));
    }
    // The colour the controls give after the steps a test takes on a model started like the picker.
    static PickerModel modelOf(const XColor& start) {
        // Expected colours come from the same model class the picker uses, so these tests check
        // that events reach the right model step, not the colour arithmetic itself.
        PickerModel m;
        m.setFromColor(start);
        return m;
    }

    XCommandMgr* mgr_ = nullptr;
    CPicker* picker_ = nullptr;
    Palette palette_;
    XColor brushFore_{255, 255, 255};
    XColor brushBack_{51, 51, 51};
    int closed_ = 0;
};

// The cell (-1, -1) names no palette entry, so the result goes to the brush colour picked by the
// second argument. Return has two roles: it first ends the field being edited, and only when no
// field is active does it confirm the picker.
TEST_F(PickerTest, TypedHexadecimalValueBecomesTheBrushColour) {
    open({-1, -1}, true);
    ASSERT_FALSE(picker_->isHidden());
    tapKey(SDLK_x);  // picker_x: the hexadecimal field, without typing the x
    ASSERT_TRUE(picker_->controls().field(CButtonHsvRgbHex::HEX).isEditing());
    type("ff80");
    tapKey(SDLK_RETURN);  // four digits are ignored
    EXPECT_EQ(picker_->newColor, XColor(255, 255, 255));
    tapKey(SDLK_x);
    type("ff8000");
    EXPECT_EQ(picker_->controls().field(CButtonHsvRgbHex::HEX).text, "ff8000");
    tapKey(SDLK_RETURN);
    EXPECT_FALSE(picker_->isEditing());
    EXPECT_EQ(picker_->newColor, XColor(255, 128, 0));
    EXPECT_EQ(picker_->controls().field(CButtonHsvRgbHex::HEX).valueText(), "FF8000");
    EXPECT_EQ(picker_->matrix().getWidth(), kMatrixWidth);
    // 255, 128, 0 has full saturation and full value, which puts the marker in the last column of
    // the top row.
    EXPECT_EQ(picker_->model.matrixMarker(kMatrixWidth, kRows), XPoint(kMatrixWidth - 1, 0));
    EXPECT_EQ(closed_, 0);
    tapKey(SDLK_RETURN);  // picker_ok
    EXPECT_EQ(closed_, 1);
    EXPECT_TRUE(picker_->isHidden());
    EXPECT_EQ(brushFore_, XColor(255, 128, 0));
    EXPECT_EQ(brushBack_, XColor(51, 51, 51));
}

TEST_F(PickerTest, HueOutsideItsRangeIsIgnoredAndEscapeOnlyEndsTheField) {
    open({-1, -1}, false);
    tapKey(SDLK_h);
    type("400");
    tapKey(SDLK_RETURN);
    EXPECT_EQ(picker_->newColor, XColor(51, 51, 51));
    tapKey(SDLK_r);
    type("200");
    tapKey(SDLK_ESCAPE);  // the field takes the Escape: no change, the picker stays
    EXPECT_FALSE(picker_->isEditing());
    EXPECT_FALSE(picker_->isHidden());
    EXPECT_EQ(picker_->newColor, XColor(51, 51, 51));
    tapKey(SDLK_r);
    type("200");
    tapKey(SDLK_RETURN);
    // Only red is replaced; green and blue keep the 51 of the starting colour.
    EXPECT_EQ(picker_->newColor, XColor(200, 51, 51));
    tapKey(SDLK_ESCAPE);  // now the picker closes unchanged
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(brushBack_, XColor(51, 51, 51));
}

TEST_F(PickerTest, MatrixDragIsConfirmedIntoThePaletteEntryAndRecoloursTheImage) {
    // Two cells of the entry's old colour, one in fore and one in back; only fore applies.
    art_->layer(0)->cells(0, 0) = imageCell('a', {10, 20, 30}, {1, 1, 1});
    // This cell holds the old colour only in its back, and appliesColor answers false for back, so
    // it has to survive the recolouring.
    art_->layer(0)->cells(1, 0) = imageCell('b', {1, 1, 1}, {10, 20, 30});
    open(kEntry, true, true);
    drag({10, 5}, {20, 8});
    PickerModel expected = modelOf({10, 20, 30});
    // Only the end cell of the drag matters for the expected colour, since the positions passed on
    // the way are overwritten.
    expected.setMatrixFromCell(20, 8, kMatrixWidth, kRows);
    EXPECT_EQ(picker_->model.matrixMarker(kMatrixWidth, kRows), XPoint(20, 8));
    EXPECT_EQ(picker_->newColor, expected.color());
    click(kOk);
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(palette_.colorAt(kEntry), expected.color());
    EXPECT_EQ(brushFore_, XColor(255, 255, 255));
    EXPECT_EQ(art_->layer(0)->cells(0, 0).fore, expected.color());
    EXPECT_EQ(art_->layer(0)->cells(1, 0).back, XColor(10, 20, 30));
    art_->history().undo(*art_);
    EXPECT_EQ(art_->layer(0)->cells(0, 0).fore, XColor(10, 20, 30));
}

// The slider shows the hue (mode H). Row 20 of 60 counted from the top is 100 - 20 * 100 / 60 = 66.7 %
// of the hue range from the bottom, 240 degrees: the red (200, 40, 40), of saturation 0.8 and value
// 200 / 255, keeps both and turns blue.
TEST_F(PickerTest, SliderDragIsConfirmedIntoTheBrushColour) {
    open({-1, -1}, true);
    picker_->setControlsFromColor({200, 40, 40});  // as if typed: a colour with saturation and value
    const XPoint sliderAt{kMatrixWidth + 2, 10};
    drag(sliderAt, {sliderAt.x, 20});
    EXPECT_EQ(picker_->model.sliderMarker(kRows), 20);
    EXPECT_EQ(picker_->newColor, XColor(40, 40, 200));
    click(kOk);
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(brushFore_, XColor(40, 40, 200));
    EXPECT_EQ(brushBack_, XColor(51, 51, 51));
}

// Matrix, slider and hexadecimal field all change the colour first, so that cancelling has
// something to discard. Palette entry, both brush colours and image must keep their values, and no
// undo record may appear.
TEST_F(PickerTest, CancelLeavesBrushPaletteAndImageUnchanged) {
    art_->layer(0)->cells(0, 0) = imageCell('a', {10, 20, 30}, {1, 1, 1});
    open(kEntry, true, true);
    drag({10, 5}, {30, 12});
    drag({kMatrixWidth + 2, 3}, {kMatrixWidth + 2, 40});
    tapKey(SDLK_x);
    type("123456");
    tapKey(SDLK_RETURN);
    EXPECT_EQ(picker_->newColor, XColor(0x12, 0x34, 0x56));
    click(kCancel);
    EXPECT_EQ(closed_, 1);
    EXPECT_TRUE(picker_->isHidden());
    EXPECT_EQ(palette_.colorAt(kEntry), XColor(10, 20, 30));
    EXPECT_EQ(brushFore_, XColor(255, 255, 255));
    EXPECT_EQ(brushBack_, XColor(51, 51, 51));
    EXPECT_EQ(art_->layer(0)->cells(0, 0).fore, XColor(10, 20, 30));
    EXPECT_EQ(art_->history().recordCount(), 0);
}

// The first click moves the marker to the cell and the second finds it there and confirms. The
// starting grey has no saturation, so its marker is not at column 20 and the first click cannot
// confirm by accident.
TEST_F(PickerTest, ClickOnTheMarkedMatrixCellConfirms) {
    open({-1, -1}, false);
    click({20, 8});
    EXPECT_EQ(closed_, 0);
    const XColor chosen = picker_->newColor;
    click({20, 8});
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(brushBack_, chosen);
}

TEST_F(PickerTest, SliderModeSLaysHueAlongXAndValueAlongY) {
    open({-1, -1}, true);
    picker_->setControlsFromColor({255, 128, 0});
    click({kColumns - CPickerControls::kWidth + 1, 13});  // the S toggle
    EXPECT_EQ(picker_->model.mode, PickerModel::S);
    // Switching the mode only rearranges the matrix and slider; the chosen colour stays.
    EXPECT_EQ(picker_->newColor, XColor(255, 128, 0));
    float h = 0, s = 0, v = 0;
    picker_->matrix().getBack(kMatrixWidth / 2, 0).getHSV(h, s, v);
    EXPECT_NEAR(h, 180.0f, 4.0f);          // the middle column: half the hue range
    // The tolerance is narrower than one row step of 1/60, so a top row drawn with value 1.0 would
    // fail.
    EXPECT_NEAR(v, 59.0f / 60.0f, 0.01f);  // the top row: the highest value
    EXPECT_NEAR(s, 1.0f, 0.01f);           // the slider's saturation
}

}  // namespace
