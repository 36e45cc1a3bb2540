// The resizable window through the frame loop: the window manager's new size arrives as a real SDL
// window event, the program's consoles follow in whole cells and the configuration keeps the size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/browser/CBrowse.h"
#include "app/shell/ImageLibrary.h"
#include "app/ui/CCanvas.h"
#include "app/ui/CConfirm.h"
#include "app/ui/CMessage.h"
#include "app/ui/CPaint.h"
#include "tests/shell/ProgramWindow.h"
#include "tests/support/CaseName.h"

namespace {

using tabletest::caseName;

struct ResizeCase {
    const char* name;
    int pixelsW, pixelsH;  // the window's new size; the fixture's cells are 8 x 12 pixels
    int columns, rows;     // what the window then holds
};

class WindowResize : public ProgramFixture, public ::testing::WithParamInterface<ResizeCase> {
protected:
    // The fixture fonts and a wider set that fits the desktop at the start size.
    Options options() const override {
        Options o = ProgramFixture::options();
        o.fontConfig = fixtureConfig() + "\"Wide 10x12\" fixture10x12 16 16 fixture10x12 16 16 - - 1\n";
        o.extraSheets = {{"fixture10x12", 10, 12}};
        return o;
    }
    void resizeWindow(int w, int h) {
        SDL_SetWindowSize(engine().window(), w, h);
        runFrames(2);
    }
};

TEST_P(WindowResize, ViewFollowsInWholeCellsAndTheConfigurationKeepsIt) {
    const ResizeCase& c = GetParam();
    ASSERT_EQ(engine().glyphWidth(), 8);
    ASSERT_EQ(engine().glyphHeight(), 12);
    resizeWindow(c.pixelsW, c.pixelsH);
    EXPECT_EQ(engine().widthCells(), c.columns);
    EXPECT_EQ(engine().heightCells(), c.rows);
    EXPECT_EQ(root().getWidth(), c.columns);
    EXPECT_EQ(vp_->program()->getWidth(), c.columns);
    EXPECT_EQ(vp_->canvas()->getWidth(), c.columns - 18);
    EXPECT_EQ(vp_->canvas()->getHeight(), c.rows);
    EXPECT_EQ(vp_->canvas()->getPosition().x, 18);
    EXPECT_EQ(vp_->paint()->getWidth(), 18);  // the sidebar stays whole
    EXPECT_EQ(vp_->message2()->getPosition().y, c.rows - 1);
    EXPECT_EQ(vp_->library()->browse().getHeight(), CProgram::browserRows(c.rows));
    const XPoint confirm = vp_->confirm()->getPosition();
    EXPECT_GE(confirm.x, 18);
    EXPECT_LE(confirm.x + CConfirm::kWidth, c.columns);
    EXPECT_LE(confirm.y + CConfirm::kHeight, c.rows);

    // What the exit saves, so the next start opens the window at this size.
    Config::instance().save(false);
    const std::string saved = TempFolder::read("Velmora.cfg");
    EXPECT_EQ(saved.find("canvasWidth=" + std::to_string(c.columns - 18) +
                         "\ncanvasHeight=" + std::to_string(c.rows) + "\n"),
              0u)
        << saved;
}

INSTANTIATE_TEST_SUITE_P(Table, WindowResize,
                         ::testing::Values(ResizeCase{"Larger", 120 * 8, 70 * 12, 120, 70},
                                           ResizeCase{"BetweenCells", 1000, 1000, 125, 83},
                                           ResizeCase{"BelowTheMinimum", 300, 200, 60, 60},
                                           ResizeCase{"Maximised1366x768", 1366, 768, 170, 64}),
                         caseName<ResizeCase>);

// The larger view is usable at once: a click on a cell the old window did not have draws on the
// image there.
TEST_F(WindowResize, TheNewPartOfTheViewTakesClicks) {
    resizeWindow(120 * 8, 70 * 12);
    vp_->canvas()->art().resizeImage(100, 68);
    runFrames(1);
    clickCell({18 + 90, 65});
    const XPoint o = vp_->canvas()->art().getOffset();
    EXPECT_NE(vp_->canvas()->art().layer(0)->getCell(90 - o.x, 65 - o.y),
              vp_->canvas()->art().layer(0)->getCell(0, 0));
}

// A window made larger, then given a wider font, gives up the cells the desktop cannot show.
TEST_F(WindowResize, AWiderFontKeepsTheLargerWindowOnTheDesktop) {
    const int desktopW = engine().desktopWidth();
    ASSERT_GE(desktopW, 78 * 10) << "the wide set must fit at the start size";
    resizeWindow(desktopW - desktopW % 8, 62 * 12);
    const int wide = engine().widthCells();
    ASSERT_GT(wide * 10, desktopW);
    ASSERT_TRUE(engine().selectFontSet("Wide 10x12", false));
    runFrames(1);
    EXPECT_EQ(engine().widthCells(), std::max(60, desktopW / 10));
    EXPECT_EQ(engine().heightCells(), 62);
    EXPECT_EQ(vp_->canvas()->getWidth(), engine().widthCells() - 18);
    EXPECT_EQ(Config::instance().canvasWidth, engine().widthCells() - 18);
}

}  // namespace
