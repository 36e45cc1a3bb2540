// The Draw, Tools and Apply panels beside the canvas, through real clicks and keys: tool options,
// apply toggles and channel messages, colour shift mode, hovered-cell colour commands, pixel
// coordinates, and a flipped paste whose glyphs are mirrored through the font set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/CApply.h"
#include "app/ui/CDraw.h"
#include "app/ui/CTools.h"
#include "tests/ui/CanvasFixture.h"

namespace {

using painttest::Rows;

class PaintPanels : public painttest::CanvasTest {
protected:
    // If a sidebar already exists it is removed before a new one is built, so that two sets of
    // panels never answer the same click.
    void addPanels() override {
        if (sidebar_ != nullptr) root().removeSubconsole(sidebar_);
        sidebar_ = new Console(&root(), CCanvas::kSidebarWidth, kCanvas - 1, 0, 1);
        draw_ = new CDraw(sidebar_, *canvas_, Cmd::lmb, nullptr);
        tools_ = new CTools(sidebar_, *canvas_, Cmd::lmb, nullptr);
        ApplyServices services;
        // The callbacks only note what the panel asked for, so a test can check messages and
        // picker requests without a real message line or picker.
        services.message = [this](const std::string& text) { messages_.push_back(text); };
        services.openPicker = [this](bool fore) { pickerOpened_.push_back(fore); };
        apply_ = new CApply(sidebar_, *canvas_, services, nullptr);
    }
    // A frame runs after Shift goes down and another after it comes up, so both halves of the
    // right click fall within the time the key is held.
    void shiftRightClick(XPoint c) {
        pressKey(SDLK_LSHIFT);
        runFrames(1);
        pointAt(c);
        button(true, SDL_BUTTON_RIGHT);
        button(false, SDL_BUTTON_RIGHT);
        releaseKey(SDLK_LSHIFT);
        runFrames(1);
    }
    // A click on cell (x, y) of a panel.
    void clickOn(XConsole& panel, int x, int y) {
        // The cell is given in the panel's own coordinates and converted to the screen. The
        // pointer stays there afterwards, so a later action on the canvas has to move it first.
        pointer_ = panel.localToScreen({x, y});
        button(true);
        button(false);
    }

    Console* sidebar_ = nullptr;
    CDraw* draw_ = nullptr;
    CTools* tools_ = nullptr;
    CApply* apply_ = nullptr;
    std::vector<bool> pickerOpened_;
};

TEST_F(PaintPanels, ClickingTheSelectedToolAdvancesItsOption) {
    clickOn(*draw_, 2, 3);  // "Rect"
    EXPECT_EQ(canvas_->tools().selection().tool(), ToolSelection::RECT);
    EXPECT_EQ(canvas_->tools().selection().option(), 0);
    // The indicator glyph is read from the drawn button, so a frame has to run after each click
    // before it shows the new option.
    runFrames(1);
    EXPECT_EQ(draw_->button(ToolSelection::RECT).getGlyph(6, 0), 255);  // outline indicator, column 6
    clickOn(*draw_, 2, 3);
    EXPECT_EQ(canvas_->tools().selection().option(), 1);
    runFrames(1);
    EXPECT_EQ(draw_->button(ToolSelection::RECT).getGlyph(6, 0), 254);
    EXPECT_TRUE(draw_->button(ToolSelection::RECT).isOn());
    clickOn(*draw_, 2, 2);  // "Line", then again: nothing to advance
    clickOn(*draw_, 2, 2);
    EXPECT_EQ(canvas_->tools().selection().tool(), ToolSelection::LINE);
    canvas_->brush().glyph = '#';
    // Coming back from Line selects Rect without advancing it, so its option is still 1 from
    // before. That makes the drag fill the shape: row 1 reads "###." where an outline would give
    // "#.#.".
    clickOn(*draw_, 2, 3);
    drag({0, 0}, {2, 2});  // filled rect
    EXPECT_EQ(rows()[1].substr(0, 4), "###.");
}

TEST_F(PaintPanels, ApplyTogglesAndChannelMessages) {
    tapKey(SDLK_f, KMOD_SHIFT);  // apply_o_fgd
    // A reference to the live brush, so the checks below see each later toggle without fetching it
    // again.
    const Brush& brush = canvas_->brush();
    EXPECT_FALSE(brush.applyGlyph);
    EXPECT_TRUE(brush.applyFore);
    EXPECT_FALSE(brush.applyBack);
    tapKey(SDLK_f);  // apply_fgd: none left, tools write nothing
    EXPECT_FALSE(brush.appliesAnything());
    canvas_->brush().glyph = '#';
    // With no channel applied the click goes through but changes no cell.
    click({1, 1});
    EXPECT_EQ(rows(), Rows(10, ".........."));
    clickOn(*apply_, 2, 1);  // the Glyph toggle
    EXPECT_TRUE(brush.applyGlyph);
    tapKey(SDLK_g, KMOD_SHIFT | KMOD_ALT);              // channel_f_g
    tapKey(SDLK_b, KMOD_SHIFT | KMOD_CTRL | KMOD_ALT);  // channel_b_b
    // Each channel key reports the state of both colours, so the last message still carries the
    // GREEN chosen by the key before it.
    EXPECT_EQ(messages_.back(), "Foreground applies GREEN // Background applies BLUE");
    clickOn(*apply_, 7, 2);  // the fore brush colour
    // The recorded true says that the picker was opened for the fore colour.
    EXPECT_EQ(pickerOpened_, (std::vector<bool>{true}));
}

TEST_F(PaintPanels, ShiftModeButtonAndValueShiftOfAWhiteCell) {
    clickOn(*tools_, 2, 4);  // "Shft": 0 -> 1
    EXPECT_EQ(art().colorShiftMode, 1);
    runFrames(1);
    EXPECT_EQ(tools_->shift->getGlyph(6, 0), 72);  // "H"
    tapKey(SDLK_v, KMOD_SHIFT);                    // canvas_v
    EXPECT_EQ(art().colorShiftMode, 3);
    // White already has the highest value, so raising it changes nothing: the click reports that
    // and leaves no record. The grey cell next to it has room to grow.
    art().layer(0)->cells(2, 2).fore = colorWhite;
    art().layer(0)->cells(3, 2).fore = XColor(100, 100, 100);
    shiftRightClick({2, 2});  // canvas_fgd_n
    ASSERT_FALSE(messages_.empty());
    EXPECT_EQ(messages_.back(), "Foreground unchanged");
    EXPECT_EQ(art().history().recordCount(), 0);
    shiftRightClick({3, 2});
    // 100/255 is about 0.392; adding 0.05 gives 0.442, and times 255 that is 112.8, rounded to
    // 113.
    EXPECT_EQ(art().layer(0)->getFore(3, 2), XColor(113, 113, 113));  // value 100/255 + 0.05
    EXPECT_EQ(canvas_->brush().fore, XColor(113, 113, 113));
    tapKey(SDLK_z);
    EXPECT_EQ(art().layer(0)->getFore(3, 2), XColor(100, 100, 100));
}

TEST_F(PaintPanels, HsvKeysToggleBackToPaletteModeAndPixelCoordNeedsThePointerOverTheImage) {
    tapKey(SDLK_s, KMOD_SHIFT);
    EXPECT_EQ(art().colorShiftMode, 2);
    // Pressing the key of the mode that is already set returns to mode 0 instead of keeping 2.
    tapKey(SDLK_s, KMOD_SHIFT);
    EXPECT_EQ(art().colorShiftMode, 0);
    // Puts the pointer to the right of the sidebar but well outside the ten by ten image, so there
    // is no cell whose pixel position could be reported.
    pointer_ = XPoint{CCanvas::kSidebarWidth + 40, 40};
    tapKey(SDLK_F12, KMOD_CTRL);
    EXPECT_EQ(messages_.back(), "Cursor not hovering over art");
}

TEST_F(PaintPanels, PasteFlippedHorizontallyMirrorsGlyphs) {
    art().layer(0)->cells(0, 0) = imageCell('(', colorWhite, colorBlack);
    art().layer(0)->cells(1, 0) = imageCell('/', colorWhite, colorBlack);
    tapKey(SDLK_c, KMOD_CTRL);  // mode_copy
    drag({0, 0}, {1, 0});
    tapKey(SDLK_v, KMOD_CTRL);  // mode_paste
    // Paste is already selected, so the same key now advances its option.
    tapKey(SDLK_v, KMOD_CTRL);  // again: flip horizontally
    EXPECT_EQ(canvas_->tools().selection().option(), 1);
    click({5, 5});
    // Two things happen to "(/": the cells trade places, giving "/(", and each glyph is replaced
    // by its mirror image, giving "\)". Reversing the order alone would leave the shapes facing
    // the wrong way.
    EXPECT_EQ(rows()[5], ".....\\)...");
    tapKey(SDLK_z);
    EXPECT_EQ(rows()[5], "..........");
}

}  // namespace
