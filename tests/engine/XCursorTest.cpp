/*
 * Checks the mouse cursor from pixel position to cell, hover focus and drawn image. The hover
 * tests move the pointer through the engine and count the calls that consoles receive. The image
 * tests build a cursor of their own on a small blue surface and take it through moving, drawing
 * and erasing, reading pixels back after each step; one more fixture runs the engine's own cursor
 * over real frames. The cursor image is looked up when a cursor is constructed, so the file has to
 * exist before that. Whether the system cursor is shown is global SDL state, which the image
 * fixtures switch back on at the end.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CTextButton.h"
#include "engine/Console.h"
#include "engine/PngWriter.h"
#include "engine/XCursor.h"
#include "tests/support/Glyph8x12Fixture.h"
#include "tests/support/XvfbServer.h"

namespace {

// Counts the hover calls it receives.
class HoverProbe : public Console {
public:
    HoverProbe(XConsole* owner, int w, int h, int x, int y) : Console(owner, w, h, x, y) {}
    bool gainHoverFocus() override {
        ++gains;
        // Returning true accepts the focus; a console that returns false is not recorded as the
        // focus.
        return true;
    }
    void loseHoverFocus() override { ++losses; }
    int gains = 0;
    int losses = 0;
};

class CountingButton : public CTextButton {
public:
    using CTextButton::CTextButton;
    bool gainHoverFocus() override {
        // Counts first and then forwards, because the button keeps its own hovered state, which
        // the tests read through isHovered().
        ++gains;
        return CTextButton::gainHoverFocus();
    }
    void loseHoverFocus() override {
        ++losses;
        CTextButton::loseHoverFocus();
    }
    int gains = 0;
    int losses = 0;
};

class CursorTest : public Glyph8x12Fixture {
protected:
    void SetUp() override {
        // The base class has to run first, since engine() is used right after it. The cursor
        // belongs to the engine and is merely borrowed here. If it is missing, the fatal check in
        // SetUp keeps the test body from running.
        Glyph8x12Fixture::SetUp();
        cursor_ = engine().cursor();
        ASSERT_NE(cursor_, nullptr);
    }
    // The pixel in the middle of a base cell.
    void moveToCell(int x, int y) {
        // Cells are 8 x 12 pixels, so cell (2, 6) gives pixel (20, 78), well away from the borders
        // where rounding would matter. The frame that follows lets the engine act on the motion
        // before the test goes on.
        mouseMove(x * 8 + 4, y * 12 + 6);
        runFrames(1);
    }
    XCursor* cursor_ = nullptr;
};

TEST_F(CursorTest, WarpPutsThePointerOnTheCellsBottomRightPixel) {
    // The last pixel of cell (3, 2) is 3 * 8 + 7 = 31 across and 2 * 12 + 11 = 35 down.
    cursor_->warpToCell(3, 2);
    EXPECT_EQ(cursor_->pixelPosition(), (XPoint{31, 35}));
    EXPECT_EQ(cursor_->cellPosition(), (XPoint{3, 2}));
}

TEST_F(CursorTest, MotionGivesTheCellUnderThePointer) {
    mouseMove(31, 35);
    runFrames(1);
    EXPECT_EQ(cursor_->cellPosition(), (XPoint{3, 2}));
    // One pixel further each way crosses both borders: 32 / 8 = 4 and 36 / 12 = 3. The rectangle
    // check below excludes its right and bottom ends, so a 4 x 3 rectangle at the origin stops at
    // cell (3, 2).
    mouseMove(32, 36);
    runFrames(1);
    EXPECT_EQ(cursor_->cellPosition(), (XPoint{4, 3}));
    EXPECT_TRUE(cursor_->isInside(XRect{4, 3, 1, 1}));
    EXPECT_FALSE(cursor_->isInside(XRect{0, 0, 4, 3}));
}

TEST_F(CursorTest, MovingFromAButtonToAnotherConsoleLosesOnceAndGainsOnce) {
    auto* panel = new Console(&root(), 40, 25, 0, 0);
    auto* button = new CountingButton(panel, XPoint{0, 0}, 10, 0, "Button");
    auto* canvas = new HoverProbe(panel, 20, 10, 0, 5);
    moveToCell(2, 0);
    EXPECT_TRUE(cursor_->hasHoverFocus(button));
    EXPECT_TRUE(button->isHovered());
    moveToCell(3, 0);  // same console: nothing new
    // The canvas starts at row 5, so this move and the next both land in it, and it must gain
    // focus once and not once per motion.
    moveToCell(2, 6);
    moveToCell(5, 7);
    EXPECT_EQ(button->gains, 1);
    EXPECT_EQ(button->losses, 1);
    EXPECT_FALSE(button->isHovered());
    EXPECT_EQ(canvas->gains, 1);
    EXPECT_EQ(canvas->losses, 0);
    EXPECT_EQ(cursor_->hoverFocus(), canvas);
}

TEST_F(CursorTest, WarpMovesHoverFocusToo) {
    auto* panel = new Console(&root(), 40, 25, 0, 0);
    auto* button = new CountingButton(panel, XPoint{0, 4}, 10, 0, "Button");
    // No frame is run after the warp, so the focus has to change within the call itself.
    cursor_->warpToCell(1, 4);
    EXPECT_TRUE(button->isHovered());
}

TEST_F(CursorTest, ADestroyedConsoleLosesHoverFocusWithoutACall) {
    auto* panel = new Console(&root(), 40, 25, 0, 0);
    auto* canvas = new HoverProbe(panel, 20, 10, 0, 5);
    moveToCell(1, 6);
    ASSERT_EQ(cursor_->hoverFocus(), canvas);
    panel->removeSubconsole(canvas);
    // Checked before another frame runs: the pointer to the removed console must be gone at once,
    // not at the next mouse motion. From here on canvas may not be read either, not even its
    // counters.
    EXPECT_EQ(cursor_->hoverFocus(), nullptr);
    moveToCell(1, 7);  // no call into the deleted console
    EXPECT_EQ(cursor_->hoverFocus(), panel);
}

TEST_F(CursorTest, RefusedGainLeavesNoFocus) {
    struct Refusing : Console {
        using Console::Console;
        bool gainHoverFocus() override { return false; }
    };
    auto* panel = new Refusing(&root(), 40, 25, 0, 0);
    (void)panel;
    moveToCell(1, 1);
    // The focus does not fall back to the root that lies under the refusing console.
    EXPECT_EQ(cursor_->hoverFocus(), nullptr);
}

TEST_F(CursorTest, WithoutCursorImageTheSystemCursorStaysAndNothingIsLogged) {
    EXPECT_FALSE(cursor_->hasSoftwareCursor());
    // SDL_QUERY returns the current state without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    for (int level = JLog::VERBOSE; level <= JLog::ERROR; ++level)
        for (const auto& m : messages(level)) EXPECT_EQ(m.find("cursor"), std::string::npos) << m;
    // With no image of its own, the cursor hides by switching the system cursor off, and shows
    // itself by switching it on again.
    cursor_->setHidden(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    cursor_->setHidden(false);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(CursorTest, UndecodableCursorImageIsAnErrorAndTheSystemCursorIsUsed) {
    folder().write("vok/cursor.png", "not an image");
    // A second cursor is needed because the engine's was constructed before the bad file was
    // written.
    XCursor cursor;
    EXPECT_FALSE(cursor.hasSoftwareCursor());
    EXPECT_TRUE(
        logged("Failed to load software cursor from source \"vok/cursor.png\", falling back on hardware "
               "cursor! | XCursor()"));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

void fillPixel(SDL_Surface* s, int x, int y, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Rect px{x, y, 1, 1};
    // The colour is mapped to the surface's own format, so this works on the 24-bit image as well
    // as on the 32-bit screens.
    SDL_FillRect(s, &px, SDL_MapRGB(s->format, r, g, b));
}

XColor pixelOf(SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    // Reads four bytes per pixel, so it suits 32-bit surfaces and not the 24-bit cursor image. The
    // row start is computed in bytes because pitch counts bytes.
    const Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r, g, b;
    SDL_GetRGB(value, s->format, &r, &g, &b);
    return XColor(r, g, b);
}

// A software cursor of 3 x 2 pixels: red, then the magenta key, then red; a green bottom row.
void writeCursorImage(const std::string& path) {
    // The format has no alpha channel, so the see-through pixel has to be marked by a key colour.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 24, SDL_PIXELFORMAT_RGB24);
    // A failed ASSERT leaves this helper but not the test that called it; the tests check
    // hasSoftwareCursor() themselves.
    ASSERT_NE(image, nullptr);
    fillPixel(image, 0, 0, 255, 0, 0);
    fillPixel(image, 1, 0, 255, 0, 255);
    fillPixel(image, 2, 0, 255, 0, 0);
    for (int x = 0; x < 3; ++x) fillPixel(image, x, 1, 0, 255, 0);
    ASSERT_EQ(savePng(image, path), 0) << SDL_GetError();
    SDL_FreeSurface(image);
}

// The cursor class on its own, drawing onto a surface of ours (blue).
class SoftwareCursorTest : public CursorTest {
protected:
    void SetUp() override {
        // The engine starts before the image is written, so its own cursor stays without one and
        // the tests construct theirs afterwards.
        CursorTest::SetUp();
        folder().mkdir("vok");
        writeCursorImage(folder() / "vok/cursor.png");
        // 32 bits per pixel, as pixelOf() requires, and small enough for the image to reach over
        // its corner.
        screen_ = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_RGB888);
        SDL_FillRect(screen_, nullptr, SDL_MapRGB(screen_->format, 0, 0, 200));
    }
    void TearDown() override {
        SDL_FreeSurface(screen_);
        // A cursor with an image switches the system cursor off for the whole process, which would
        // upset tests that expect it to be on.
        SDL_ShowCursor(SDL_ENABLE);
        CursorTest::TearDown();
    }
    XColor pixel(int x, int y) const { return pixelOf(screen_, x, y); }
    SDL_Surface* screen_ = nullptr;
};

TEST_F(SoftwareCursorTest, DrawsOverTheFrameAndErasesToThePixelsBelow) {
    XCursor cursor;
    ASSERT_TRUE(cursor.hasSoftwareCursor());
    EXPECT_TRUE(logged("Loaded software cursor vok/cursor.png"));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    int fullRedraws = 0;
    cursor.setFullRedraw([&] { ++fullRedraws; });
    cursor.mouseMoved(10, 20);
    std::vector<SDL_Rect> dirty;
    cursor.draw(screen_, 100, dirty);
    const XColor blue(0, 0, 200);
    EXPECT_EQ(pixel(10, 20), XColor(255, 0, 0));
    EXPECT_EQ(pixel(11, 20), blue);  // the key colour shows the frame
    EXPECT_EQ(pixel(12, 21), XColor(0, 255, 0));
    ASSERT_EQ(dirty.size(), 1u);
    EXPECT_EQ(dirty[0].x, 10);
    EXPECT_EQ(dirty[0].w, 3);
    EXPECT_EQ(fullRedraws, 1);  // the first draw is due at once

    // Erasing comes before the move, while the pixels saved by the last draw still belong to the
    // place where the cursor is.
    cursor.erase(screen_);
    EXPECT_EQ(pixel(10, 20), blue);
    EXPECT_EQ(pixel(12, 21), blue);
    // Emptied so that the count below covers the second draw alone.
    dirty.clear();
    // At (38, 29) on a 40 x 30 surface, 2 of the 3 columns and 1 of the 2 rows are left.
    cursor.mouseMoved(38, 29);  // clipped at the surface's corner
    // The first full redraw was at 100, so 5099 is 4999 ms later and still too early; 5100 below
    // is exactly due.
    cursor.draw(screen_, 5099, dirty);
    EXPECT_EQ(pixel(38, 29), XColor(255, 0, 0));
    ASSERT_EQ(dirty.size(), 2u);  // the erased rectangle and the new one
    EXPECT_EQ(dirty[1].w, 2);
    EXPECT_EQ(dirty[1].h, 1);
    EXPECT_EQ(fullRedraws, 1);
    cursor.erase(screen_);
    EXPECT_EQ(pixel(38, 29), blue);
    cursor.draw(screen_, 5100, dirty);
    EXPECT_EQ(fullRedraws, 2);  // every 5000 ms of simulated time
}

TEST_F(SoftwareCursorTest, HiddenDrawsNothingAndRepaintsWhereItWas) {
    XCursor cursor;
    ASSERT_TRUE(cursor.hasSoftwareCursor());
    int fullRedraws = 0;
    cursor.setFullRedraw([&] { ++fullRedraws; });
    cursor.mouseMoved(1, 1);
    std::vector<SDL_Rect> dirty;
    cursor.draw(screen_, 10, dirty);
    cursor.setHidden(true);
    // One call came from the first draw and one from hiding, which asks for the repaint at once
    // instead of waiting for the interval.
    EXPECT_EQ(fullRedraws, 2);
    cursor.erase(screen_);
    EXPECT_EQ(pixel(1, 1), XColor(255, 0, 0));  // left for the full repaint, never restored stale
    // Stands in for the repaint, since the callback here merely counts.
    SDL_FillRect(screen_, nullptr, SDL_MapRGB(screen_->format, 0, 0, 200));
    cursor.draw(screen_, 20, dirty);
    EXPECT_EQ(pixel(1, 1), XColor(0, 0, 200));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);  // the system cursor stays off
    cursor.setHidden(false);
    // The cursor comes back at its old position without a new mouse motion.
    cursor.draw(screen_, 30, dirty);
    EXPECT_EQ(pixel(1, 1), XColor(255, 0, 0));
}

TEST_F(SoftwareCursorTest, NothingIsDrawnWhileTheMouseIsOutsideTheWindow) {
    XCursor cursor;
    cursor.mouseMoved(1, 1);
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    // The position from mouseMoved() is known by now, so it is the leave event that stops the
    // drawing.
    cursor.handleEvent(leave);
    std::vector<SDL_Rect> dirty;
    cursor.draw(screen_, 10, dirty);
    EXPECT_EQ(pixel(1, 1), XColor(0, 0, 200));
    EXPECT_TRUE(dirty.empty());
}

// The engine's own cursor, started with a cursor image in place, over real frames.
class SoftwareCursorFrameTest : public Glyph8x12Fixture {
protected:
    Options options() const override {
        Options o = Glyph8x12Fixture::options();
        // The image is written by the prepare hook because the engine's own cursor looks for it at
        // start; writing it in the test body would be too late.
        o.prepare = [](const TempFolder& folder) {
            folder.mkdir("vok");
            writeCursorImage(folder / "vok/cursor.png");
        };
        return o;
    }
    void TearDown() override {
        Glyph8x12Fixture::TearDown();
        SDL_ShowCursor(SDL_ENABLE);
    }
};

TEST_F(SoftwareCursorFrameTest, DrawnOverTheCellsMovedCleanlyAndEveryCellRepaintedEveryFiveSeconds) {
    XCursor* cursor = engine().cursor();
    ASSERT_TRUE(cursor->hasSoftwareCursor());
    runFrames(80);  // past the first second, in which every frame is drawn in full
    mouseMove(10, 20);
    runFrames(2);
    SDL_Surface* screen = engine().screen();
    EXPECT_EQ(pixelOf(screen, 10, 20), XColor(255, 0, 0));
    EXPECT_EQ(pixelOf(screen, 11, 20), colorBlack);  // the key shows the blank cell below
    EXPECT_EQ(pixelOf(screen, 12, 21), XColor(0, 255, 0));
    mouseMove(100, 100);
    runFrames(2);
    EXPECT_EQ(pixelOf(screen, 10, 20), colorBlack);
    EXPECT_EQ(pixelOf(screen, 12, 21), colorBlack);
    EXPECT_EQ(pixelOf(screen, 100, 100), XColor(255, 0, 0));

    // An idle tree draws no cells, except the forced full repaints.
    const std::size_t allCells = 40 * 25;
    std::vector<std::uint32_t> fullFrames;
    int partialFrames = 0;
    // If 80 frames last more than a second, 800 last more than ten, which leaves room for the two
    // full repaints required below. Frames run one at a time because lastDrawn() tells about the
    // latest frame.
    for (int i = 0; i < 800; ++i) {
        runFrames(1);
        const std::size_t drawn = engine().renderer().lastDrawn();
        if (drawn == allCells)
            fullFrames.push_back(XLoopTimer::currentStepTime);
        else if (drawn != 0)
            ++partialFrames;
    }
    // Neither the resting cursor nor its redrawing may cause single cells to be drawn again.
    EXPECT_EQ(partialFrames, 0);
    // With fewer than two entries the loop below would compare nothing and pass.
    ASSERT_GE(fullFrames.size(), 2u);
    for (std::size_t i = 1; i < fullFrames.size(); ++i) {
        EXPECT_GE(fullFrames[i] - fullFrames[i - 1], XCursor::kFullRefreshInterval);
        // A repaint happens on a frame, so it can come a little after the interval has run out; 50
        // ms allows for that.
        EXPECT_LT(fullFrames[i] - fullFrames[i - 1], XCursor::kFullRefreshInterval + 50);
    }
    // The repaints have covered the whole screen, and the cursor must be back on top although the
    // mouse did not move.
    EXPECT_EQ(pixelOf(screen, 100, 100), XColor(255, 0, 0));
}

// The warp against a real X server: the system pointer lands where xdotool finds it.
TEST(CursorX11, WarpMovesTheSystemPointerToTheCellsLastPixel) {
    if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
    X11Session session;
    ASSERT_TRUE(session.ok()) << session.error();
    SDL_Window* window = SDL_CreateWindow("warp", 0, 0, 320, 240, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    int wx = -1;
    int wy = -1;
    // The position is read again on each round, so wx and wy hold the values from the round in
    // which the window was reported as shown.
    X11Session::pumpUntil([&] {
        SDL_GetWindowPosition(window, &wx, &wy);
        return (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
    });
    {
        // The inner block destroys the cursor before the window it was given.
        XCursor cursor;
        cursor.setWindow(window);
        cursor.setGeometrySource([] { return XCellGeometry{0, 0, 8, 12}; });
        cursor.warpToCell(3, 2);
        EXPECT_EQ(cursor.pixelPosition(), (XPoint{31, 35}));
        std::string where;
        // xdotool reports screen coordinates, hence the window position is added. The space at the
        // end stops a y of 35 from matching 350.
        const std::string expected = "x:" + std::to_string(wx + 31) + " y:" + std::to_string(wy + 35) + " ";
        // The pointer may arrive after the call returns, so a new xdotool process is started each
        // round until its answer fits. The inner wait lets that process finish before its output
        // is read.
        const bool found = X11Session::pumpUntil([&] {
            ChildProcess probe({"xdotool", "getmouselocation"}, session.display(), "");
            if (!X11Session::pumpUntil([&] { return probe.poll(); })) return false;
            where = probe.output();
            // Searching backwards from index 0 can match at the start alone, so this is a prefix
            // test.
            return where.rfind(expected, 0) == 0;
        });
        EXPECT_TRUE(found) << "xdotool says \"" << where << "\", expected \"" << expected << "\"";
    }
    SDL_DestroyWindow(window);
}

}  // namespace
