// The paint-mode sidebar and the dialogs it opens, on the whole program with real SDL events: every
// panel drawn at its place, the Image panel's buttons, the resize fields' limit and the naming of an
// unnamed image on its first save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "app/commands/CommandTable.h"
#include "app/shell/CProgram.h"
#include "app/shell/Config.h"
#include "app/shell/ImageLibrary.h"
#include "app/shell/VP.h"
#include "app/ui/CCanvas.h"
#include "app/ui/CFile.h"
#include "app/ui/CFilename.h"
#include "app/ui/CInfo.h"
#include "app/ui/CLayers.h"
#include "app/ui/CMessage.h"
#include "app/ui/CPaint.h"
#include "app/ui/CResize.h"
#include "app/ui/CSkinList.h"
#include "app/ui/CTools.h"
#include "tests/shell/ProgramWindow.h"
#include "tests/support/CaseName.h"
#include "tests/support/EngineFixture.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

// Tests here act through injected mouse and key events and judge the result in two ways: by glyphs
// read back from the root console, and by the state the panels and dialogs report. Text on the
// screen is only as new as the last frame, so a change has to be followed by a frame before
// windowText can see it. Dialog tests end by checking that stateDepth is back at 0, which fails if
// a dialog closes without giving back the input state it took.
class SidebarTest : public ProgramFixture {
protected:

    // The text the window shows from base cell (x, y) on, as many characters as expected has.
    std::string windowText(int x, int y, std::size_t length) {
        std::string text;
        // Each glyph code is narrowed to one char, which suits plain labels. The range x to x +
        // length - 1 has to lie on the row, because nothing here clips it.
        for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(root().getCell(x + static_cast<int>(i), y).glyph);
        return text;
    }
    // The cell is local to the given console. localToScreen turns it into a window cell, the glyph
    // size turns that into pixels, and the added 1 puts the point inside the cell instead of on
    // its edge. With 8 by 16 glyphs, window cell (2, 47) becomes pixel (17, 753).
    void click(const XConsole& console, XPoint cell) {
        const XPoint at = console.localToScreen(cell);
        const int px = at.x * engine().glyphWidth() + 1;
        const int py = at.y * engine().glyphHeight() + 1;
        mouseMove(px, py);
        // Hover, press and release each get a frame of their own, so the program handles them one
        // after the other as it would with a real mouse.
        runFrames(1);
        mouseButton(px, py, SDL_BUTTON_LEFT, true);
        runFrames(1);
        mouseButton(px, py, SDL_BUTTON_LEFT, false);
        runFrames(1);
    }
    void type(const std::string& text) {
        // SDL keycodes of unshifted printable keys equal their ASCII codes, so this works for
        // lower-case letters and digits. Capitals have no keycode of their own and would need a
        // modifier.
        for (char c : text) tapKey(static_cast<SDL_Keycode>(c));
    }
    std::size_t stateDepth() { return engine().commandMgr()->stateDepth(); }
};

struct TitleCase {
    const char* name;
    int x, y;  // base cell of the title's first letter
    const char* title;
};

class SidebarTitles : public SidebarTest, public ::testing::WithParamInterface<TitleCase> {};

// The paint container starts at row 1; each title sits two cells into its panel's top row.
TEST_P(SidebarTitles, EachPanelShowsItsTitleAtItsPlace) {
    runFrames(2);
    const TitleCase& c = GetParam();
    // The length comes from the expected title, so whatever the panel draws to the right of it
    // does not matter.
    EXPECT_EQ(windowText(c.x, c.y, std::string(c.title).size()), c.title);
}

// These places also fix the rows used further down: with the Image title on window row 41, row n
// of that panel is window row 41 + n, and the Info panel's first line is row 56.
INSTANTIATE_TEST_SUITE_P(Table, SidebarTitles,
                         ::testing::Values(TitleCase{"Font", 2, 1, "Font"}, TitleCase{"Tools", 2, 33, "Tools"},
                                           TitleCase{"Apply", 11, 33, "Apply"}, TitleCase{"Draw", 11, 39, "Draw"},
                                           TitleCase{"Image", 2, 41, "Image"}, TitleCase{"Layers", 2, 49, "Layers"},
                                           TitleCase{"Info", 2, 55, "Info"}),
                         caseName<TitleCase>);

TEST_F(SidebarTest, TheImagePanelListsItsButtonsAndTheInfoPanelTheImageSize) {
    runFrames(2);
    EXPECT_EQ(windowText(2, 42, 3), "New");
    EXPECT_EQ(windowText(2, 47, 4), "Exit");
    const CArt& art = vp_->canvas()->art();
    // The expected text is built from the image itself, so the test does not depend on a
    // particular start size.
    const std::string size = std::to_string(art.getWidth()) + "x" + std::to_string(art.getHeight());
    EXPECT_EQ(windowText(1, 56, size.size()), size);
    EXPECT_EQ(windowText(14, 56, 3), "-,-");  // the mouse is not over the image
}

TEST_F(SidebarTest, TheInfoPanelShowsTheCellUnderTheMouseAndItsColours) {
    // The canvas begins right of the sidebar, so three columns past kSidebarWidth and row 2 should
    // be image cell (3, 2), the cell compared below.
    const int px = (CProgram::kSidebarWidth + 3) * engine().glyphWidth() + 1;
    const int py = 2 * engine().glyphHeight() + 1;
    mouseMove(px, py);
    runFrames(2);
    EXPECT_EQ(windowText(14, 56, 3), "3,2");
    const CInfo& info = *vp_->paint()->info();
    const CInfo::Pair pair = info.shownColors();
    const XCell& cell = vp_->canvas()->art().layer(0)->getCell(3, 2);
    // Either colour may be absent, so the test stops here before dereferencing them.
    ASSERT_TRUE(pair.fore && pair.back);
    EXPECT_EQ(*pair.back, cell.back);
    EXPECT_EQ(info.valueText(cell.back, 0), std::to_string(cell.back.r));
    // The same index means another component after the switch: index 0 was red and is now hue.
    // Pure blue has hue 240 and full value.
    tapKey(SDLK_q);
    EXPECT_EQ(info.valueText(XColor(0, 0, 255), 0), "240");  // hue in degrees
    EXPECT_EQ(info.valueText(XColor(0, 0, 255), 2), "100");  // value x 100
}

TEST_F(SidebarTest, ShiftDownShiftsTheImageCells) {
    CArt& art = vp_->canvas()->art();
    // The marker sits in the top row, so one step down puts it at (0, 1). Checking (0, 0) as well
    // tells a move from a copy.
    art.layer(0)->setGlyph(0, 0, 'A');
    tapKey(SDLK_DOWN, KMOD_SHIFT);
    EXPECT_NE(art.layer(0)->getCell(0, 0).glyph, 'A');
    EXPECT_EQ(art.layer(0)->getCell(0, 1).glyph, 'A');
}

TEST_F(SidebarTest, TheExitButtonQuitsAnUnchangedSession) {
    // The start value -1 differs from the expected 0, so a button that never reaches the exit hook
    // fails the test.
    int code = -1;
    vp_->program()->setExit([&code](int c) { code = c; });
    // Row 6 of the panel is window row 47, where "Exit" is drawn.
    click(*vp_->paint()->file(), {2, 6});
    EXPECT_EQ(code, 0);
}

TEST_F(SidebarTest, TheExtendedLayersPanelHidesTheInfoPanel) {
    CPaint& paint = *vp_->paint();
    paint.layers()->setExtended(true);
    runFrames(1);
    EXPECT_TRUE(paint.info()->isHidden());
    paint.layers()->setExtended(false);
    runFrames(1);
    EXPECT_FALSE(paint.info()->isHidden());
}

TEST_F(SidebarTest, TheDrawModesShowOnTheToolsAndInfoPanelsAndLiveInTheConfiguration) {
    // Config is a single shared instance, so the modes are set to a known start here instead of
    // being assumed.
    Config& config = Config::instance();
    config.halfBlockMode = false;
    config.symmetryMode = 0;
    CPaint& paint = *vp_->paint();
    click(*paint.tools(), {2, 3});  // "Half"
    EXPECT_TRUE(config.halfBlockMode);
    EXPECT_TRUE(paint.tools()->halfBlock->isOn());
    EXPECT_EQ(vp_->message()->text(), "Half-block mode on");
    EXPECT_EQ(windowText(1, 59, 4), "Half");
    tapKey(SDLK_h);
    EXPECT_FALSE(config.halfBlockMode);
    // With the mode off the four cells must all show the same glyph, whichever one the panel uses
    // for blank. "Half" would fail, since its letters differ.
    EXPECT_EQ(windowText(1, 59, 4), std::string(4, static_cast<char>(root().getCell(1, 59).glyph)));
    // Each press moves symmetryMode one step: 0 to 1, 2 and 3, then back to 0 with the fourth
    // press below.
    for (const std::string shown : {"Sym:LR", "Sym:TB", "Sym:Both"}) {
        tapKey(SDLK_m);
        runFrames(1);
        EXPECT_EQ(windowText(6, 59, shown.size()), shown);
    }
    EXPECT_EQ(config.symmetryMode, 3);
    tapKey(SDLK_m);
    EXPECT_EQ(config.symmetryMode, 0);
}

TEST_F(SidebarTest, QFlipsTheInfoPanelToHsvAndBack) {
    tapKey(SDLK_q);
    EXPECT_FALSE(vp_->paint()->info()->rgbMode());
    EXPECT_EQ(vp_->message()->text(), "Color info: HSV");
    tapKey(SDLK_q);
    EXPECT_EQ(vp_->message()->text(), "Color info: RGB");
}

TEST_F(SidebarTest, TheResizeButtonOpensTheDialogWithTheImageSize) {
    click(*vp_->paint()->file(), {2, 2});
    ASSERT_TRUE(vp_->program()->resizeOpen());
    const CArt& art = vp_->canvas()->art();
    EXPECT_EQ(vp_->resize()->widthField().number(), art.getWidth());
    EXPECT_EQ(vp_->resize()->heightField().number(), art.getHeight());
    // The open dialog swaps the enabled domains, so canvas commands are off until Escape restores
    // the earlier state.
    EXPECT_TRUE(engine().commandMgr()->isDomainEnabled(DOMAIN_RESIZE));
    EXPECT_FALSE(engine().commandMgr()->isDomainEnabled(DOMAIN_CANVAS));
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(vp_->program()->resizeOpen());
    EXPECT_EQ(stateDepth(), 0u);
}

TEST_F(SidebarTest, NineThousandsInTheWidthFieldGiveTheLimitAndOkResizes) {
    tapKey(SDLK_r, KMOD_CTRL);
    ASSERT_TRUE(vp_->program()->resizeOpen());
    CButtonWidthHeight& width = vp_->resize()->widthField();
    tapKey(SDLK_w);
    ASSERT_TRUE(width.editing());
    // 9999 is above the limit, so ending the entry stores kMaxNumber, and the image is 2500 wide
    // after OK.
    type("9999");
    tapKey(SDLK_RETURN);
    EXPECT_FALSE(width.editing());
    EXPECT_EQ(width.number(), CButtonWidthHeight::kMaxNumber);
    EXPECT_TRUE(vp_->program()->resizeOpen());  // that Enter only ended the entry
    tapKey(SDLK_RETURN);
    EXPECT_FALSE(vp_->program()->resizeOpen());
    EXPECT_EQ(vp_->canvas()->art().getWidth(), 2500);
    EXPECT_EQ(stateDepth(), 0u);
}

TEST_F(SidebarTest, EscapeInAnEditedFieldKeepsItsNumberAndTheDialog) {
    tapKey(SDLK_r, KMOD_CTRL);
    CButtonWidthHeight& height = vp_->resize()->heightField();
    const int before = height.number();
    tapKey(SDLK_h);
    type("12");
    // Escape works in two stages: the first drops the typed 12 and leaves the dialog open, the
    // second closes the dialog.
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(height.editing());
    EXPECT_EQ(height.number(), before);
    EXPECT_TRUE(vp_->program()->resizeOpen());
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(vp_->program()->resizeOpen());
    EXPECT_EQ(stateDepth(), 0u);
}

TEST_F(SidebarTest, SavingAnUnnamedImageAsksForItsNameAndWritesIt) {
    CImages& images = vp_->library()->images();
    ASSERT_TRUE(images.currentIsUnnamed());
    tapKey(SDLK_s, KMOD_CTRL);
    ASSERT_TRUE(vp_->program()->filenameOpen());
    // Text input mode sends letters to the entry instead of to commands. Without it the "m" of
    // "moon" could step the symmetry mode.
    EXPECT_TRUE(engine().commandMgr()->textInputMode());
    type("moon");
    EXPECT_EQ(vp_->filename()->entry().getText(), "moon");
    tapKey(SDLK_RETURN);
    EXPECT_FALSE(vp_->program()->filenameOpen());
    EXPECT_FALSE(engine().commandMgr()->textInputMode());
    EXPECT_EQ(stateDepth(), 0u);
    // The path is relative, so the test relies on the working folder being the program's data
    // folder. The extension was not typed but added on saving.
    EXPECT_TRUE(std::filesystem::exists("images/moon.vl"));
    EXPECT_EQ(images.current()->imageName(), "moon");

    // A second unnamed image may not take that name; the dialog stays for another one.
    tapKey(SDLK_n, KMOD_CTRL);
    ASSERT_TRUE(images.currentIsUnnamed());
    tapKey(SDLK_s, KMOD_CTRL);
    type("moon");
    tapKey(SDLK_RETURN);
    EXPECT_TRUE(vp_->program()->filenameOpen());
    EXPECT_EQ(vp_->message()->text(), "Image with that name already exists in same dir, change or cancel");
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(vp_->program()->filenameOpen());
    // A refused name followed by Escape must leave the image as it was, still without a name.
    EXPECT_TRUE(images.currentIsUnnamed());
    EXPECT_EQ(stateDepth(), 0u);
}

TEST_F(SidebarTest, TheSaveButtonOfTheImagePanelAsksForTheName) {
    click(*vp_->paint()->file(), {2, 3});
    EXPECT_TRUE(vp_->program()->filenameOpen());
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(vp_->program()->filenameOpen());
}

TEST_F(SidebarTest, WithTheHelpOverlayOrThePickerOpenCtrlSDoesNothing) {
    tapKey(SDLK_F1);
    ASSERT_TRUE(vp_->program()->helpOpen());
    tapKey(SDLK_s, KMOD_CTRL);
    EXPECT_FALSE(vp_->program()->filenameOpen());
    tapKey(SDLK_F1);
    ASSERT_FALSE(vp_->program()->helpOpen());

    vp_->program()->openPicker({-1, -1}, true, false, 43);
    ASSERT_TRUE(vp_->program()->pickerOpen());
    tapKey(SDLK_s, KMOD_CTRL);
    EXPECT_FALSE(vp_->program()->filenameOpen());
    // Depth 1 is the picker's own state; a name dialog opened by Ctrl+S would show up here or in
    // the check above.
    EXPECT_EQ(stateDepth(), 1u);
}

}  // namespace
