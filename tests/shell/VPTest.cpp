// The program object on a running headless engine: what initialize() builds and logs, and the hooks
// it installs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "app/commands/CommandTable.h"
#include "app/document/CArt.h"
#include "app/document/ImageCells.h"
#include "app/io/BinFormat.h"
#include "app/io/Sauce.h"
#include "app/io/TextModeColors.h"
#include "app/io/XBinFormat.h"
#include "app/shell/CProgram.h"
#include "app/shell/Config.h"
#include "app/shell/ImageLibrary.h"
#include "app/shell/VP.h"
#include "app/ui/CCanvas.h"
#include "app/ui/HelpTable.h"
#include "app/ui/CCommands.h"
#include "app/ui/CMessage.h"
#include "app/ui/CPaint.h"
#include "app/ui/CPalette.h"
#include "app/ui/CSkinList.h"
#include "engine/CTextButton.h"
#include "tests/shell/ProgramWindow.h"
#include "tests/support/EngineFixture.h"

namespace {

using VPTest = ProgramFixture;

// Construction order is checked through the log: the INFO messages are reduced to the expected
// lines and compared as a whole list. A line that is missing, repeated or out of place fails the
// test, while a new console whose line is not listed here goes unnoticed, so extend the list when
// adding one.
TEST_F(VPTest, BuildsTheProgramInItsLoggedOrder) {
    const std::vector<std::string> expected = {"Initializing program | VP::initialize()",
                                               "Mapping font glyphs",
                                               "Creating game consoles",
                                               "Creating CProgram | CProgram()",
                                               "Initializing input domains and commands",
                                               "Loading inline colors",
                                               "Creating top-level consoles",
                                               "...CPaint",
                                               "...CBrowse",
                                               "...CCanvas",
                                               "...CPicker",
                                               "...CFilename",
                                               "...CResize",
                                               "...CConfirm",
                                               "...COptions",
                                               "...CCommands",
                                               "...CMessage",
                                               "...CMessage 2"};
    // The program's own lines, in order; the panels may log their own in between.
    std::vector<std::string> got;
    for (const std::string& m : messages(JLog::INFO)) {
        if (std::find(expected.begin(), expected.end(), m) != expected.end()) got.push_back(m);
    }
    EXPECT_EQ(got, expected);
    // The static instance pointers must refer to the objects this program built, since other code
    // reaches them that way.
    EXPECT_EQ(CProgram::instance(), vp_->program());
    EXPECT_EQ(CMessage::instance(), vp_->message());
    EXPECT_EQ(vp_->help()->rows().size(), helpTable().size());
}

// Closing the window has to take down the overlay first and then leave: help closed, no input
// state left on the stack, and exit code 0 because nothing is unsaved.
TEST_F(VPTest, F1OpensTheHelpOverlayAndAWindowCloseClosesItAndQuits) {
    tapKey(SDLK_F1);
    ASSERT_TRUE(vp_->program()->helpOpen());
    pushQuit();
    runFrames(1);
    EXPECT_FALSE(vp_->program()->helpOpen());
    EXPECT_EQ(engine().commandMgr()->stateDepth(), 0u);
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(VPTest, AWindowCloseWithUnsavedImagesOpensTheConfirmationOnce) {
    Config::instance().confirmUnsavedChanges = true;
    // These hooks replace the real image queries. The first reports two unsaved images, so the
    // confirmation is needed without editing anything.
    vp_->program()->setImages({[] { return 2; }, [] { return true; }, {}});
    pushQuit();
    runFrames(1);
    // The second close arrives while the confirmation is already open. Depth 1 shows that it did
    // not stack another dialog, and the missing exit code that it did not quit either.
    pushQuit();
    runFrames(1);
    EXPECT_FALSE(exitCode().has_value());
    EXPECT_TRUE(vp_->program()->confirmOpen());
    EXPECT_EQ(engine().commandMgr()->stateDepth(), 1u);
}

TEST_F(VPTest, TabShowsTheImageBrowserAndImageStepsNameTheImage) {
    CBrowse& browse = vp_->library()->browse();
    EXPECT_TRUE(browse.isHidden());
    tapKey(SDLK_TAB);
    EXPECT_FALSE(browse.isHidden());
    tapKey(SDLK_DOWN, KMOD_CTRL);
    // The expected name is read after the key press, so it is that of the image the step arrived
    // at.
    EXPECT_EQ(vp_->message()->text(), "Showing " + vp_->library()->images().current()->imageName());
    tapKey(SDLK_TAB);
    EXPECT_TRUE(browse.isHidden());
}

TEST_F(VPTest, AClickOnTheCanvasDrawsIntoTheEditedImageAndZUndoesIt) {
    CArt& art = vp_->canvas()->art();
    const int gw = engine().glyphWidth();
    const int gh = engine().glyphHeight();
    // Two columns past the sidebar and row 2 give image cell (2, 2); the added 1 keeps the point
    // inside the cell.
    const int px = (CProgram::kSidebarWidth + 2) * gw + 1;
    const int py = 2 * gh + 1;
    // The cell is copied, because drawing changes the layer in place and a reference would show
    // the new contents.
    const XCell before = art.layer(0)->getCell(2, 2);
    mouseMove(px, py);
    runFrames(1);
    mouseButton(px, py, SDL_BUTTON_LEFT, true);
    runFrames(1);
    mouseButton(px, py, SDL_BUTTON_LEFT, false);
    runFrames(1);
    const XCell after = art.layer(0)->getCell(2, 2);
    // One changed part is enough, so the test does not depend on which of glyph, foreground and
    // background the tool applies.
    EXPECT_FALSE(after.glyph == before.glyph && after.fore == before.fore && after.back == before.back);
    tapKey(SDLK_z);
    const XCell undone = art.layer(0)->getCell(2, 2);
    EXPECT_EQ(undone.back, before.back);
    EXPECT_EQ(undone.glyph, before.glyph);
}

TEST_F(VPTest, ShiftKeypadMovesEveryCellOfTheImageAndZUndoesIt) {
    CArt& art = vp_->canvas()->art();
    XCell marked = art.layer(0)->getCell(2, 2);
    marked.glyph = 65;
    marked.fore = colorWhite;
    marked.back = colorBlack;
    // The marker is written straight into the layer, ahead of the shift. The undo below must
    // therefore take back only the shift and bring the marker back to (2, 2).
    art.layer(0)->putCell(2, 2, marked);
    tapKey(SDLK_KP_6, KMOD_LSHIFT);  // every layer one cell east
    EXPECT_EQ(art.layer(0)->getCell(3, 2).glyph, 65);
    EXPECT_NE(art.layer(0)->getCell(2, 2).glyph, 65);
    tapKey(SDLK_z);
    EXPECT_EQ(art.layer(0)->getCell(2, 2).glyph, 65);
}

TEST_F(VPTest, ASecondClickOnAPaletteColourOpensThePickerAndEscapeClosesIt) {
    const XPoint cell = vp_->paint()->palette().colors().localToScreen({0, 0});
    const int px = cell.x * engine().glyphWidth() + 1;
    const int py = cell.y * engine().glyphHeight() + 1;
    // Both clicks hit the same palette cell, and the second one opens the picker. Move, press and
    // release share a frame here, but each click has its own, so the two are not merged.
    for (int i = 0; i < 2; ++i) {
        mouseMove(px, py);
        mouseButton(px, py, SDL_BUTTON_LEFT, true);
        mouseButton(px, py, SDL_BUTTON_LEFT, false);
        runFrames(1);
    }
    ASSERT_TRUE(vp_->program()->pickerOpen());
    XCommandMgr& mgr = *engine().commandMgr();
    EXPECT_TRUE(mgr.isDomainEnabled(DOMAIN_PICKER));
    EXPECT_FALSE(mgr.isDomainEnabled(DOMAIN_PAINT));
    EXPECT_TRUE(vp_->canvas()->isHidden());
    EXPECT_TRUE(vp_->paint()->isHidden());
    tapKey(SDLK_s, KMOD_CTRL);  // program keys stay off while the picker is open
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(vp_->program()->pickerOpen());
    // A single Escape must empty the stack, which also shows that Ctrl+S put no dialog of its own
    // on it.
    EXPECT_EQ(mgr.stateDepth(), 0u);
    EXPECT_FALSE(vp_->canvas()->isHidden());
    EXPECT_FALSE(vp_->paint()->isHidden());
}

TEST_F(VPTest, AltOReachesTheCanvasOvalSetting) {
    const bool before = vp_->canvas()->settings().paint.ovalFromCenter;
    tapKey(SDLK_o, KMOD_ALT);
    EXPECT_NE(vp_->canvas()->settings().paint.ovalFromCenter, before);
}

TEST_F(VPTest, AFontSetChangeBecomesTheStartFontAndIsShown) {
    const std::string before = engine().fonts().currentSet()->name;
    engine().nextFontSet();
    // The data folder has to offer at least two usable font sets. With one, the name would not
    // change and the checks below would prove nothing about the hook.
    ASSERT_NE(engine().fonts().currentSet()->name, before);
    const std::string name = engine().fonts().currentSet()->name;
    EXPECT_EQ(Config::instance().startFont, name);
    EXPECT_EQ(vp_->message()->text(), "Font set: " + name);
}

TEST_F(VPTest, DestroyingTheProgramObjectClearsTheSkins) {
    // Without skins loaded beforehand, the count of 0 after the reset would mean nothing.
    ASSERT_GT(CSkinList::instance().count(), 0);
    // From here on vp_ is empty, so only the static accessors may be used.
    vp_.reset();
    EXPECT_EQ(CSkinList::instance().count(), 0);
    EXPECT_EQ(VP::instance(), nullptr);
}

TEST_F(VPTest, EngineButtonsDrawWithTheCurrentSkin) {
    for (int slot : {0, 3, 4, 5, 6}) EXPECT_EQ(CTextButton::skinColor(slot), CSkinList::color(slot)) << slot;
    // After moving to the next skin the engine's buttons must follow, which fails if they keep the
    // colours set at start.
    CSkinList::instance().next();
    EXPECT_EQ(CTextButton::skinColor(6), CSkinList::color(6));
}

}  // namespace

namespace {

// Binary mode keeps carriage returns and escape bytes as written. A file that cannot be opened
// gives an empty string, which then fails the caller's checks.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(VPTest, CtrlAExportsAnEightyColumnImageAsAnsiArt) {
    CArt& art = vp_->canvas()->art();
    const std::string file = vp_->library()->images().rootPath + "/unnamed.ans";
    // Another width is written too, with a SAUCE record that gives it.
    art.resizeImage(40, 2);
    tapKey(SDLK_a, KMOD_CTRL);
    EXPECT_EQ(vp_->message()->text(), "Exported " + file);
    const std::optional<SauceParse> sauce = parseSauce(readFile(file));
    ASSERT_TRUE(sauce.has_value());
    EXPECT_EQ(sauce->record.tInfo[0], 40);
    // The first export is removed so that the bytes read below can only come from a later one.
    std::filesystem::remove(file);
    art.resizeImage(80, 2);
    // Both rows start as black blanks, so everything not overwritten below is blank to the end of
    // the row.
    for (int x = 0; x < 80; ++x) {
        for (int y = 0; y < 2; ++y) art.layer(0)->putCell(x, y, imageCell(32, colorBlack, colorBlack));
    }
    // Spaces typed in the colour of the letters around them.
    for (int x = 1; x < 11; ++x) art.layer(0)->putCell(x, 0, imageCell(32, colorWhite, colorBlack));
    // With "a" in column 0 and "b" in column 11, the ten spaces in columns 1 to 10 lie between
    // them. They are written either as a cursor move of 10 or as ten real spaces.
    art.layer(0)->putCell(0, 0, imageCell('a', colorWhite, colorBlack));
    art.layer(0)->putCell(11, 0, imageCell('b', colorWhite, colorBlack));
    // ansOutputNoCursorShift is read at each export.
    for (const bool spaces : {false, true}) {
        Config::instance().ansOutputNoCursorShift = spaces;
        tapKey(SDLK_a, KMOD_CTRL);
        EXPECT_EQ(vp_->message()->text(), "Exported " + file);
        const std::string bytes = readFile(file);
        // rfind with position 0 looks only at the start of the text, so this tests for a prefix.
        EXPECT_EQ(bytes.rfind("\x1b[s\x1b[0m\x1b[=3h", 0), 0u) << bytes;
        // The line end follows "b" at once: the 68 blanks in columns 12 to 79 are not written.
        EXPECT_NE(bytes.find(spaces ? "a          b\r\n" : "a\x1b[10Cb\r\n"), std::string::npos) << bytes;
        // The blank second row is reduced to a bare line end. As these are the last bytes, no
        // SAUCE record follows at 80 columns.
        EXPECT_EQ(bytes.substr(bytes.size() - 5), "b\r\n\r\n");
    }
}

}  // namespace

namespace {

TEST_F(VPTest, ShiftCtrlXAndShiftCtrlBExportXBinAndBin) {
    CArt& art = vp_->canvas()->art();
    art.resizeImage(6, 2);
    for (int x = 0; x < 6; ++x) {
        // Each column gets its own letter, "a" to "f", so a wrong width or cell order shows up as
        // a wrong letter.
        for (int y = 0; y < 2; ++y) art.layer(0)->putCell(x, y, imageCell('a' + x, kPcColors[12], kPcColors[1]));
    }
    const std::string base = vp_->library()->images().rootPath + "/unnamed";
    tapKey(SDLK_x, static_cast<Uint16>(KMOD_CTRL | KMOD_SHIFT));
    EXPECT_EQ(vp_->message()->text(), "Exported " + base + ".xb");
    XBinImport xb;
    ASSERT_TRUE(parseXBin(readFile(base + ".xb"), "unnamed.xb", 256, xb));
    tapKey(SDLK_b, static_cast<Uint16>(KMOD_CTRL | KMOD_SHIFT));
    EXPECT_EQ(vp_->message()->text(), "Exported " + base + ".bin");
    BinImport bin;
    // Not 160 cells wide: the file says its width in a SAUCE record.
    ASSERT_TRUE(parseBin(readFile(base + ".bin"), kBinDefaultWidth, "unnamed.bin", 256, bin));
    for (const CellImage* image : {&xb.image, &bin.image}) {
        ASSERT_EQ(image->width, 6);
        ASSERT_EQ(image->height, 2);
        // Column 4 holds "a" + 4 = "e". Row 1 is used because a cell there is found only if the
        // reader splits the rows at the right width.
        EXPECT_EQ(image->at(4, 1), (CellImageCell{'e', kPcColors[12], kPcColors[1]}));
    }
}

}  // namespace

namespace {

TEST_F(VPTest, CtrlAWritesForTerminalsWhenTheAnsiSettingsAskForIt) {
    CArt& art = vp_->canvas()->art();
    art.resizeImage(3, 1);
    // The first two cells share their colours, so the expected output sets colours once and writes
    // both characters after it. The third cell has the transparent background.
    art.layer(0)->putCell(0, 0, imageCell('A', XColor(1, 2, 3), XColor(200, 100, 50)));
    art.layer(0)->putCell(1, 0, imageCell(219, XColor(1, 2, 3), XColor(200, 100, 50)));
    art.layer(0)->putCell(2, 0, imageCell(32, colorWhite, colorKey));
    const std::string file = vp_->library()->images().rootPath + "/unnamed.ans";
    Config& config = Config::instance();
    config.ansOutputColors = 24;
    config.ansOutputUTF8 = true;
    tapKey(SDLK_a, KMOD_CTRL);
    EXPECT_EQ(vp_->message()->text(), "Exported " + file);
    // Any width, exact colours, the full block through the font set's table; the transparent cell at
    // the row's end left to the terminal.
    EXPECT_EQ(readFile(file), "\x1b[0m\x1b[38;2;1;2;3;48;2;200;100;50mA\xe2\x96\x88\x1b[0m\r\n");
    // Each component goes to the nearest level of the xterm cube (0, 95, 135, 175, 215, 255): 200
    // to 215, 100 to 95 and 50 to 95. Those are levels 4, 1 and 1, giving entry 16 + 36 * 4 + 6 *
    // 1 + 1 = 167. With UTF-8 off, glyph 219 stays the single byte 0xdb.
    config.ansOutputColors = 256;
    config.ansOutputUTF8 = false;
    tapKey(SDLK_a, KMOD_CTRL);
    // The nearest xterm entries: black (its first entry) and (215,95,95).
    EXPECT_EQ(readFile(file), "\x1b[0m\x1b[38;5;0;48;5;167mA\xdb\x1b[0m\r\n");
    // Sixteen colours: the classic bytes, whose width a SAUCE record gives.
    config.ansOutputColors = 16;
    tapKey(SDLK_a, KMOD_CTRL);
    EXPECT_EQ(vp_->message()->text(), "Exported " + file);
    const std::string classic = readFile(file);
    // Extended colour sequences must be gone at 16 colours, even though the cells still hold exact
    // RGB values.
    EXPECT_EQ(classic.find("\x1b[38;"), std::string::npos);
    const std::optional<SauceParse> sauce = parseSauce(classic);
    ASSERT_TRUE(sauce.has_value());
    EXPECT_EQ(sauce->record.tInfo[0], 3);
}

}  // namespace
