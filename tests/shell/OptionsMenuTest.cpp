// The options menu on the whole program with real SDL events: opening and closing it, the section
// layout, typed values and their limits, the lists of names, the swatches and switches, the help box
// and the hooks of the rest of the program that refresh or close it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/commands/CommandTable.h"
#include "app/shell/CProgram.h"
#include "app/shell/Config.h"
#include "app/shell/ImageLibrary.h"
#include "app/shell/VP.h"
#include "app/ui/CButtonList.h"
#include "app/ui/CButtonListOption.h"
#include "app/ui/CButtonOptionBinary.h"
#include "app/ui/CButtonOptionColor.h"
#include "app/ui/CButtonOptionGlyph.h"
#include "app/ui/CButtonOptionText.h"
#include "app/ui/CCanvas.h"
#include "app/ui/CColors.h"
#include "app/ui/CCommands.h"
#include "app/ui/CFont.h"
#include "app/ui/CGlyphs.h"
#include "app/ui/CInfo.h"
#include "app/ui/CMessage.h"
#include "app/ui/COptions.h"
#include "app/ui/CPaint.h"
#include "app/ui/CPalette.h"
#include "app/ui/CPicker.h"
#include "app/ui/CSkinList.h"
#include "app/ui/OptionRows.h"
#include "app/ui/PanelContext.h"
#include "engine/XFonts.h"
#include "tests/shell/ProgramWindow.h"
#include "tests/support/CaseName.h"
#include "tests/support/EngineFixture.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

// Drives the running program with pushed SDL events and checks the outcome on two sides: the
// stored settings and the cells drawn in the root console. The fixture fills a temporary folder,
// installs generated skins and offers helpers that turn console cells into window pixels and run a
// frame after the events. Tests open the menu with F3, look rows up by setting key, act on them,
// then compare Config with the values seen by the engine, canvas or library. Many also check the
// depth of the command state stack, because a menu, list, dialog or entry that closes must give
// back the state it took.
constexpr int kMenuX = CProgram::kSidebarWidth;  // window column of the menu's column 0

// The program with skins of its own, told apart by their title colour, and two palettes.
class OptionsMenuTest : public ProgramFixture {
protected:
    // Adds a step to the base options. The assignment replaces whatever prepare step those options
    // carried, so the lambda makes the folders it needs itself.
    Options options() const override {
        Options o = ProgramFixture::options();
        o.prepare = [](const TempFolder& f) {
            std::filesystem::create_directories(f.path() / "images");
            std::filesystem::create_directories(f.path() / "data" / "palettes");
            // copy_file does not create folders and throws if the target already exists, so the
            // directories come first. Two palettes are the least that lets the palette test choose
            // one other than the first.
            for (const char* name : {"Default.txt", "Earth.txt"}) {
                std::filesystem::copy_file(
                    std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "palettes" / name,
                    f.path() / "data" / "palettes" / name);
            }
        };
        return o;
    }
    // The skins are read after the base set-up, and the list then holds just these: the skin list
    // test counts exactly three entries. The call to skinText() is virtual, so a derived fixture
    // changes the number of skins without its own SetUp().
    void SetUp() override {
        ProgramFixture::SetUp();
        std::istringstream skins(skinText());
        ASSERT_TRUE(CSkinList::instance().readSkins(skins));
        runFrames(1);
    }
    // Skins whose slot 4 (titles) tells them apart: {i, 200, 100}; the other slots are fixed.
    virtual std::string skinText() const { return skinLines(3); }
    // Builds one line per skin. Skin 2 starts with "Skin 02" {0,0,7} {10,5,7} and has {2,200,100}
    // in slot 4. The index doubles as the red part of the title colour, so a drawn title tells
    // which skin is active. Slots 0, 4, 5 and 6 differ from one another, which the hover and list
    // colour checks rely on.
    static std::string skinLines(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += "\"Skin " + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\"";
            for (int slot = 0; slot < CSkin::kSlotCount; ++slot) {
                text += slot == 4 ? " {" + std::to_string(i) + ",200,100}"
                                  : " {" + std::to_string(slot * 10) + "," + std::to_string(slot * 5) + ",7}";
            }
            text += "\n";
        }
        return text;
    }

    // Null while the menu is closed. Tests ask again after each step instead of keeping the
    // pointer, so the same call shows whether the menu is open.
    COptions* menu() { return vp_->program()->options(); }
    // Reads the glyphs of the root console, so it sees what was drawn, not what a widget stores. A
    // glyph code is narrowed to char, which lets a line glyph such as 0xDA compare equal to "\xDA"
    // in the layout table.
    std::string windowText(int x, int y, std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>(root().getCell(x + static_cast<int>(i), y).glyph);
        return text;
    }
    // Menu cell (x, y) in window pixels.
    XPoint pixelOf(XPoint base) {
        // Takes a window cell, so callers add kMenuX to a menu column first. The extra pixel puts
        // the point inside the cell and not on its edge: with glyphs 8 pixels wide, column 18
        // gives 145, which divides back to 18.
        return {base.x * engine().glyphWidth() + 1, base.y * engine().glyphHeight() + 1};
    }
    // Runs a frame after the move, so the hover state is up to date before a caller presses a
    // button or reads the window.
    void pointAt(XPoint base) {
        const XPoint p = pixelOf(base);
        mouseMove(p.x, p.y);
        runFrames(1);
    }
    // Press and release get a frame of their own, so the program sees the button down and then up,
    // with the pointer already resting on the target.
    void clickAt(XPoint base, Uint8 button = SDL_BUTTON_LEFT) {
        pointAt(base);
        const XPoint p = pixelOf(base);
        mouseButton(p.x, p.y, button, true);
        runFrames(1);
        mouseButton(p.x, p.y, button, false);
        runFrames(1);
    }
    // The cell is relative to the console, and localToScreen() turns it into a window cell. Clicks
    // therefore follow a console that is moved or scrolled, as the entries of the long list are.
    void click(const XConsole& console, XPoint cell = {0, 0}, Uint8 button = SDL_BUTTON_LEFT) {
        clickAt(console.localToScreen(cell), button);
    }
    // The event gets no pointer position here, so a test first places the pointer with a click or
    // a move. In SDL a positive y means the wheel turned away from the user, which scrolls towards
    // the first names.
    void wheel(int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        push(e);
        runFrames(1);
    }
    // SDL key codes of unshifted printable keys equal their ASCII codes, so the cast is enough for
    // digits, lower-case letters and "/". Capitals have no key code of their own and cannot be
    // typed this way.
    void type(const std::string& text) {
        for (char c : text) tapKey(static_cast<SDL_Keycode>(c));
    }
    // F3 is a toggle, so the menu has to be closed when this is called. The extra frame draws the
    // menu before a test reads the window.
    void openMenu() {
        tapKey(SDLK_F3);
        ASSERT_NE(menu(), nullptr);
        runFrames(1);
    }
    // The key is the number Config uses for the same setting in intField() and helpText(). The
    // cast also checks the kind of row, so a setting moved to another widget type is reported. The
    // menu must be open.
    template <typename Row>
    Row& rowOf(int key) {
        Row* row = dynamic_cast<Row*>(menu()->row(key));
        EXPECT_NE(row, nullptr) << "no row for key " << key;
        return *row;
    }
    // Types into a number row and confirms with Enter.
    void enter(int key, const std::string& text) {
        // A number row begins its entry empty, so the typed digits replace the old value. The
        // folder row begins with its present text instead, and what is typed there is appended.
        click(rowOf<CButtonOptionText>(key));
        type(text);
        tapKey(SDLK_RETURN);
        runFrames(1);
    }
    // Counts saved command states: 0 with the canvas in use, 1 with the menu open, 2 with a list
    // or dialog over it. A value that stays too high after closing means a state was not given
    // back.
    std::size_t stateDepth() { return engine().commandMgr()->stateDepth(); }
    bool enabled(int domain) { return engine().commandMgr()->isDomainEnabled(domain); }
};

TEST_F(OptionsMenuTest, F3OpensTheMenuInPlaceOfTheCanvasAndF3ClosesIt) {
    openMenu();
    EXPECT_EQ(COptions::instance(), menu());
    EXPECT_TRUE(vp_->canvas()->isHidden());
    // The menu takes exactly the canvas's place, to the right of the sidebar, so the sidebar
    // panels stay visible and can still be clicked.
    EXPECT_EQ(menu()->getPosition(), XPoint(kMenuX, 0));
    EXPECT_EQ(menu()->getWidth(), Config::instance().canvasWidth);
    EXPECT_EQ(menu()->getHeight(), Config::instance().canvasHeight);
    EXPECT_FALSE(enabled(DOMAIN_CANVAS));
    EXPECT_FALSE(enabled(DOMAIN_PAINT));
    EXPECT_TRUE(enabled(DOMAIN_HELP));
    EXPECT_TRUE(enabled(DOMAIN_PROGRAM));
    EXPECT_EQ(stateDepth(), 1u);
    tapKey(SDLK_F3);
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(COptions::instance(), nullptr);
    EXPECT_FALSE(vp_->canvas()->isHidden());
    // The domains are swapped in both directions: help is enabled with the menu and off again with
    // the canvas, while canvas and paint do the opposite.
    EXPECT_TRUE(enabled(DOMAIN_CANVAS) && enabled(DOMAIN_PAINT) && !enabled(DOMAIN_HELP));
    EXPECT_EQ(stateDepth(), 0u);
}

// The ways out of the menu that the parameterised test below takes. A new value needs a case in
// its switch and an entry in its table.
enum class CloseBy { Escape, RightClick, InfoPanelO, HelpOverlay, QuitHook };

struct CloseCase {
    const char* name;
    CloseBy by;
};

class OptionsMenuCloses : public OptionsMenuTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(OptionsMenuCloses, AndRestoresTheCommandState) {
    openMenu();
    switch (GetParam().by) {
        case CloseBy::Escape:
            tapKey(SDLK_ESCAPE);
            break;
        case CloseBy::RightClick:
            // Row 52 holds "FPS Cap" in columns 3 to 9 and its value from column 23, so column 10
            // is the blank cell just after the label.
            clickAt({kMenuX + 10, 52}, SDL_BUTTON_RIGHT);
            break;
        case CloseBy::InfoPanelO:
            // This cell of the info panel toggles the menu: here it closes it, and in a later test
            // the same click opens it.
            click(*vp_->paint()->info(), {14, 4});
            break;
        case CloseBy::HelpOverlay:
            tapKey(SDLK_F1);
            break;
        case CloseBy::QuitHook:
            // False holds the quit back: with the menu open, the request is spent on closing it.
            EXPECT_FALSE(vp_->quitRequested());
            break;
    }
    EXPECT_EQ(menu(), nullptr);
    const bool help = GetParam().by == CloseBy::HelpOverlay;
    EXPECT_EQ(vp_->program()->helpOpen(), help);
    // The help overlay holds a state of its own. A depth of 1 therefore shows that the menu's
    // state was given back and not left underneath, which would make 2.
    EXPECT_EQ(stateDepth(), help ? 1u : 0u);
    if (!help) {
        EXPECT_FALSE(vp_->canvas()->isHidden());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OptionsMenuCloses,
                         ::testing::Values(CloseCase{"Escape", CloseBy::Escape},
                                           CloseCase{"RightClick", CloseBy::RightClick},
                                           CloseCase{"InfoPanelO", CloseBy::InfoPanelO},
                                           CloseCase{"HelpOverlay", CloseBy::HelpOverlay},
                                           CloseCase{"QuitHook", CloseBy::QuitHook}),
                         caseName<CloseCase>);

TEST_F(OptionsMenuTest, ADialogOpenedOverTheMenuTakesEscapeFirst) {
    openMenu();
    tapKey(SDLK_r, KMOD_CTRL);
    ASSERT_TRUE(vp_->program()->resizeOpen());
    // The dialog's state lies on top of the menu's, and each Escape below takes off one level: 2,
    // 1, 0.
    EXPECT_EQ(stateDepth(), 2u);
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(vp_->program()->resizeOpen());
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(stateDepth(), 1u);
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(stateDepth(), 0u);
}

TEST_F(OptionsMenuTest, TheInfoPanelButtonAndBrowseModeOpenItToo) {
    click(*vp_->paint()->info(), {14, 4});
    ASSERT_NE(menu(), nullptr);
    // Closes the menu opened by the click, so that the last check can be met only by a new opening
    // from browse mode.
    tapKey(SDLK_F3);
    tapKey(SDLK_TAB);  // browse mode: no info panel takes F3 first
    tapKey(SDLK_F3);
    EXPECT_NE(menu(), nullptr);
}

struct LayoutCase {
    const char* name;
    int x, y;  // menu cell
    const char* text;
};

class OptionsMenuLayout : public OptionsMenuTest, public ::testing::WithParamInterface<LayoutCase> {};

// The length read comes from the expected text, so "60" at column 23 compares columns 23 and 24
// and says nothing about what follows.
TEST_P(OptionsMenuLayout, ShowsEachTitleLabelAndValueAtItsPlace) {
    openMenu();
    const LayoutCase& c = GetParam();
    EXPECT_EQ(windowText(kMenuX + c.x, c.y, std::string(c.text).size()), c.text);
}

// The last three cases use line glyphs of code page 437. The bottom line shares its row with the
// Height label: corner in column 1, line in 2, the label in 3 to 8, line again in 9. A hex escape
// swallows any hex digits after it, so a label starting with A to F would need the literal split.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsMenuLayout,
    ::testing::Values(
        LayoutCase{"View", 2, 1, "View"}, LayoutCase{"ViewWidth", 3, 3, "Width"},
        LayoutCase{"ViewWidthValue", 23, 3, "60"}, LayoutCase{"DefaultImage", 2, 6, "Default Image"},
        LayoutCase{"Background", 3, 10, "Background"}, LayoutCase{"Skin", 2, 12, "Skin"},
        LayoutCase{"SkinName", 23, 12, "Skin 00"}, LayoutCase{"Font", 2, 14, "Font"},
        LayoutCase{"Palette", 2, 16, "Palette"}, LayoutCase{"Canvas", 2, 18, "Canvas"},
        LayoutCase{"GridOverlay", 3, 23, "Grid Overlay"}, LayoutCase{"GridOverlayValue", 23, 23, "Yes"},
        LayoutCase{"Editing", 2, 25, "Editing"}, LayoutCase{"ShiftS", 3, 28, "               - S"},
        LayoutCase{"UndoHistory", 3, 32, "Undo History"}, LayoutCase{"UndoValue", 23, 32, "10000"},
        LayoutCase{"Behavior", 2, 37, "Behavior"}, LayoutCase{"ConfirmUnsaved", 3, 42, "Confirm Unsaved"},
        LayoutCase{"Browser", 2, 44, "Browser"}, LayoutCase{"ImageFolder", 3, 47, "Image Folder"},
        LayoutCase{"ImageFolderValue", 23, 47, "images"}, LayoutCase{"Program", 2, 49, "Program"},
        LayoutCase{"FpsCap", 3, 52, "FPS Cap"}, LayoutCase{"FpsValue", 23, 52, "30"},
        LayoutCase{"RecoveryDelay", 3, 53, "Recovery Delay"}, LayoutCase{"RecoveryDelayValue", 23, 53, "3"},
        // The brackets: corner, side and bottom line of the View section.
        LayoutCase{"Brackets", 1, 1, "\xDA"}, LayoutCase{"Side", 1, 2, "\xB3"},
        LayoutCase{"Bottom", 1, 4, "\xC0\xC4Height\xC4"}),
    caseName<LayoutCase>);

// The key selects both the row and the Config field. With -1 as the stored value the expected text
// is worked out as well, and the shown member is ignored.
struct EntryCase {
    const char* name;
    int key;
    const char* typed;
    int stored;  // -1: the desktop width in cells less the sidebar's 18 columns
    const char* shown;
};

class OptionsMenuEntry : public OptionsMenuTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(OptionsMenuEntry, StoresTheLimitedValueAndShowsIt) {
    openMenu();
    const EntryCase& c = GetParam();
    int stored = c.stored;
    std::string shown = c.shown;
    // The limit depends on the machine, so it is computed. A desktop of 1920 pixels with glyphs 8
    // pixels wide has 240 columns, which leaves 222 for the canvas. On a desktop of fewer than 60
    // columns the minimum of 42 wins.
    if (stored < 0) {
        ASSERT_GT(engine().desktopWidth(), 0);
        // The whole window, sidebar and all, has to fit: otherwise the next start drops the font.
        stored = std::max(42, engine().desktopWidth() / engine().glyphWidth() - 18);
        shown = std::to_string(stored);
    }
    enter(c.key, c.typed);
    Config& config = Config::instance();
    // A setting is held either as an int or as an unsigned. intField() answers null for the second
    // kind, so a key added to the table has to belong to one of the two.
    const int value = config.intField(c.key) != nullptr ? *config.intField(c.key)
                                                        : static_cast<int>(*config.unsignedField(c.key));
    EXPECT_EQ(value, stored);
    const CButtonOptionText& row = rowOf<CButtonOptionText>(c.key);
    EXPECT_FALSE(row.editing());
    EXPECT_EQ(row.valueText, shown);
    EXPECT_EQ(windowText(kMenuX + 23, row.getOffset().y, shown.size()), shown);
    EXPECT_NE(menu(), nullptr);   // Enter only ended the entry
    EXPECT_EQ(stateDepth(), 1u);  // the entry gave its command state back
}

// Two kinds of limit are covered. Unfit characters are dropped: "1a2b" leaves 12, and "123456"
// leaves 1234, or 12345 in the longer field of key 17. The number is then held to its range, so 0
// becomes 1 for key 3 but stays 0 for key 17. An empty entry is not taken as 0: key 12 keeps its
// 5.
INSTANTIATE_TEST_SUITE_P(Table, OptionsMenuEntry,
                         ::testing::Values(EntryCase{"WidthBelowMinimum", 0, "10", 42, "42"},
                                           EntryCase{"WidthBeyondDesktop", 0, "9999", -1, ""},
                                           EntryCase{"HeightBelowMinimum", 1, "7", 60, "60"},
                                           EntryCase{"DefaultWidthCapped", 2, "9999", 2500, "2500"},
                                           EntryCase{"DefaultHeightZeroRefused", 3, "0", 1, "1"},
                                           EntryCase{"FpsCapMinimum", 25, "20", 30, "30"},
                                           EntryCase{"LettersRefused", 8, "1a2b", 12, "12"},
                                           EntryCase{"FourDigitsAtMost", 9, "123456", 1234, "1234"},
                                           EntryCase{"UndoTakesFive", 17, "123456", 12345, "12345"},
                                           EntryCase{"UndoTakesZero", 17, "0", 0, "0"},
                                           EntryCase{"ScrollRateAtLeastOne", 23, "0", 1, "1"},
                                           EntryCase{"MessageDurationUnsigned", 21, "1500", 1500, "1500"},
                                           EntryCase{"EmptyKeepsTheValue", 12, "", 5, "5"}),
                         caseName<EntryCase>);

TEST_F(OptionsMenuTest, TypedValuesTakeEffectAtOnce) {
    openMenu();
    // The cap starts at 30, which is also its minimum. Going to 45 first makes the step back to 30
    // visible; without it, an ignored "20" would look the same as a limited one.
    enter(25, "45");
    EXPECT_EQ(engine().frameRate().cap, 45);
    enter(25, "20");
    EXPECT_EQ(engine().frameRate().cap, 30);
    enter(9, "7");
    // Values are read where they are used, in the canvas, the browser and the document settings,
    // because storing them in Config alone would not show that they were passed on.
    EXPECT_EQ(vp_->canvas()->settings().canvasGridResolution, 7);
    enter(23, "9");
    EXPECT_EQ(vp_->library()->settings().browserScrollRate, 9);
    enter(2, "33");
    EXPECT_EQ(vp_->library()->documentSettings().defaultImageWidth, 33);
}

// The folder row starts from the current folder; the typed one is stored without its trailing "/" and
// the library scans it at the next reload, not before.
TEST_F(OptionsMenuTest, TheImageFolderRowStoresATypedFolderThatTheNextReloadScans) {
    std::filesystem::create_directories(folder().path() / "art" / "old");
    openMenu();
    const int y = rowOf<CButtonOptionText>(OptionRows::kImageFolder).getOffset().y;
    click(rowOf<CButtonOptionText>(OptionRows::kImageFolder));
    EXPECT_EQ(rowOf<CButtonOptionText>(OptionRows::kImageFolder).text, "images");
    // The entry starts with "images", so six backspaces empty it before the new folder is typed.
    for (int i = 0; i < 6; ++i) tapKey(SDLK_BACKSPACE);
    type("art/");
    EXPECT_EQ(windowText(kMenuX + 23, y, 4), "art/");
    tapKey(SDLK_RETURN);
    runFrames(1);
    EXPECT_EQ(Config::instance().baseImagePath, "art");
    EXPECT_EQ(rowOf<CButtonOptionText>(OptionRows::kImageFolder).valueText, "art");
    // The three blanks matter: "art" is shorter than "images", and the rest of the old name must
    // be wiped from the row.
    EXPECT_EQ(windowText(kMenuX + 23, y, 6), "art   ");
    EXPECT_EQ(vp_->library()->images().rootPath, "images") << "the library changed before a reload";
    EXPECT_EQ(stateDepth(), 1u);
    tapKey(SDLK_F3);
    vp_->library()->host().reload();  // what the browser's "R" button and Shift+Ctrl+r run
    runFrames(1);
    EXPECT_EQ(vp_->library()->images().rootPath, "art");
    EXPECT_EQ(Config::instance().baseImagePath, "art");
}

// A path longer than the field (17 cells) shows the part that ends at the cursor; Escape keeps the
// folder as it was.
TEST_F(OptionsMenuTest, ALongFolderShowsItsEndWhileTypedAndEscapeKeepsTheFolder) {
    openMenu();
    const int y = rowOf<CButtonOptionText>(OptionRows::kImageFolder).getOffset().y;
    click(rowOf<CButtonOptionText>(OptionRows::kImageFolder));
    type("/a/very/long/folder/name");
    EXPECT_EQ(rowOf<CButtonOptionText>(OptionRows::kImageFolder).text, "images/a/very/long/folder/name");
    // The whole text has 30 characters. The last 16 are shown, which leaves one of the 17 cells
    // for the cursor.
    EXPECT_EQ(windowText(kMenuX + 23, y, 16), "long/folder/name");
    tapKey(SDLK_ESCAPE);
    runFrames(1);
    EXPECT_EQ(Config::instance().baseImagePath, "images");
    EXPECT_EQ(windowText(kMenuX + 23, y, 6), "images");
}

TEST_F(OptionsMenuTest, EscapeRightClickAndF3DuringAnEntryKeepTheMenuAndEscapeKeepsTheValue) {
    openMenu();
    CButtonOptionText& width = rowOf<CButtonOptionText>(0);
    click(width);
    ASSERT_TRUE(width.editing());
    type("77");
    EXPECT_EQ(width.text, "77");
    tapKey(SDLK_F3);
    // The same click closes the menu in the test of the ways out, so here it is the running entry
    // that keeps the menu open.
    clickAt({kMenuX + 10, 52}, SDL_BUTTON_RIGHT);
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(width.editing());
    tapKey(SDLK_ESCAPE);
    runFrames(1);
    ASSERT_NE(menu(), nullptr);
    EXPECT_FALSE(width.editing());
    EXPECT_EQ(Config::instance().canvasWidth, 60);
    EXPECT_EQ(width.valueText, "60");
    // The typed 77 was on display, so the old value has to be drawn again and not just kept in
    // Config.
    EXPECT_EQ(windowText(kMenuX + 23, 3, 2), "60");
    EXPECT_EQ(stateDepth(), 1u);
    tapKey(SDLK_ESCAPE);  // no entry now: Escape closes the menu
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(stateDepth(), 0u);
}

TEST_F(OptionsMenuTest, SwitchesFlipTheirSettingAndTheCanvasFollows) {
    openMenu();
    CButtonOptionBinary& overlay = rowOf<CButtonOptionBinary>(11);
    // Makes sure the switch starts on, since the checks after the click expect it to be off.
    ASSERT_TRUE(Config::instance().canvasGridOverlay);
    click(overlay);
    EXPECT_FALSE(Config::instance().canvasGridOverlay);
    EXPECT_FALSE(vp_->canvas()->settings().canvasGridOverlay);
    // The trailing blank checks that the last letter of "Yes" is gone.
    EXPECT_EQ(windowText(kMenuX + 23, 23, 3), "No ");
    click(rowOf<CButtonOptionBinary>(22));
    EXPECT_FALSE(Config::instance().confirmUnsavedChanges);
    click(rowOf<CButtonOptionBinary>(16));
    EXPECT_FALSE(vp_->canvas()->settings().paint.mirrors.pasteFlipAscii);
}

TEST_F(OptionsMenuTest, HoveringARowShowsItsHelpAndLeavingEmptiesTheBox) {
    openMenu();
    pointAt(rowOf<CButtonOptionBinary>(11).localToScreen({1, 0}));
    runFrames(1);
    EXPECT_EQ(menu()->hoveredKey, 11);
    const std::string help = Config::helpText(11);
    // The help box stands below the last section's rows.
    EXPECT_EQ(OptionRows::helpRow(), 56);
    // Comparing 25 characters is enough to recognise the text. The same 25 cells must be blank
    // once the pointer has left the row.
    EXPECT_EQ(windowText(kMenuX + 2, 56, 25), help.substr(0, 25));
    pointAt({kMenuX + 10, 51});  // no widget there
    runFrames(1);
    EXPECT_EQ(menu()->hoveredKey, OptionRows::kNoKey);
    EXPECT_EQ(windowText(kMenuX + 2, 56, 25), std::string(25, ' '));
    // The hovered widget stands on the hover background.
    pointAt(rowOf<CButtonOptionText>(0).localToScreen({0, 0}));
    runFrames(1);
    // The generated skins give slot 6 {60,30,7} and slot 0 {0,0,7}, so the two backgrounds cannot
    // be confused. The Height row below stands for a row without the pointer.
    EXPECT_EQ(root().getCell(kMenuX + 24, 3).back, CSkinList::color(6));
    EXPECT_EQ(root().getCell(kMenuX + 24, 4).back, CSkinList::color(0));
}

TEST_F(OptionsMenuTest, TheColourRowOpensThePickerWhoseConfirmationStoresTheBackground) {
    openMenu();
    click(rowOf<CButtonOptionColor>(4));
    ASSERT_TRUE(vp_->program()->pickerOpen());
    // The origin records what the colour is for, so that confirming it changes the default
    // background and not a drawing colour.
    EXPECT_EQ(vp_->picker()->origin, CPicker::kOriginBackground);
    EXPECT_TRUE(menu()->isHidden());
    EXPECT_TRUE(vp_->canvas()->isHidden());
    // Sets the picker's controls directly instead of dragging them; Enter then confirms this
    // colour.
    vp_->picker()->setControlsFromColor(XColor(10, 20, 30));
    tapKey(SDLK_RETURN);
    EXPECT_FALSE(vp_->program()->pickerOpen());
    ASSERT_NE(menu(), nullptr);
    EXPECT_FALSE(menu()->isHidden());
    // The picker had hidden both consoles. Closing it must bring back the menu alone, since the
    // menu still stands in the canvas's place.
    EXPECT_TRUE(vp_->canvas()->isHidden());
    EXPECT_EQ(Config::instance().defaultImageBackground, XColor(10, 20, 30));
    EXPECT_EQ(rowOf<CButtonOptionColor>(4).color, XColor(10, 20, 30));
    EXPECT_EQ(vp_->library()->documentSettings().defaultImageBackground, XColor(10, 20, 30));
    EXPECT_EQ(root().getCell(kMenuX + 24, 10).back, XColor(10, 20, 30));
    EXPECT_EQ(stateDepth(), 1u);
}

TEST_F(OptionsMenuTest, TheGlyphMatrixSetsTheGridGlyphWhileTheMenuIsOpen) {
    CGlyphs& glyphs = vp_->paint()->font().glyphs();
    openMenu();
    click(rowOf<CButtonOptionGlyph>(10));
    EXPECT_EQ(vp_->message()->text(), "Select a glyph from the matrix on the left");
    click(glyphs, {3, 4});
    // The matrix has 16 glyphs to a row, so column 3 of row 4 is 4 * 16 + 3 = 67.
    EXPECT_EQ(Config::instance().canvasGridGlyph, 67);
    EXPECT_EQ(rowOf<CButtonOptionGlyph>(10).glyph, 67);
    EXPECT_EQ(vp_->canvas()->settings().canvasGridGlyph, 67);
    EXPECT_EQ(root().getCell(kMenuX + 24, 22).glyph, 67);
    // A font with more than 256 glyphs: those beyond are refused.
    vp_->panels().artGlyphRows = [] { return 32; };
    // With 16 rows scrolled away, the top left cell is glyph 16 * 16 = 256, the first one out of
    // range. The click is refused and 67 stays.
    glyphs.scroll = 16;
    click(glyphs, {0, 0});
    EXPECT_EQ(vp_->message()->text(), "Grid glyph must be within first 256 characters");
    EXPECT_EQ(Config::instance().canvasGridGlyph, 67);
}

TEST_F(OptionsMenuTest, ChoosingASkinRedrawsTitlesAndLabelsAtOnceAndKeepsTheRows) {
    openMenu();
    CButtonOptionText& skin = *menu()->skinEntry;
    // Kept to compare addresses after the skin change: the rows must be recoloured in place, not
    // built anew, or references held by callers would dangle.
    CButtonOptionText* width = &rowOf<CButtonOptionText>(0);
    click(skin);
    CButtonList* list = menu()->openListConsole();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(enabled(DOMAIN_MODAL));
    // With the engine and program domains off, their keys cannot act behind the open list.
    EXPECT_FALSE(enabled(DOMAIN_ENGINE) || enabled(DOMAIN_PROGRAM));
    EXPECT_EQ(stateDepth(), 2u);
    ASSERT_EQ(list->entries().size(), 3u);
    // The current name in the title colour, the others in the label colour.
    EXPECT_EQ(list->entries()[0]->getFore(0, 0), CSkinList::color(4));
    EXPECT_EQ(list->entries()[1]->getFore(0, 0), CSkinList::color(5));
    click(*list->entries()[2]);
    EXPECT_EQ(CSkinList::instance().current().name, "Skin 02");
    EXPECT_EQ(Config::instance().startSkin, "Skin 02");
    EXPECT_EQ(skin.valueText, "Skin 02");
    EXPECT_EQ(stateDepth(), 1u);
    runFrames(1);
    EXPECT_EQ(menu()->openListConsole(), nullptr);
    EXPECT_EQ(root().getCell(kMenuX + 2, 1).fore, XColor(2, 200, 100));  // "View" in the new title colour
    EXPECT_EQ(&rowOf<CButtonOptionText>(0), width);
    // F4 steps the skin with the menu open: redrawn again, the skin entry follows.
    tapKey(SDLK_F4);
    // Skin 02 is the last of three, so the step wraps round to Skin 00, whose title colour has red
    // 0.
    EXPECT_EQ(skin.valueText, "Skin 00");
    EXPECT_EQ(root().getCell(kMenuX + 2, 1).fore, XColor(0, 200, 100));
}

struct ListCloseCase {
    const char* name;
    int how;  // 0 mouse leaves, 1 right click, 2 Escape
};

class OptionsListCloses : public OptionsMenuTest, public ::testing::WithParamInterface<ListCloseCase> {};

// Opens the palette list and leaves it in one of three ways. The menu must survive, the start
// palette must stay, and the list's command state must be given back.
TEST_P(OptionsListCloses, WithoutAChoice) {
    openMenu();
    click(*menu()->paletteEntry);
    CButtonList* list = menu()->openListConsole();
    ASSERT_NE(list, nullptr);
    const std::string before = Config::instance().startPalette;
    switch (GetParam().how) {
        case 0:
            pointAt({kMenuX + 30, 40});
            break;
        case 1:
            // Row 0 of the list is its border, so this cell lies on the first name. The right
            // click must close the list without choosing that name.
            clickAt(list->localToScreen({5, 1}), SDL_BUTTON_RIGHT);
            break;
        default:
            tapKey(SDLK_ESCAPE);
            break;
    }
    runFrames(1);
    EXPECT_EQ(menu()->openListConsole(), nullptr);
    EXPECT_NE(menu(), nullptr);
    EXPECT_EQ(Config::instance().startPalette, before);
    EXPECT_EQ(stateDepth(), 1u);
    EXPECT_TRUE(enabled(DOMAIN_ENGINE) && !enabled(DOMAIN_MODAL));
}

INSTANTIATE_TEST_SUITE_P(Table, OptionsListCloses,
                         ::testing::Values(ListCloseCase{"MouseLeaves", 0}, ListCloseCase{"RightClick", 1},
                                           ListCloseCase{"Escape", 2}),
                         caseName<ListCloseCase>);

TEST_F(OptionsMenuTest, PalettesChosenInTheListOrSwitchedInThePanelShowInTheMenu) {
    CColors& colors = vp_->paint()->palette().colors();
    ASSERT_GE(colors.list.size(), 2);
    openMenu();
    click(*menu()->paletteEntry);
    CButtonList* list = menu()->openListConsole();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(static_cast<int>(list->entries().size()), colors.list.size());
    // Entry i of the list stands for palette i, so both sides can use index 1.
    const std::string second = colors.list.palettes[1].name;
    click(*list->entries()[1]);
    EXPECT_EQ(colors.currentPaletteName(), second);
    EXPECT_EQ(Config::instance().startPalette, second);
    // Changes the palette through the panel and not through the menu, whose entry has to follow
    // all the same.
    colors.nextPalette();
    EXPECT_EQ(menu()->paletteEntry->valueText, colors.currentPaletteName());
}

TEST_F(OptionsMenuTest, TheFontListLeavesOutUnavailableSetsAndAChoiceSwitchesTheSet) {
    XFonts& fonts = *XFonts::instance();
    ASSERT_GE(fonts.sets.size(), 2u);
    ASSERT_EQ(fonts.current, 0);
    const std::string other = fonts.sets[1]->name;
    openMenu();
    // Set by hand before the list is opened, to act as a set that cannot be used; its name must
    // then be missing from the list.
    fonts.sets[1]->unavailable = true;
    click(*menu()->fontEntry);
    ASSERT_NE(menu()->openListConsole(), nullptr);
    EXPECT_EQ(menu()->openListConsole()->entries().size(), fonts.sets.size() - 1);
    for (const CButtonListOption* entry : menu()->openListConsole()->entries()) EXPECT_NE(entry->name, other);
    tapKey(SDLK_ESCAPE);
    runFrames(1);
    // Cleared while the list is closed, because the names are gathered when it opens. With nothing
    // left out, entry 1 is sets[1] again, which the click below relies on.
    fonts.sets[1]->unavailable = false;
    click(*menu()->fontEntry);
    CButtonList* list = menu()->openListConsole();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->entries().size(), fonts.sets.size());
    click(*list->entries()[1]);
    ASSERT_NE(fonts.currentSet(), nullptr);
    EXPECT_EQ(fonts.currentSet()->name, other);
    EXPECT_EQ(Config::instance().startFont, other);
    EXPECT_EQ(menu()->fontEntry->valueText, other);
    EXPECT_EQ(vp_->message()->text(), "Font set: " + other);
    // Stepping the font set with the engine's key while the menu is open: the entry follows.
    tapKey(SDLK_PAGEUP, KMOD_CTRL);
    // The choice had moved to set 1, so one step back gives set 0.
    EXPECT_EQ(fonts.current, 0);
    EXPECT_EQ(menu()->fontEntry->valueText, fonts.sets[0]->name);
}

// More skins than fit between the Skin row and the bottom of the window.
class OptionsLongList : public OptionsMenuTest {
protected:
    // Sixty names are more than the rows below the Skin row can hold, which forces the list to
    // scroll.
    std::string skinText() const override { return skinLines(60); }
};

TEST_F(OptionsLongList, KeepsItsSizeAndScrollsToEveryName) {
    // The stored name and the current index are set together before the menu opens, so both point
    // to the same skin.
    Config::instance().startSkin = "Skin 55";
    CSkinList::instance().setCurrent(55);
    openMenu();
    click(*menu()->skinEntry);
    CButtonList* list = menu()->openListConsole();
    ASSERT_NE(list, nullptr);
    // With a canvas 60 rows high this is 48, of which 46 lie inside the border. Skin 55 on the
    // last inner row gives a scroll of 55 - 46 + 1 = 10, so names 10 to 55 are in view.
    const int rows = Config::instance().canvasHeight - 12;  // from the Skin row to the bottom
    EXPECT_EQ(list->getHeight(), rows);
    EXPECT_EQ(list->getPosition(), XPoint(kMenuX + 23, 12));
    ASSERT_EQ(list->entries().size(), 60u);
    // It opens with the current name in view, on its last row.
    EXPECT_EQ(list->scroll(), 55 - (rows - 2) + 1);
    EXPECT_FALSE(list->entries()[55]->isHidden());
    EXPECT_EQ(list->entries()[55]->getPosition().y, 12 + rows - 2);
    // Glyphs 30 and 31 are the up and down triangles of code page 437. They replace the border
    // line, glyph 179, in the list's column 16 when names lie beyond that end.
    EXPECT_EQ(list->getGlyph(16, 1), 30);         // more names above
    EXPECT_EQ(list->getGlyph(16, rows - 2), 31);  // and below
    // The wheel brings the first names back.
    for (int i = 0; i < 20; ++i) wheel(1);
    EXPECT_EQ(list->scroll(), 0);
    EXPECT_FALSE(list->entries()[0]->isHidden());
    // Entries out of view are hidden, not removed, so an index into entries() keeps its meaning
    // while the list scrolls.
    EXPECT_TRUE(list->entries()[55]->isHidden());
    EXPECT_EQ(list->getGlyph(16, 1), 179);  // nothing above any more
    EXPECT_EQ(windowText(kMenuX + 24, 13, 7), "Skin 00");
    // The first entry can be clicked now that scrolling has brought it into view; when the list
    // opened at Skin 55 it lay above the visible rows.
    click(*list->entries()[0]);
    EXPECT_EQ(Config::instance().startSkin, "Skin 00");
}

}  // namespace
