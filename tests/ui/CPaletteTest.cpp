// The palette panel in the running engine: clicks on entries through SDL events, the modifier clicks and
// palette keys as the command manager delivers them, the panel's frame and the image it recolours.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/CommandTable.h"
#include "app/document/CArt.h"
#include "app/document/ImageCells.h"
#include "app/ui/CMessage.h"
#include "app/ui/CPalette.h"
#include "app/ui/PanelContext.h"
#include "tests/support/CaseName.h"
#include "tests/ui/PanelFixture.h"

using tabletest::caseName;
using tabletest::PrintTo;

namespace {

// Drives a palette panel over two small palettes whose colours are chosen so that each swap has a
// predictable result. The brush lives in the fixture: the panel reads and writes it through
// callbacks, and tests can also change it without the panel knowing. Picker and name requests are
// only recorded. Plain clicks travel as SDL events, modifier clicks as commands through the
// console tree, and both end with a frame so that markers and selections are up to date when
// checked.
const XColor kRed{200, 0, 0};
const XColor kGreen{0, 200, 0};
const XColor kBlue{0, 0, 200};

// The arguments of one openPicker call. The callback fills it by position, so the fields must stay
// in the order of its parameters.
struct PickerCall {
    XPoint cell;
    bool fore;
    bool replace;
    int origin;
};

class PaletteTest : public PanelFixture {
protected:
    void SetUp() override {
        setUpPanels(20, {30, 10}, {3, 1});
        message_ = new CMessage(&root(), 18, 0, 42, 30, CMessage::Placement::Top);
        PanelContext& links = context_;
        links.brushColor = [this](bool fore) { return fore ? brushFore_ : brushBack_; };
        // The conditional yields a reference to one of the two members, so the assignment changes
        // the chosen brush colour and not a copy.
        links.setBrushColor = [this](bool fore, const XColor& c) { (fore ? brushFore_ : brushBack_) = c; };
        links.openPicker = [this](const XPoint& cell, bool fore, bool replace, int origin) {
            pickerCalls_.push_back({cell, fore, replace, origin});
        };
        links.askPaletteName = [this] { ++nameAsked_; };
        panel_ = new CPalette(&root(), context_, 0, 18);
        // The name has 18 characters, more than the 14 the title can show, and contains
        // underscores, which the frame test relies on.
        Palette first("First_palette_long");
        first.at(0, 0) = kRed;
        first.at(1, 0) = kGreen;
        first.at(8, 0) = kBlue;
        first.at(0, 1) = XColor(255, 255, 255);
        // Entry by entry, First to Second maps red to green, green to blue, blue to blue and white
        // to white. The first two form a chain, which the palette swap test uses.
        Palette second("Second");
        second.at(0, 0) = kGreen;
        second.at(1, 0) = kBlue;
        second.at(8, 0) = kBlue;
        second.at(0, 1) = XColor(255, 255, 255);
        // The list is replaced after the panel was built, so the tests do not depend on the
        // palettes it started with.
        colors().list.palettes = {first, second};
        colors().list.current = 0;
        runFrames(1);
    }
    void TearDown() override {
        EngineFixture::TearDown();
    }

    CColors& colors() { return panel_->colors(); }
    // The base cell of a palette entry: the panel at (0, 18), the grid at (1, 1) inside it.
    static XPoint entryCell(const XPoint& entry) { return {entry.x + 1, entry.y + 19}; }
    // Moves the pointer and presses within one frame, then releases in the next. The button
    // parameter picks the brush side: left for the fore colour, right for the back colour.
    void clickEntry(const XPoint& entry, Uint8 button = SDL_BUTTON_LEFT) {
        const XPoint c = entryCell(entry);
        const int px = c.x * engine().glyphWidth() + 1;
        const int py = c.y * engine().glyphHeight() + 1;
        mouseMove(px, py);
        mouseButton(px, py, button, true);
        runFrames(1);
        mouseButton(px, py, button, false);
        runFrames(1);
    }
    // A modifier click as the command manager delivers it (pal_swap_pos is Ctrl+click, pal_swap_col
    // Shift+click, pal_copy_col the middle button), through the console tree.
    bool command(int id, const XPoint& entry) {
        const XPoint c = entryCell(entry);
        // The result tells whether a console took the command; it is kept across the frame so that
        // the caller can check it after the panel has been updated.
        const bool taken = root().input(XCommand{id, c.x, c.y});
        runFrames(1);
        return taken;
    }
    std::string shown() { return CMessage::instance() != nullptr ? CMessage::instance()->text() : ""; }
    // Markers are glyphs in the colour grid itself, so entry coordinates serve as cell
    // coordinates.
    int markerAt(const XPoint& entry) { return colors().getGlyph(entry.x, entry.y); }

    CMessage* message_ = nullptr;
    CPalette* panel_ = nullptr;
    XColor brushFore_{255, 255, 255};
    // This grey is in neither palette as set up here, so a back colour that was refused can be
    // told from one that was taken.
    XColor brushBack_{51, 51, 51};
    std::vector<PickerCall> pickerCalls_;
    int nameAsked_ = 0;
};

TEST_F(PaletteTest, FirstClickSelectsSecondClickOpensThePicker) {
    clickEntry({0, 0});
    EXPECT_EQ(brushFore_, kRed);
    EXPECT_EQ(colors().foreSelection, XPoint(0, 0));
    EXPECT_EQ(markerAt({0, 0}), 'f');
    EXPECT_TRUE(pickerCalls_.empty());
    clickEntry({0, 0});
    ASSERT_EQ(pickerCalls_.size(), 1u);
    EXPECT_EQ(pickerCalls_[0].cell, XPoint(0, 0));
    EXPECT_TRUE(pickerCalls_[0].fore);
    EXPECT_FALSE(pickerCalls_[0].replace);
    EXPECT_EQ(pickerCalls_[0].origin, 43);
    // The same entry as the back colour: one "x" marker.
    clickEntry({0, 0}, SDL_BUTTON_RIGHT);
    EXPECT_EQ(brushBack_, kRed);
    EXPECT_EQ(markerAt({0, 0}), 'x');
    // Moving the back selection away splits the shared 'x' again: the old entry keeps 'f' and the
    // new one gets 'b'.
    clickEntry({1, 0}, SDL_BUTTON_RIGHT);
    EXPECT_EQ(markerAt({0, 0}), 'f');
    EXPECT_EQ(markerAt({1, 0}), 'b');
    // Alt+click opens the picker in replace mode on a selected entry.
    EXPECT_TRUE(command(Cmd::pal_swap_rep2, {1, 0}));
    ASSERT_EQ(pickerCalls_.size(), 2u);
    // Entry (1, 0) is selected only as the back colour, so the picker opens for that side.
    EXPECT_FALSE(pickerCalls_[1].fore);
    EXPECT_TRUE(pickerCalls_[1].replace);
}

TEST_F(PaletteTest, MarkersUseBlackOnBrightEntries) {
    clickEntry({0, 1});  // white
    EXPECT_EQ(colors().getFore(0, 1), colorBlack);
    clickEntry({8, 0});  // blue
    EXPECT_EQ(colors().getFore(8, 0), colorWhite);
}

TEST_F(PaletteTest, SelectionVanishesWhenTheBrushColourChangesElsewhere) {
    clickEntry({1, 0});
    // Changes the brush without telling the panel. The next frame sees that it no longer matches
    // the selected entry and drops the selection to (-1, -1).
    brushFore_ = XColor(9, 9, 9);
    runFrames(1);
    EXPECT_EQ(colors().foreSelection, XPoint(-1, -1));
    // Looks the colour up in the current palette and selects its entry, here blue at (8, 0). A
    // colour that is not found leaves the selection as it was.
    colors().selectForeColor(kBlue);
    EXPECT_EQ(colors().foreSelection, XPoint(8, 0));
    colors().selectForeColor(XColor(1, 2, 3));  // not in the palette: unchanged
    EXPECT_EQ(colors().foreSelection, XPoint(8, 0));
}

// An entry and whether ANSI mode must refuse it as a back colour.
struct AnsiCase {
    const char* name;
    XPoint entry;
    bool refused;
};

class PaletteAnsi : public PaletteTest, public ::testing::WithParamInterface<AnsiCase> {};

TEST_P(PaletteAnsi, BackgroundsOnlyFromTheFirstEightOfRowZero) {
    *context_.settings.ansiMode = true;
    // The entry gets a colour that neither brush has, so a brush that took it is recognised in the
    // cases that allow it and in those that refuse.
    colors().setColorAt(GetParam().entry, XColor(77, 77, 77));
    clickEntry(GetParam().entry, SDL_BUTTON_RIGHT);
    if (GetParam().refused) {
        EXPECT_EQ(shown(), "ANSI mode bkg cannot be set to color beyond first 8");
        EXPECT_EQ(brushBack_, XColor(51, 51, 51));
    } else {
        EXPECT_EQ(brushBack_, XColor(77, 77, 77));
    }
    clickEntry(GetParam().entry);  // the fore colour has no such limit
    EXPECT_EQ(brushFore_, XColor(77, 77, 77));
}

// Columns 7 and 8 are the two sides of the limit. {0, 1} is refused although its column is 0,
// because only row 0 counts.
INSTANTIATE_TEST_SUITE_P(Table, PaletteAnsi,
                         ::testing::Values(AnsiCase{"Column8", {8, 0}, true}, AnsiCase{"Row1", {0, 1}, true},
                                           AnsiCase{"First", {0, 0}, false},
                                           AnsiCase{"Seventh", {7, 0}, false}),
                         caseName<AnsiCase>);

TEST_F(PaletteTest, SwapPositionsFollowsTheBrushColours) {
    clickEntry({0, 0});
    // The first command marks the entry, the second swaps it with the one under the pointer and
    // clears the mark.
    EXPECT_TRUE(command(Cmd::pal_swap_pos, {0, 0}));
    EXPECT_TRUE(command(Cmd::pal_swap_pos, {8, 0}));
    EXPECT_EQ(colors().colorAt({0, 0}), kBlue);
    EXPECT_EQ(colors().colorAt({8, 0}), kRed);
    EXPECT_EQ(brushFore_, kBlue);  // the selection stayed on the entry, whose colour changed
    EXPECT_EQ(colors().swapPositionMark, XPoint(-1, -1));
}

TEST_F(PaletteTest, SwapColorsRecoloursTheImageAsOneStep) {
    // Red occurs three times in two cells: fore and back of the first, back of the second. The
    // message counts cells, so it reports 2.
    art_->layer(0)->cells(0, 0) = imageCell('a', kRed, kRed);
    art_->layer(0)->cells(1, 0) = imageCell('b', kGreen, kRed);
    command(Cmd::pal_swap_col, {0, 0});
    command(Cmd::pal_swap_col, {0, 0});  // the marked entry itself: nothing, no message
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(art_->layer(0)->cells(0, 0).fore, kRed);
    command(Cmd::pal_swap_col, {0, 0});
    command(Cmd::pal_swap_col, {8, 0});
    EXPECT_EQ(shown(), "Swapped 2 occurences");
    EXPECT_EQ(art_->layer(0)->cells(0, 0).back, kBlue);
    EXPECT_EQ(art_->layer(0)->cells(1, 0).fore, kGreen);
    art_->history().undo(*art_);
    // The undo has to bring back the second cell as well, since both were changed in one step.
    EXPECT_EQ(art_->layer(0)->cells(1, 0).back, kRed);
}

TEST_F(PaletteTest, SwapBetweenPalettesChainsItsReplacements) {
    // First maps red -> green at (0,0) and green -> blue at (1,0) when moving to Second.
    art_->layer(0)->cells(0, 0) = imageCell('a', kRed, kGreen);
    art_->layer(0)->cells(2, 0) = imageCell('c', kBlue, kBlue);
    // Marks the current palette as the source; the swap later replaces its colours by those at the
    // same positions in whatever palette is current then.
    tapKey(SDLK_w, KMOD_SHIFT | KMOD_CTRL);  // pal_set_swap on First
    EXPECT_EQ(colors().swapSourcePalette, 0);
    tapKey(SDLK_RIGHTBRACKET);  // palette_next
    EXPECT_EQ(colors().list.current, 1);
    tapKey(SDLK_w, KMOD_CTRL);  // pal_swap
    // The replacements run one after the other: red becomes green at (0, 0), and the next entry
    // turns that green into blue. A single lookup per cell would have left green here.
    EXPECT_EQ(art_->layer(0)->cells(0, 0).fore, kBlue);
    EXPECT_EQ(art_->layer(0)->cells(0, 0).back, kBlue);
    // Several replacements were made, but they are recorded together, so one undo restores both
    // colours.
    EXPECT_EQ(art_->history().recordCount(), 1);
    art_->history().undo(*art_);
    EXPECT_EQ(art_->layer(0)->cells(0, 0).fore, kRed);
    EXPECT_EQ(art_->layer(0)->cells(0, 0).back, kGreen);
}

TEST_F(PaletteTest, SwapBetweenPalettesUnusedByTheImageRecordsNothing) {
    colors().swapSourcePalette = 0;
    colors().nextPalette();
    tapKey(SDLK_w, KMOD_CTRL);
    // A swap that changes no cell must not leave an empty step in the history.
    EXPECT_EQ(art_->history().recordCount(), 0);
}

TEST_F(PaletteTest, CopyTakesAColourFromAnotherPalette) {
    command(Cmd::pal_copy_col, {1, 0});  // First's green
    colors().nextPalette();
    // Second has blue at (1, 0), so finding green at (5, 5) shows that the source palette is
    // remembered along with the cell. The finished copy then clears the source cell.
    command(Cmd::pal_copy_col, {5, 5});
    EXPECT_EQ(colors().colorAt({5, 5}), kGreen);
    EXPECT_EQ(colors().copySourceCell, XPoint(-1, -1));
}

TEST_F(PaletteTest, ButtonsAndKeysStepCreateAndSave) {
    EXPECT_EQ(*context_.settings.startPalette, "DEFAULT");
    tapKey(SDLK_RIGHTBRACKET);
    EXPECT_EQ(colors().list.current, 1);
    // Stepping also writes the palette's name to the settings, which still held "DEFAULT" after
    // the palettes were put in place by SetUp.
    EXPECT_EQ(*context_.settings.startPalette, "Second");
    tapKey(SDLK_LEFTBRACKET);
    EXPECT_EQ(colors().list.current, 0);
    // ">" at (15, 13) of the panel.
    const int px = 15 * engine().glyphWidth() + 1;
    // The button's row is 13 within the panel, and the panel starts at base row 18.
    const int py = (18 + 13) * engine().glyphHeight() + 1;
    mouseMove(px, py);
    mouseButton(px, py, SDL_BUTTON_LEFT, true);
    runFrames(1);
    mouseButton(px, py, SDL_BUTTON_LEFT, false);
    runFrames(1);
    EXPECT_EQ(colors().list.current, 1);
    // "+" then "S": the new palette has no name, so saving asks for one.
    const int plusX = 13 * engine().glyphWidth() + 1;
    // No move is sent first: the event carries its own position, in the same row as the previous
    // click.
    mouseButton(plusX, py, SDL_BUTTON_LEFT, true);
    runFrames(1);
    mouseButton(plusX, py, SDL_BUTTON_LEFT, false);
    runFrames(1);
    EXPECT_EQ(colors().list.size(), 3);
    EXPECT_EQ(colors().currentPaletteName(), "");
    // Called directly instead of clicking "S"; with an empty name it has to ask for one before it
    // can save.
    colors().saveCurrentPalette();
    EXPECT_EQ(nameAsked_, 1);
}

TEST_F(PaletteTest, PanelFrameShowsTheTitleAndLeavesRoomForTheButtons) {
    runFrames(1);
    auto glyph = [&](int x, int y) { return panel_->getGlyph(x, y); };
    EXPECT_EQ(glyph(0, 0), 218);
    EXPECT_EQ(glyph(1, 0), 180);
    std::string title;
    for (int x = 2; x < 16; ++x) title += static_cast<char>(glyph(x, 0));
    EXPECT_EQ(title, "First palette ");  // 14 characters, "_" shown as a space
    EXPECT_EQ(glyph(16, 0), 195);
    EXPECT_EQ(glyph(17, 0), 191);
    EXPECT_EQ(glyph(0, 13), 192);
    // The end pieces at columns 11 and 16 leave columns 12 to 15 for the four buttons.
    EXPECT_EQ(glyph(11, 13), 180);
    EXPECT_EQ(glyph(16, 13), 195);
    EXPECT_EQ(glyph(17, 13), 217);
    EXPECT_EQ(glyph(0, 5), 179);
    // The buttons sit in the gap.
    std::string buttons(4, ' ');
    for (const XConsole* child : panel_->getSubconsoles()) {
        const XPoint at = child->getOffset();
        // Each button is put in its place by column, so the order of the children does not matter,
        // and a missing button would show as a space.
        if (at.y == 13 && at.x >= 12 && at.x <= 15)
            buttons[static_cast<std::size_t>(at.x - 12)] = static_cast<char>(child->getGlyph(0, 0));
    }
    EXPECT_EQ(buttons, "S+<>");
    // An unnamed palette is titled "Unnamed".
    colors().newPalette();
    runFrames(1);
    title.clear();
    // The seven letters take columns 2 to 8; a shorter title is enough here because only the
    // replacement name is checked.
    for (int x = 2; x < 9; ++x) title += static_cast<char>(glyph(x, 0));
    EXPECT_EQ(title, "Unnamed");
}

TEST_F(PaletteTest, ExtractPurgeAndOrganizeWorkOnTheEditedImage) {
    art_->layer(0)->cells(0, 0) = imageCell('a', kBlue, kRed);
    // Extraction collects the image's colours in a new palette and makes it the current one, as
    // the checks on containsColor() below look at the current palette.
    tapKey(SDLK_e, KMOD_SHIFT | KMOD_CTRL);  // pal_extract
    ASSERT_EQ(colors().list.size(), 3);
    EXPECT_TRUE(colors().containsColor(kBlue));
    EXPECT_TRUE(colors().containsColor(kRed));
    EXPECT_FALSE(colors().containsColor(kGreen));
    // The new palette is third in the list, so two steps back lead to First at index 0.
    colors().previousPalette();
    colors().previousPalette();              // First
    tapKey(SDLK_p, KMOD_SHIFT | KMOD_CTRL);  // pal_purge: green and white are unused
    EXPECT_FALSE(colors().containsColor(kGreen));
    EXPECT_TRUE(colors().containsColor(kRed));
    tapKey(SDLK_o, KMOD_SHIFT | KMOD_CTRL);  // pal_organize: blue (hue 240) before red (hue 0)
    // Only red and blue remain after the purge. Organizing sorts them and moves them together, so
    // blue leaves (8, 0) and the pair fills the first two entries.
    EXPECT_EQ(colors().colorAt({0, 0}), kBlue);
    EXPECT_EQ(colors().colorAt({1, 0}), kRed);
}

}  // namespace
