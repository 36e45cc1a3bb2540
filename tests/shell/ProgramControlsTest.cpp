// The program's dialogs and hooks driven by real SDL events: the confirmation dialog's buttons and
// its reload, the quit hook closing every overlay before it asks, and focus loss ending drags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "app/shell/ImageLibrary.h"
#include "app/shell/VP.h"
#include "app/ui/CCanvas.h"
#include "app/ui/CConfirm.h"
#include "app/ui/CMessage.h"
#include "app/ui/CPicker.h"
#include "app/ui/ToolSelection.h"
#include "tests/shell/ProgramWindow.h"
#include "tests/support/CaseName.h"
#include "tests/support/EngineFixture.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

// Drives the complete program with pushed SDL events and checks what its dialogs, canvas and image
// library report afterwards. ProgramFixture has built the program and run one frame before a test
// body starts; from there the tests push an event, let frames run and only then look at the
// result. Many of them also read the command manager's state depth, which must be back at 0 once a
// dialog or drag has ended, so a state left behind shows up. The using declarations make the event
// helpers public because the lambdas in the HintCase table call them from outside the class.
class ProgramControls : public ProgramFixture {
public:
    using EngineFixture::push;
    using EngineFixture::runFrames;
    using EngineFixture::tapKey;

    // Runs before the program is built, so the program starts with the setting on. The tests that
    // expect a question on quit or reload rely on it, and the fixture's SavedConfig restores the
    // old value afterwards.
    void beforeProgram() override { Config::instance().confirmUnsavedChanges = true; }

    // Aims at the middle of a window cell, away from its borders. With glyphs of 6 x 12 pixels,
    // cell (2, 3) gives pixel (15, 42). Canvas positions must go through canvasCell first.
    XPoint pixelOf(XPoint cell) {
        return {cell.x * engine().glyphWidth() + engine().glyphWidth() / 2,
                cell.y * engine().glyphHeight() + engine().glyphHeight() / 2};
    }
    // Shifts a canvas position right past the sidebar: with its 18 columns, canvas cell (2, 2) is
    // window cell (20, 2).
    XPoint canvasCell(int x, int y) const { return {CProgram::kSidebarWidth + x, y}; }
    // One Cell-tool click on the canvas: the edited image then has unsaved changes.
    void drawSomething() { clickCell(canvasCell(2, 2)); }

protected:
    // Counts x from the dialog's left edge on its row 4, where the buttons are. The columns the
    // tests pass in depend on the dialog's layout and must change with it.
    XPoint confirmButton(int x) const { return vp_->confirm()->getPosition() + XPoint{x, 4}; }
    void focusEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        push(e);
        runFrames(1);
    }
};

// The second quit asks again only because Cancel kept the unsaved drawing, so the order of the two
// halves matters.
TEST_F(ProgramControls, ConfirmationButtonsWorkWithTheMouse) {
    drawSomething();
    pushQuit();
    runFrames(1);
    ASSERT_TRUE(vp_->program()->confirmOpen());
    clickCell(confirmButton(15));  // "Cancel"
    EXPECT_FALSE(vp_->program()->confirmOpen());
    EXPECT_EQ(engine().commandMgr()->stateDepth(), 0u);
    EXPECT_FALSE(exitCode().has_value());

    std::optional<int> leftWith;
    // From here a confirmed quit hands its code to this lambda, so the test itself goes on after
    // OK.
    vp_->program()->setExit([&leftWith](int code) { leftWith = code; });
    pushQuit();
    runFrames(1);
    ASSERT_TRUE(vp_->program()->confirmOpen());
    clickCell(confirmButton(11));  // "OK"
    // An empty optional never equals 0, so this proves both that the exit was called and that its
    // code was 0.
    EXPECT_EQ(leftWith, 0);
}

// The first screen names the keys a newcomer needs, and stays out of the way once anything is done.
struct HintCase {
    const char* name;
    // Takes the fixture as an argument because the table is built before any fixture exists.
    std::function<void(ProgramControls&)> act;
};

class StartHint : public ProgramControls, public ::testing::WithParamInterface<HintCase> {
public:
    void runAct() { GetParam().act(*this); }
};

TEST_P(StartHint, StaysUntilTheFirstAction) {
    const CMessage& line = *vp_->message2();
    runFrames(500);  // seven seconds: longer than any bottom-line text lasts
    ASSERT_FALSE(line.isHidden());
    EXPECT_EQ(line.text(), "F1 Help  F3 Options  Ctrl+N New Image");
    mouseMove(200, 200);
    runFrames(1);
    EXPECT_FALSE(line.isHidden());  // moving the pointer is no action
    runAct();
    EXPECT_TRUE(line.isHidden());
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartHint,
    ::testing::Values(HintCase{"Key", [](ProgramControls& fixture) { fixture.tapKey(SDLK_c); }},
                      HintCase{"Click", [](ProgramControls& fixture) { fixture.drawSomething(); }},
                      HintCase{"Wheel",
                               [](ProgramControls& fixture) {
                                   SDL_Event e{};
                                   e.type = SDL_MOUSEWHEEL;
                                   e.wheel.y = 1;
                                   fixture.push(e);
                                   fixture.runFrames(1);
                               }}),
    caseName<HintCase>);

TEST_F(ProgramControls, ConfirmedReloadListsNewFilesAndShowsABlankImage) {
    drawSomething();
    tapKey(SDLK_TAB);  // browse mode
    {
        // Another program's image appears in the folder.
        std::ofstream copy("images/arrived.vl", std::ios::binary);
    }
    // With an unsaved image the reload has to ask first, and nothing may be dropped until Return
    // confirms it.
    tapKey(SDLK_r, KMOD_SHIFT | KMOD_CTRL);
    ASSERT_TRUE(vp_->program()->confirmOpen());
    EXPECT_EQ(vp_->confirm()->text(), "Reload with 1 unsaved image?");
    tapKey(SDLK_RETURN);
    EXPECT_FALSE(vp_->program()->confirmOpen());
    EXPECT_EQ(engine().commandMgr()->stateDepth(), 0u);
    EXPECT_EQ(vp_->library()->images().unsavedCount(), 0);
    // Glyph 32 is the space character: the cell that drawSomething clicked is blank again.
    EXPECT_EQ(vp_->canvas()->art().layer(0)->getCell(2, 2).glyph, 32);
    // The controller shows and hides the new browse container.
    EXPECT_FALSE(vp_->library()->browse().isHidden());
    tapKey(SDLK_TAB);
    EXPECT_TRUE(vp_->library()->browse().isHidden());
}

TEST_F(ProgramControls, ThePickerCoversTheModeButtonFrame) {
    // Checked before the picker opens, since the later "not a bracket" check would mean nothing if
    // the bracket had never been drawn.
    ASSERT_EQ(root().getCell(4, 0).glyph, '[');
    vp_->program()->openPicker({-1, -1}, true, false, 43);
    runFrames(1);
    EXPECT_NE(root().getCell(4, 0).glyph, '[');
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(root().getCell(4, 0).glyph, '[');
}

class BrowseModeControls : public ProgramControls {
protected:
    // Enough folders for the list to scroll.
    Options options() const override {
        Options o = ProgramControls::options();
        // The capture copies the base class's step before o.prepare is overwritten. That step
        // creates the images folder and has to run before the subfolders are added.
        o.prepare = [folders = o.prepare](const TempFolder& f) {
            folders(f);
            for (int i = 0; i < 80; ++i) f.mkdir("images/folder" + std::to_string(100 + i));
        };
        return o;
    }
};

// One wheel notch at a rate of 4 moves the first entry shown from 0 to 4, although the pointer is
// over the canvas and not the list.
TEST_F(BrowseModeControls, WheelOverTheCanvasScrollsTheListByTheBrowserRate) {
    vp_->library()->settings().browserScrollRate = 4;
    tapKey(SDLK_TAB);
    const XPoint over = pixelOf(canvasCell(10, 10));
    mouseMove(over.x, over.y);
    runFrames(1);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;  // towards the user: further down the list, as over the list itself
    push(wheel);
    runFrames(1);
    EXPECT_EQ(vp_->library()->images().list().firstShown, 4);
}

TEST_F(BrowseModeControls, LayerKeysShowAHiddenLayerAsOneUndoStep) {
    CArt& art = vp_->canvas()->art();
    art.newLayer(1);
    art.newLayer(2);
    art.activeLayer = 0;
    art.setLayerHidden(2, true);
    tapKey(SDLK_TAB);
    // The keys count layers from 1 and the art from 0, so key 3 selects layer 2.
    tapKey(SDLK_3);
    EXPECT_EQ(art.activeLayer, 2);
    EXPECT_FALSE(art.isLayerHidden(2));
    // A single undo must bring back both the active layer and the hidden flag; recorded as two
    // steps, one of the checks below would fail.
    art.history().undo(art);
    EXPECT_EQ(art.activeLayer, 0);
    EXPECT_TRUE(art.isLayerHidden(2));
}

struct OverlayCase {
    std::string name;
    std::function<void(VP&)> open;
    std::function<bool(const VP&)> isOpen;
};

class QuitHook : public ProgramControls, public ::testing::WithParamInterface<OverlayCase> {};

// The drawing comes first because the quit has to find unsaved changes to ask about. The overlay
// is asserted open before the quit, or the check that it closed could pass without it ever having
// opened.
TEST_P(QuitHook, ClosesTheOverlayBeforeItAsks) {
    drawSomething();
    GetParam().open(*vp_);
    runFrames(1);
    ASSERT_TRUE(GetParam().isOpen(*vp_));
    pushQuit();
    runFrames(1);
    EXPECT_FALSE(GetParam().isOpen(*vp_));
    EXPECT_TRUE(vp_->program()->confirmOpen());
    // An overlay that closed without removing its state would leave a depth of 2 here.
    EXPECT_EQ(engine().commandMgr()->stateDepth(), 1u);  // the confirmation's own state only
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(engine().commandMgr()->stateDepth(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Overlays, QuitHook,
    ::testing::Values(
        OverlayCase{"Picker", [](VP& vp) { vp.program()->openPicker({-1, -1}, true, false, 43); },
                    [](const VP& vp) { return vp.program()->pickerOpen(); }},
        OverlayCase{"FileName", [](VP& vp) { vp.program()->toggleFilenameDialog(false, false); },
                    [](const VP& vp) { return vp.program()->filenameOpen(); }},
        OverlayCase{"Resize", [](VP& vp) { vp.program()->toggleResizeDialog(); },
                    [](const VP& vp) { return vp.program()->resizeOpen(); }},
        OverlayCase{"Help", [](VP& vp) { vp.program()->toggleHelpOverlay(); },
                    [](const VP& vp) { return vp.program()->helpOpen(); }}),
    caseName<OverlayCase>);

struct FocusCase {
    std::string name;
    // The SDL window event subtype that focusEvent puts into the event.
    Uint8 event;
};

class FocusLoss : public ProgramControls, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusLoss, EndsARectDragWithoutDrawing) {
    tapKey(SDLK_r);  // Rect tool
    const XPoint from = pixelOf(canvasCell(1, 1));
    const XPoint to = pixelOf(canvasCell(6, 5));
    mouseMove(from.x, from.y);
    runFrames(1);
    mouseButton(from.x, from.y, SDL_BUTTON_LEFT, true);
    runFrames(1);
    mouseMove(to.x, to.y);
    runFrames(2);
    ASSERT_TRUE(vp_->canvas()->art().isDragging());
    focusEvent(GetParam().event);
    EXPECT_FALSE(vp_->canvas()->art().isDragging());
    EXPECT_EQ(engine().commandMgr()->stateDepth(), 0u);
    // The button comes up only after the drag was ended. This late release must not draw the
    // rectangle, so the image still counts as unchanged.
    mouseButton(to.x, to.y, SDL_BUTTON_LEFT, false);
    runFrames(1);
    EXPECT_EQ(vp_->library()->images().unsavedCount(), 0);
}

// Space is pressed and held, not tapped, as the drag mode lasts while the key is down. Its release
// arrives after the focus event has already ended the mode, and must leave the state depth at 0.
TEST_P(FocusLoss, EndsTheCanvasDragMode) {
    pressKey(SDLK_SPACE);
    runFrames(1);
    ASSERT_TRUE(vp_->canvas()->dragMode());
    focusEvent(GetParam().event);
    EXPECT_FALSE(vp_->canvas()->dragMode());
    EXPECT_EQ(engine().commandMgr()->stateDepth(), 0u);
    releaseKey(SDLK_SPACE);
    runFrames(1);
    EXPECT_EQ(engine().commandMgr()->stateDepth(), 0u);
}

// Each of the three events runs through both FocusLoss tests, which makes six cases.
INSTANTIATE_TEST_SUITE_P(Events, FocusLoss,
                         ::testing::Values(FocusCase{"MouseLeaves", SDL_WINDOWEVENT_LEAVE},
                                           FocusCase{"InputFocusLost", SDL_WINDOWEVENT_FOCUS_LOST},
                                           FocusCase{"Minimised", SDL_WINDOWEVENT_MINIMIZED}),
                         caseName<FocusCase>);

}  // namespace
