// The program controller driven through the real frame loop: SDL key events go through the engine's
// command manager into the console tree, and the test looks at modes, overlays, messages and cells.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands/CommandTable.h"
#include "app/shell/CProgram.h"
#include "app/shell/Config.h"
#include "app/ui/CCommands.h"
#include "app/ui/CConfirm.h"
#include "app/ui/CMessage.h"
#include "app/ui/CSkinList.h"
#include "app/ui/HelpTable.h"
#include "app/ui/PanelFrame.h"
#include "engine/CTextButton.h"
#include "engine/XLoopTimer.h"
#include "tests/shell/ProgramWindow.h"
#include "tests/support/CaseName.h"
#include "tests/support/EngineFixture.h"

namespace {

// Builds one line of skin text, such as "Dark" {0,0,0} {10,0,0} {20,0,0} and so on. Each slot gets
// its own first component, so a color check in a test can tell one slot from another.
std::string skinLine(const std::string& name) {
    std::string line = "\"" + name + "\"";
    for (int i = 0; i < CSkin::kSlotCount; ++i) line += " {" + std::to_string(i * 10) + ",0,0}";
    return line + "\n";
}

// The glyphs of one console row as text (printable ASCII as itself, anything else as its number).
std::string rowText(const XConsole& c, int y, int from = 0, int to = -1) {
    std::string s;
    // The range is half-open, and a negative end stands for the console's width.
    if (to < 0) to = c.getWidth();
    for (int x = from; x < to; ++x) {
        const int g = c.getGlyph(x, y);
        // A glyph outside printable ASCII takes several characters, as 179 becomes "<179>". An
        // offset into the result therefore equals a column only while the glyphs before it are
        // printable.
        s += (g >= 32 && g < 127) ? std::string(1, static_cast<char>(g)) : "<" + std::to_string(g) + ">";
    }
    return s;
}

class ProgramTest : public EngineFixture {
protected:
    SavedConfig savedConfig_;

    Options options() const override { return programWindow(); }

    void SetUp() override {
        EngineFixture::SetUp();
        useSkins({"Dark", "Light", "Amber"});
        XConsole& r = root();
        const int w = r.getWidth();
        const int h = r.getHeight();
        program_ = new CProgram(&r);
        paint_ = new Console(&r, CProgram::kSidebarWidth, h - 1, 0, 1);
        browse_ = new Console(&r, CProgram::kSidebarWidth, h - 1, 0, 1);
        canvas_ = new Console(&r, w - CProgram::kSidebarWidth, h, CProgram::kSidebarWidth, 0);
        help_ = new CCommands(&r, w, h, [this] { program_->toggleHelpOverlay(); });
        help_->setRows(helpTable());
        message_ = new CMessage(&r, CProgram::kSidebarWidth, 0, w - CProgram::kSidebarWidth, h,
                                CMessage::Placement::Top, &Config::instance().messageDuration);
        confirm_ = new CConfirm(&r, CProgram::kSidebarWidth, w - CProgram::kSidebarWidth, h);
        program_->setConsoles({paint_, browse_, canvas_, help_, confirm_});
        program_->setExit([this](int code) { quitCode_ = code; });
        program_->createModeButtons();
        CTextButton::setSkinSource([](int slot) { return CSkinList::color(slot); });
        runFrames(1);
    }
    void TearDown() override {
        CTextButton::setSkinSource({});
        EngineFixture::TearDown();
        CSkinList::instance().clear();
    }

    // Loads one line per name through the real parser. The ASSERT ends only this helper, not the
    // test that called it.
    void useSkins(const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& n : names) text += skinLine(n);
        std::istringstream in(text);
        ASSERT_TRUE(CSkinList::instance().readSkins(in));
    }

    CProgram* program_ = nullptr;
    Console* paint_ = nullptr;
    Console* browse_ = nullptr;
    Console* canvas_ = nullptr;
    CCommands* help_ = nullptr;
    CMessage* message_ = nullptr;
    CConfirm* confirm_ = nullptr;
    std::optional<int> quitCode_;
};

TEST_F(ProgramTest, RegistersEveryDomainWithTheDialogDomainsOff) {
    XCommandMgr& mgr = *engine().commandMgr();
    ASSERT_EQ(mgr.domainCount(), kProgramDomainCount);
    for (int d = 0; d < kProgramDomainCount; ++d)
        EXPECT_EQ(mgr.isDomainEnabled(d), kDomainEnabledAtStart[d]) << d;
    // Other errors may be logged during setup; only those naming the constructor or command
    // registration fail the test.
    for (const std::string& e : messages(JLog::ERROR)) {
        EXPECT_EQ(e.find("CProgram()"), std::string::npos) << e;
        EXPECT_EQ(e.find("XCommandMgr::addCommand()"), std::string::npos) << e;
    }
    EXPECT_TRUE(logged("Initializing input domains and commands"));
    EXPECT_EQ(XConsole::inlineColors[3], colorBlack);
}

TEST_F(ProgramTest, TabTogglesPaintAndBrowse) {
    ASSERT_TRUE(program_->paintMode());
    tapKey(SDLK_TAB);
    EXPECT_FALSE(program_->paintMode());
    EXPECT_TRUE(paint_->isHidden());
    EXPECT_FALSE(browse_->isHidden());
    tapKey(SDLK_TAB);
    EXPECT_TRUE(program_->paintMode());
    EXPECT_FALSE(paint_->isHidden());
    EXPECT_TRUE(browse_->isHidden());
}

TEST_F(ProgramTest, OnlyTheUnselectedModeButtonSwitchesTheMode) {
    const int gw = engine().glyphWidth();
    const int gh = engine().glyphHeight();
    // Aims one pixel inside the left edge of the column and halfway down row 0. With glyphs 8
    // pixels wide, column 12 gives x = 97. Press and release are both sent before the frame runs.
    auto click = [&](int column) {
        mouseMove(column * gw + 1, gh / 2);
        mouseButton(column * gw + 1, gh / 2, SDL_BUTTON_LEFT, true);
        mouseButton(column * gw + 1, gh / 2, SDL_BUTTON_LEFT, false);
        runFrames(1);
    };
    // The bar starts at column 4, which puts PAINT on columns 5 to 9, the divider on 10 and BROWSE
    // on 11 to 16. The click columns below come from this.
    EXPECT_EQ(rowText(root(), 0, 4, 18), "[PAINT|BROWSE]");
    EXPECT_EQ(root().getFore(5, 0), CSkinList::color(SKIN_HEADING));  // selected
    EXPECT_EQ(root().getFore(11, 0), CSkinList::color(SKIN_LABEL));
    click(6);  // PAINT, already selected
    EXPECT_TRUE(program_->paintMode());
    click(12);  // BROWSE
    EXPECT_FALSE(program_->paintMode());
    EXPECT_FALSE(browse_->isHidden());
    // A repeated click must leave browse mode on; a button that merely toggled would switch back
    // to paint here.
    click(12);
    EXPECT_FALSE(program_->paintMode());
    click(5);
    EXPECT_TRUE(program_->paintMode());
}

struct CloseCase {
    const char* name;
    SDL_Keycode key;
    Uint16 mods;
};
using tabletest::caseName;
using tabletest::PrintTo;

// ProgramTest already brings in the gtest base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class HelpOverlay : public ProgramTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(HelpOverlay, OpensOnF1AndClosesOnTheNextPressOnly) {
    tapKey(SDLK_F1);
    ASSERT_TRUE(program_->helpOpen()) << "the opening press must not close it again";
    EXPECT_TRUE(paint_->isHidden());
    EXPECT_TRUE(canvas_->isHidden());
    XCommandMgr& mgr = *engine().commandMgr();
    // Opening help saves one command state and switches the domains. Closing must return the depth
    // to 0 and every domain to its starting value, or the program's keys would stay dead.
    EXPECT_EQ(mgr.stateDepth(), 1u);
    EXPECT_FALSE(mgr.isDomainEnabled(DOMAIN_PROGRAM));
    EXPECT_TRUE(mgr.isDomainEnabled(DOMAIN_HELP));

    tapKey(GetParam().key, GetParam().mods);
    EXPECT_FALSE(program_->helpOpen());
    EXPECT_FALSE(paint_->isHidden());
    EXPECT_FALSE(canvas_->isHidden());
    EXPECT_EQ(mgr.stateDepth(), 0u);
    for (int d = 0; d < kProgramDomainCount; ++d)
        EXPECT_EQ(mgr.isDomainEnabled(d), kDomainEnabledAtStart[d]) << d;
}

INSTANTIATE_TEST_SUITE_P(Table, HelpOverlay,
                         ::testing::Values(CloseCase{"F1", SDLK_F1, KMOD_NONE},
                                           CloseCase{"QuestionMark", SDLK_SLASH, KMOD_SHIFT},
                                           CloseCase{"Escape", SDLK_ESCAPE, KMOD_NONE}),
                         caseName<CloseCase>);

TEST_F(ProgramTest, HelpOpensInBrowseModeAndHidesTheBrowser) {
    tapKey(SDLK_TAB);
    tapKey(SDLK_SLASH, KMOD_SHIFT);
    ASSERT_TRUE(program_->helpOpen());
    EXPECT_TRUE(browse_->isHidden());
    EXPECT_TRUE(paint_->isHidden());
    // The mouse closes help as well, and the mode from before it opened has to come back: browser
    // shown, paint panel still hidden.
    mouseButton(40, 40, SDL_BUTTON_LEFT, true);
    mouseButton(40, 40, SDL_BUTTON_LEFT, false);
    runFrames(1);
    EXPECT_FALSE(program_->helpOpen());
    EXPECT_FALSE(browse_->isHidden());
    EXPECT_TRUE(paint_->isHidden());
}

TEST_F(ProgramTest, ProgramKeysDoNothingWhileHelpIsOpen) {
    tapKey(SDLK_F1);
    tapKey(SDLK_TAB);
    tapKey(SDLK_F4);
    // Tab would have left paint mode and F4 would have moved the skin index to 1, so both values
    // show that the keys were swallowed.
    EXPECT_TRUE(program_->paintMode());
    EXPECT_EQ(CSkinList::instance().currentIndex(), 0);
}

TEST_F(ProgramTest, F4CyclesSkinsIntoTheConfigurationAndWraps) {
    // Starts on Amber, the last of three, so a single F4 has to wrap from index 2 to 0.
    ASSERT_TRUE(CSkinList::instance().setCurrent(2));
    tapKey(SDLK_F4);
    EXPECT_EQ(CSkinList::instance().currentIndex(), 0);
    EXPECT_EQ(Config::instance().startSkin, "Dark");
    EXPECT_EQ(message_->text(), "Skin: Dark");
    EXPECT_FALSE(message_->isHidden());
}

TEST_F(ProgramTest, F4WithOneSkinKeepsItAndShowsItsName) {
    // The list is cleared first so that the new skin is the only entry and F4 has nowhere else to
    // go.
    CSkinList::instance().clear();
    useSkins({"High Contrast"});
    tapKey(SDLK_F4);
    EXPECT_EQ(CSkinList::instance().currentIndex(), 0);
    EXPECT_EQ(message_->text(), "Skin: High Contrast");
    EXPECT_NE(rowText(*message_, 0).find("Skin: High Contrast"), std::string::npos);
}

TEST_F(ProgramTest, MessagesHideAfterTheirDurationAndNeverShowWithZero) {
    Config::instance().messageDuration = 500;
    tapKey(SDLK_F4);
    ASSERT_FALSE(message_->isHidden());
    // Ten frames of 100 add up to 1000, well past the duration of 500.
    runFrames(10, 100);
    EXPECT_TRUE(message_->isHidden());

    Config::instance().messageDuration = 0;
    // This press moves on from Light to Amber, but with a duration of zero the message is dropped
    // before its text is stored, so the old text remains.
    tapKey(SDLK_F4);
    EXPECT_TRUE(message_->isHidden());
    EXPECT_EQ(message_->text(), "Skin: Light");  // the text of the last message actually shown
}

TEST_F(ProgramTest, AWideMessageWrapsOntoASecondRow) {
    // Adds five characters at a time until the text is wider than the console. With "last"
    // appended it is 5 to 9 characters too long for one row, which needs a second row but not a
    // third.
    std::string text;
    while (static_cast<int>(text.size()) <= message_->getWidth()) text += "word ";
    text += "last";
    message_->show(text);
    runFrames(1);
    EXPECT_EQ(message_->getHeight(), 2);
    EXPECT_NE(rowText(*message_, 1).find("last"), std::string::npos);
}

TEST_F(ProgramTest, AltOFlipsTheOvalMethodWithItsMessage) {
    // Sets a known start, since the key only flips the value and the expected messages depend on
    // the direction.
    Config::instance().ovalFromCenter = true;
    tapKey(SDLK_o, KMOD_ALT);
    EXPECT_FALSE(Config::instance().ovalFromCenter);
    EXPECT_EQ(message_->text(), "Ovals now drawn from corner");
    tapKey(SDLK_o, KMOD_ALT);
    EXPECT_TRUE(Config::instance().ovalFromCenter);
    EXPECT_EQ(message_->text(), "Ovals now drawn from center");
}

TEST_F(ProgramTest, FrameRateKeysToggleDisplayAndCap) {
    XFrameRate& rate = engine().frameRate();
    // The starting values are remembered rather than assumed. The cap must return to its old value
    // on the second press, so it alternates between two settings.
    const bool shown = rate.showRate;
    const int cap = rate.cap;
    tapKey(SDLK_F5);
    EXPECT_NE(rate.showRate, shown);
    tapKey(SDLK_F5, KMOD_CTRL);
    EXPECT_NE(rate.cap, cap);
    tapKey(SDLK_F5, KMOD_CTRL);
    EXPECT_EQ(rate.cap, cap);
}

TEST_F(ProgramTest, AltF4QuitsWithCodeZero) {
    tapKey(SDLK_F4, KMOD_ALT);
    // An empty optional never equals 0, so this also proves that the exit callback ran.
    EXPECT_EQ(quitCode_, 0);
}

TEST_F(ProgramTest, AltF4WithAnUnsavedImageAsksBeforeQuitting) {
    Config::instance().confirmUnsavedChanges = true;
    program_->setImages({[] { return 1; }, [] { return true; }, {}});
    tapKey(SDLK_F4, KMOD_ALT);
    EXPECT_FALSE(quitCode_.has_value());
    ASSERT_TRUE(program_->confirmOpen());
    EXPECT_EQ(confirm_->text(), "Exit with 1 unsaved image?");
    EXPECT_EQ(rowText(*confirm_, 0, 2, 15), "Are you sure?");
    EXPECT_EQ(rowText(*confirm_, 2, 2, 28), "Exit with 1 unsaved image?");
    XCommandMgr& mgr = *engine().commandMgr();
    EXPECT_TRUE(mgr.isDomainEnabled(DOMAIN_CONFIRM));
    EXPECT_FALSE(mgr.isDomainEnabled(DOMAIN_PROGRAM));

    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(program_->confirmOpen());
    EXPECT_EQ(mgr.stateDepth(), 0u);
    EXPECT_TRUE(mgr.isDomainEnabled(DOMAIN_PROGRAM));

    // Confirmed, the exit is the orderly one: the images are given up, the session's settings saved.
    tapKey(SDLK_F4, KMOD_ALT);
    tapKey(SDLK_RETURN);
    EXPECT_EQ(quitCode_, 0);
}

TEST_F(ProgramTest, TheConfirmationNamesAtMostNineImages) {
    Config::instance().confirmUnsavedChanges = true;
    program_->setImages({[] { return 12; }, [] { return true; }, {}});
    tapKey(SDLK_F4, KMOD_ALT);
    // Twelve images are reported, but the number shown stops at 9.
    EXPECT_EQ(confirm_->text(), "Exit with 9 unsaved images?");
}

TEST_F(ProgramTest, WithoutConfirmationUnsavedImagesDoNotStopAQuit) {
    Config::instance().confirmUnsavedChanges = false;
    program_->setImages({[] { return 2; }, [] { return true; }, {}});
    tapKey(SDLK_F4, KMOD_ALT);
    EXPECT_FALSE(program_->confirmOpen());
    EXPECT_EQ(quitCode_, 0);
}

TEST_F(ProgramTest, DrawsTheLeftPanelFrameRows) {
    const int h = program_->getHeight();
    // The program's own cells hold only the brackets and the bar. The gaps of five and six blanks
    // are where PAINT and BROWSE show in the root console.
    EXPECT_EQ(rowText(*program_, 0, 4, 18), "[     |      ]");
    // At the default height the bottom rows belong to the Info panel: no version lines over it.
    EXPECT_EQ(rowText(*program_, h - 2, 0, 13), std::string(13, ' '));
    EXPECT_EQ(program_->getFore(4, 0), CSkinList::color(SKIN_TEXT));
    EXPECT_EQ(program_->getBack(0, h - 1), colorKey);
    EXPECT_EQ(program_->getBack(0, 1), colorKey);
    EXPECT_EQ(program_->getBack(30, 5), colorKey);  // transparent over the canvas

    program_->setImages({[] { return 3; }, [] { return true; }, {}});
    runFrames(1);
    // Paint mode marks unsaved images with a star only; after Tab the same cell shows their
    // number.
    EXPECT_EQ(rowText(*program_, 0, 0, 4), "*   ");
    tapKey(SDLK_TAB);
    EXPECT_EQ(rowText(*program_, 0, 0, 4), "3   ");
    // Browse mode covers the two rows above the image browser, where the paint panels were.
    EXPECT_EQ(program_->getBack(0, 1), CSkinList::color(SKIN_BACK));
    EXPECT_EQ(program_->getBack(17, 2), CSkinList::color(SKIN_BACK));
    // The cover ends at row 2. From row 3 on the background is the color key again, so the browser
    // below shows through.
    EXPECT_EQ(program_->getBack(0, 3), colorKey);
    EXPECT_EQ(program_->getFore(0, 0), CSkinList::color(SKIN_LAYERS));
}

TEST_F(ProgramTest, HelpOverlayShowsTheWholeTableAboveTheManualHint) {
    tapKey(SDLK_F1);
    const int h = help_->getHeight();
    ASSERT_EQ(help_->getWidth(), 78);  // the default window
    EXPECT_NE(rowText(*help_, 0).find("Velmora v1.70"), std::string::npos);
    EXPECT_NE(rowText(*help_, h - 1).find(CCommands::kManualHint), std::string::npos);
    // The divider sits left of the middle so the longest description shows whole.
    const int divider = static_cast<int>(rowText(*help_, 3).find("<179>"));
    ASSERT_GT(divider, 0);
    EXPECT_LE(divider, help_->getWidth() / 2);
    EXPECT_EQ(help_->getGlyph(divider, h - 4), 179);
    EXPECT_NE(help_->getGlyph(divider, h - 3), 179);
    // 59 rows fit the 57 rows above the hint once both leading spacers give way: "Font" on row 2.
    EXPECT_EQ(rowText(*help_, 2, divider + 2, divider + 6), "Font");
    EXPECT_EQ(help_->getFore(divider + 2, 2), CSkinList::color(SKIN_HEADING));
    EXPECT_EQ(rowText(*help_, h - 2, divider - 3, divider - 1), "F3");
    EXPECT_EQ(rowText(*help_, h - 2, divider + 2, divider + 9), "Options");
    // Every key hint and description shows whole on its row.
    int y = 0;
    for (const HelpRow& row : helpTable()) {
        const std::string shown = rowText(*help_, y++);
        EXPECT_NE(shown.find(row.keys), std::string::npos) << row.keys;
        EXPECT_NE(shown.find(row.action), std::string::npos) << row.action;
    }
}

TEST_F(ProgramTest, PanelFramesInBothLineSets) {
    Console panel(&root(), 10, 3, 0, 0);
    // The last argument leaves that many blanks in the bottom edge, between glyphs 180 and 195.
    // Here it is 2, and the frame still fills all ten columns.
    drawPanelFrame(panel, "Info", 2);
    EXPECT_EQ(rowText(panel, 0), "<218><180>Info<195><196><196><191>");
    EXPECT_EQ(rowText(panel, 1), "<179>        <179>");
    EXPECT_EQ(rowText(panel, 2), "<192><196><196><196><196><180>  <195><217>");
    EXPECT_EQ(panel.getFore(2, 0), CSkinList::color(SKIN_TITLE));
    EXPECT_EQ(panel.getFore(0, 0), CSkinList::color(SKIN_FRAME));

    drawPanelFrame(panel, "", 0, SKIN_TITLE, SKIN_FRAME, PanelLines::Double);
    EXPECT_EQ(rowText(panel, 0), "<201><205><205><205><205><205><205><205><205><187>");
    EXPECT_EQ(rowText(panel, 2), "<200><205><205><205><205><205><205><205><205><188>");
    // Ten columns less two corners and two title brackets leave six, so the title is cut to "A
    // long".
    drawPanelFrame(panel, "A long title", 0, SKIN_TITLE, SKIN_FRAME, PanelLines::Double);
    EXPECT_EQ(rowText(panel, 0), "<201><185>A long<204><187>");
}

}  // namespace
