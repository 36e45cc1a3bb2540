/*
 * Tests the engine at two levels: single rules called directly with made-up numbers, and a whole
 * engine run frame by frame on a simulated clock. For the rules, a struct holds one row of inputs
 * and expected results, a parameterized test applies it, and the row's name labels the test. The
 * engine tests derive from EngineFixture, whose options() are overridden to choose fonts and
 * window size before the engine starts. They then queue input or change a console, run frames so
 * that the engine handles it, and check the window, log, hooks or written files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/Console.h"
#include "engine/XEngine.h"
#include "engine/XLoopTimer.h"
#include "tests/support/CaseName.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/PngImage.h"

using tabletest::caseName;
using tabletest::PrintTo;

namespace fs = std::filesystem;

// ---- Loop timer ----

struct StepCase {
    const char* name;
    // Milliseconds on two scales: accumulated and nextStep are simulated time, lastClock and now
    // are clock readings. advance() turns the difference of the last two into simulated time.
    std::uint32_t accumulated, nextStep, lastClock, now;
    // Simulated time of each step that must run, in order; the length of the list is also the
    // expected return value of advance().
    std::vector<std::uint32_t> stepTimes;
    // State carried into the next frame. nextAfter lies beyond accumulatedAfter, which is how the
    // timer knows that no step is still due.
    std::uint32_t accumulatedAfter, nextAfter;
};

class LoopSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(LoopSteps, RunsDueStepsWithCatchUpLimit) {
    const StepCase& c = GetParam();
    XLoopTimer t;
    t.accumulated = c.accumulated;
    t.nextStepTime = c.nextStep;
    t.lastClock = c.lastClock;
    std::vector<std::uint32_t> times;
    // currentStepTime is static and moves on with each step, so it has to be read inside the
    // callback; a look after advance() returns would miss the earlier steps.
    const int steps = t.advance(c.now, [&] { times.push_back(XLoopTimer::currentStepTime); });
    EXPECT_EQ(times, c.stepTimes);
    EXPECT_EQ(steps, static_cast<int>(c.stepTimes.size()));
    EXPECT_EQ(t.accumulated, c.accumulatedAfter);
    EXPECT_EQ(t.nextStepTime, c.nextAfter);
    // The clock reading is taken over whole even when part of the elapsed time is dropped. After
    // the 500 ms stall lastClock is 1500, so the 360 ms beyond the limit are not made up in later
    // frames.
    EXPECT_EQ(t.lastClock, c.now);
    EXPECT_EQ(XLoopTimer::stepLength, 14u);
}

// Elapsed time is capped at 140 ms, ten steps of 14, and a step runs while its time is not beyond
// the accumulated time. In the stall row 127 + 140 = 267, so steps run from 141 up to and
// including 267, and the next is 281. In the 20 ms row 127 + 20 = 147: the step at 141 runs, 155
// is not yet due, and the 6 ms past 141 stay in the accumulator.
INSTANTIATE_TEST_SUITE_P(
    Table, LoopSteps,
    ::testing::Values(
        StepCase{
            "FirstFrameRunsTenSteps", 0, 1, 0, 5000, {1, 15, 29, 43, 57, 71, 85, 99, 113, 127}, 140, 141},
        StepCase{"StallOf500msAddsOnly140",
                 127,
                 141,
                 1000,
                 1500,
                 {141, 155, 169, 183, 197, 211, 225, 239, 253, 267},
                 267,
                 281},
        StepCase{"TwentyMsRunsOneStepCarriesSix", 127, 141, 1000, 1020, {141}, 147, 155},
        StepCase{
            "ExactlyTheLimitCountsWhole", 0, 1, 0, 140, {1, 15, 29, 43, 57, 71, 85, 99, 113, 127}, 140, 141},
        StepCase{"NoTimeNoStep", 147, 155, 1020, 1020, {}, 147, 155}),
    caseName<StepCase>);

// ---- Frame-rate counter ----

TEST(FrameRate, CapSleepsTheRestOfTheIntervalAndZeroCapNever) {
    XFrameRate f;
    // The clock is a plain variable that the sleep callback moves forward, so time passes in the
    // test without any real waiting.
    std::uint32_t clock = 2000;
    std::vector<std::uint32_t> sleeps;
    std::string caption;
    auto tick = [&] {
        f.tick([&] { return clock; },
               [&](std::uint32_t ms) {
                   sleeps.push_back(ms);
                   clock += ms;
               },
               [&](const std::string& c) { caption = c; });
    };
    // The last frame was 5 ms before the clock's 2000. The cap starts at 60, so the interval is
    // 1000 / 60 = 16 in whole milliseconds; 11 are left to sleep, which ends the frame at 2011.
    f.lastFrame = 1995;
    f.showRate = true;
    tick();
    EXPECT_EQ(sleeps, std::vector<std::uint32_t>{11}) << "16 ms interval, 5 ms passed";
    EXPECT_EQ(f.lastFrame, 2011u);
    EXPECT_EQ(caption, "FPS: 1");
    // Counted from 2000, the time before the sleep; counting from after it would give 3011.
    EXPECT_EQ(f.nextReport, 3000u);
    f.setCap(0);
    // One millisecond after the last frame, so the old 16 ms interval would add a second sleep if
    // it were still in force.
    clock = 2012;
    tick();
    EXPECT_EQ(sleeps.size(), 1u) << "no cap, no sleep";
    // Zero is not remembered as a cap, so toggling away from it brings back the 60 from before.
    f.toggleCap();
    EXPECT_EQ(f.cap, 60);
    f.setCap(25);
    EXPECT_EQ(f.minInterval, 40u);
    // The first toggle switches the cap of 25 off, the second switches it on again.
    f.toggleCap();
    f.toggleCap();
    EXPECT_EQ(f.cap, 25) << "toggle restores the last non-zero cap";
}

// ---- Screenshot names and video modes ----

struct ShotCase {
    const char* name;
    int existing;  // screenshot000 .. existing-1 exist
    std::string next;
};

class ScreenshotNames : public ::testing::TestWithParam<ShotCase> {};

TEST_P(ScreenshotNames, TakeTheFirstFreeNumber) {
    // The set plays the part of the folder: screenshotName() asks the callback whether a name is
    // taken, so no files are needed here.
    std::set<std::string> names;
    for (int i = 0; i < GetParam().existing; ++i) {
        std::string n = std::to_string(i);
        // Pads to three digits, so 7 becomes 007. The size check matters because size() is
        // unsigned: 3 minus a larger size would wrap round to a huge count of zeros.
        names.insert("screenshot" + std::string(n.size() < 3 ? 3 - n.size() : 0, '0') + n + ".png");
    }
    EXPECT_EQ(XEngine::screenshotName([&](const std::string& n) { return names.count(n) != 0; }),
              GetParam().next);
}

// Three digits are a minimum width and not a limit: with 000 to 999 taken the numbering goes on to
// 1000 instead of failing or starting again.
INSTANTIATE_TEST_SUITE_P(
    Table, ScreenshotNames,
    ::testing::Values(ShotCase{"None", 0, "screenshot000.png"}, ShotCase{"TwoTaken", 2, "screenshot002.png"},
                      ShotCase{"AfterNineHundredNinetyNine", 1000, "screenshot1000.png"}),
    caseName<ShotCase>);

struct ModeCase {
    const char* name;
    std::vector<XEngine::Mode> modes;
    int wantW, wantH;
    // Expected mode, or 0 x 0 when no listed mode is large enough in both directions.
    int bestW, bestH;
};

class ModeSelection : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeSelection, SmallestListedModeThatFits) {
    const ModeCase& c = GetParam();
    const XEngine::Mode m = XEngine::selectMode(c.modes, c.wantW, c.wantH);
    EXPECT_EQ(m.w, c.bestW);
    EXPECT_EQ(m.h, c.bestH);
}

// The list order must not decide. For 900 x 700 the first entry, 1920 x 1080, already fits, yet
// 1024 x 768 further down is smaller and wins. A mode equal to the wanted size counts as fitting.
INSTANTIATE_TEST_SUITE_P(
    Table, ModeSelection,
    ::testing::Values(
        ModeCase{"SkipsTooSmall", {{800, 600}, {1024, 768}}, 900, 700, 1024, 768},
        ModeCase{"LaterSmallerModeWins", {{1920, 1080}, {1024, 768}, {1280, 1024}}, 900, 700, 1024, 768},
        ModeCase{"ExactFit", {{1920, 1080}, {900, 700}}, 900, 700, 900, 700},
        ModeCase{"NothingFits", {{800, 600}}, 900, 700, 0, 0}),
    caseName<ModeCase>);

// ---- Preferred font sets ----

struct PreferCase {
    const char* name;
    std::vector<int> heights;
    // May be shorter than heights; sets past its end count as available.
    std::vector<bool> unavailable;
    int rows, desktop;
    // Expected indexes into heights. With no fitting set fullscreen is -1, while window falls back
    // to 0 because a window cannot open without a set.
    int window, fullscreen;
};

class PreferredSets : public ::testing::TestWithParam<PreferCase> {};

TEST_P(PreferredSets, TallestThatFitsTheDesktop) {
    const PreferCase& c = GetParam();
    XFonts fonts;
    fonts.windowRows = c.rows;
    fonts.desktopHeight = c.desktop;
    for (std::size_t i = 0; i < c.heights.size(); ++i) {
        auto set = std::make_unique<XFontSet>(fonts);
        set->name = "set" + std::to_string(i);
        set->glyphHeight = c.heights[i];
        set->unavailable = i < c.unavailable.size() && c.unavailable[i];
        fonts.sets.push_back(std::move(set));
    }
    // Needs just the rows, desktop height, glyph heights and availability filled in above, so the
    // sets can be tested without loading sheets.
    fonts.computePreferred();
    EXPECT_EQ(fonts.preferredWindow, c.window);
    EXPECT_EQ(fonts.preferredFullscreen, c.fullscreen);
    EXPECT_EQ(fonts.preferredWindowName, c.window < 0 ? "" : "set" + std::to_string(c.window));
}

// With 50 rows, glyphs of 12 and 16 pixels make images 600 and 800 high. A desktop of 768 takes
// the first alone and 900 takes both. At exactly 800 the two limits part: a window must be lower
// than the desktop, full screen may equal it. Glyphs of 20 need 1000, so nothing fits 768.
INSTANTIATE_TEST_SUITE_P(
    Table, PreferredSets,
    ::testing::Values(PreferCase{"Desktop768OnlySmallFits", {12, 16}, {}, 50, 768, 0, 0},
                      PreferCase{"Desktop900BothFit", {12, 16}, {}, 50, 900, 1, 1},
                      PreferCase{"WindowNeedsRoomFullscreenMayFillExactly", {12, 16}, {}, 50, 800, 0, 1},
                      PreferCase{"NoFullscreenSetWhenNoneFits", {20}, {}, 50, 768, 0, -1},
                      PreferCase{"UnavailableSetsSkipped", {12, 16}, {false, true}, 50, 900, 0, 0}),
    caseName<PreferCase>);

// ---- Fatal box ----

struct PlaceCase {
    const char* name;
    SDL_Rect frame;
    SDL_Point at;
};

class WindowPlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(WindowPlacement, StaysWhollyOnTheDesktop) {
    const SDL_Rect desktop{0, 24, 1024, 744};  // a panel takes the top 24 rows
    // Takes the window's wanted frame and gives back just a position, as the size is never changed
    // to make it fit.
    const SDL_Point at = XEngine::placeOnDesktop(GetParam().frame, desktop);
    EXPECT_EQ(at.x, GetParam().at.x);
    EXPECT_EQ(at.y, GetParam().at.y);
}

// The usable area ends at row 24 + 744 = 768 and column 1024. A 600-high window at 400 would end
// at 1000, so it moves up to 768 - 600 = 168. A 900-high window would land at -132 by that rule;
// the top edge takes precedence, so it stays at 24 and hangs over the bottom.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowPlacement,
    ::testing::Values(PlaceCase{"InsideStays", {100, 100, 640, 480}, {100, 100}},
                      PlaceCase{"GrownPastTheBottomMovesUp", {100, 400, 640, 600}, {100, 168}},
                      PlaceCase{"GrownPastTheRightMovesLeft", {700, 100, 640, 480}, {384, 100}},
                      PlaceCase{"BothEdges", {900, 700, 320, 200}, {704, 568}},
                      PlaceCase{"AboveThePanelMovesDown", {10, 0, 320, 200}, {10, 24}},
                      PlaceCase{"LeftOfTheDesktopMovesRight", {-50, 100, 320, 200}, {0, 100}},
                      PlaceCase{"TallerThanTheDesktopKeepsItsTopOnIt", {100, 300, 640, 900}, {100, 24}},
                      PlaceCase{"ExactFitStays", {0, 24, 1024, 744}, {0, 24}}),
    caseName<PlaceCase>);

struct FatalWaitCase {
    const char* name;
    // Name of the SDL video driver, null when there is none; the rule has to cope with null before
    // comparing names.
    const char* driver;
    bool unattended;
    bool waits;
};

class FatalWait : public ::testing::TestWithParam<FatalWaitCase> {};

TEST_P(FatalWait, OnlyWhereSomeoneCanPressAKey) {
    EXPECT_EQ(XEngine::fatalWaitsForKey(GetParam().driver, GetParam().unattended), GetParam().waits);
}

// Two things each rule out waiting: a driver without a visible window, and an unattended run even
// where a real window exists. Waiting there would hang the process for good.
INSTANTIATE_TEST_SUITE_P(Table, FatalWait,
                         ::testing::Values(FatalWaitCase{"X11Window", "x11", false, true},
                                           FatalWaitCase{"Wayland", "wayland", false, true},
                                           FatalWaitCase{"BatchRunInAWindow", "x11", true, false},
                                           FatalWaitCase{"DummyDriver", "dummy", false, false},
                                           FatalWaitCase{"OffscreenDriver", "offscreen", false, false},
                                           FatalWaitCase{"NoDriver", nullptr, false, false}),
                         caseName<FatalWaitCase>);

TEST(FatalBox, PaintsBandOfTextRowsPlusTwoAndCentresTheText) {
    XRoot root(40, 25);
    // A colour other than black, so that the black band can be told from untouched cells.
    root.fillBack(XColor(0, 0, 90));
    XEngine::drawFatalBox(root, "first line\nsecond line\nthird");
    // Three lines of text plus two make five rows. Centred on 25 rows they cover 10 to 14, leaving
    // one empty band row above the text and one below.
    for (int y = 0; y < 25; ++y) {
        const bool band = y >= 10 && y <= 14;
        for (int x = 0; x < 40; ++x) ASSERT_EQ(root.getBack(x, y) == colorBlack, band) << x << "," << y;
    }
    std::string row11;
    for (int x = 0; x < 40; ++x) row11 += static_cast<char>(root.getGlyph(x, 11));
    // The line has 10 characters, so it starts at 20 - 5 = 15.
    EXPECT_EQ(row11.find("first line"), 15u) << "centred on column 20";
    EXPECT_EQ(root.getFore(15, 11), XColor(255, 0, 0));
    // An odd length rounds towards the left: "third" has 5 characters and starts at 20 - 2 = 18,
    // which puts its third letter on column 20. It is the third line, on row 13.
    EXPECT_EQ(root.getGlyph(20, 13), 'i');
}

// ---- The running engine ----

namespace {

// Records the simulated time of every update it receives.
class StepProbe : public Console {
public:
    using Console::Console;
    // Called once per simulation step and not once per frame, so one frame can add several times
    // to the list.
    void update() override { times.push_back(XLoopTimer::currentStepTime); }
    std::vector<std::uint32_t> times;
};

class EngineRun : public EngineFixture {
protected:
    Options options() const override {
        Options o;
        o.fixtureFonts = true;
        return o;
    }
    // Asks SDL for the real window size instead of trusting the engine's own figures.
    std::pair<int, int> windowSize() {
        int w = 0, h = 0;
        SDL_GetWindowSize(engine().window(), &w, &h);
        return {w, h};
    }
    std::string currentSet() { return engine().fonts().currentSet()->name; }
};

}  // namespace

TEST_F(EngineRun, StartsWithAWindowOfCellsTimesGlyphSize) {
    EXPECT_EQ(currentSet(), "Fixture 16x24") << "the tallest set whose window fits the desktop";
    // The console is 40 x 25 cells, so 16 x 24 glyphs need 640 x 600 pixels.
    EXPECT_EQ(windowSize(), std::make_pair(40 * 16, 25 * 24));
    EXPECT_EQ(engine().screen()->w, 640);
    EXPECT_TRUE(logged("Initializing Vokane"));
    EXPECT_TRUE(logged("All video modes available"));
    EXPECT_TRUE(logged("...wMin=640"));
    EXPECT_EQ(engine().fonts().sets.size(), 3u);
}

TEST_F(EngineRun, FirstFrameRunsTenStepsFromOne) {
    // Being created under the root is enough for the probe to receive updates; it is not
    // registered anywhere else.
    auto* probe = new StepProbe(&root(), 1, 1, 0, 0);
    // A large jump of the clock before the first frame. The catch-up limit cuts it to 140 ms, so
    // the result is the same ten steps as in the timer table.
    setNow(4984);
    runFrames(1);
    EXPECT_EQ(probe->times, (std::vector<std::uint32_t>{1, 15, 29, 43, 57, 71, 85, 99, 113, 127}));
    EXPECT_EQ(engine().loopTimer().nextStepTime, 141u);
}

TEST_F(EngineRun, FontSetKeysSwitchSetsAndResizeTheWindow) {
    std::vector<bool> changes;
    engine().setFontSetChangedHook([&](bool flag) { changes.push_back(flag); });
    // The three sets are ordered 8x12, 6x10, 16x24. The engine starts on the last, so going
    // forward wraps to the first.
    tapKey(SDLK_PAGEUP, KMOD_CTRL);
    EXPECT_EQ(currentSet(), "Fixture 8x12") << "next wraps after the last set";
    EXPECT_EQ(windowSize(), std::make_pair(320, 300));
    tapKey(SDLK_PAGEUP, KMOD_CTRL);
    EXPECT_EQ(currentSet(), "Fixture 6x10");
    tapKey(SDLK_PAGEDOWN, KMOD_CTRL);
    EXPECT_EQ(currentSet(), "Fixture 8x12");
    // One call of the hook for each of the three key presses so far; the direct selections come
    // after this check.
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_TRUE(engine().selectFontSet("Fixture 6x10", false));
    // A failed selection leaves the current set alone, so the window below is still 40 * 6 by 25 *
    // 10.
    EXPECT_FALSE(engine().selectFontSet("fixture 6x10", false)) << "names compare exactly";
    EXPECT_EQ(windowSize(), std::make_pair(240, 250));
    tapKey(SDLK_PAGEUP);  // without Ctrl nothing happens
    EXPECT_EQ(currentSet(), "Fixture 6x10");
}

TEST_F(EngineRun, WindowMadeTallerByAFontSetStaysOnTheDesktop) {
    ASSERT_TRUE(engine().selectFontSet("Fixture 8x12", false));
    SDL_Rect desktop;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &desktop), 0) << SDL_GetError();
    // Low on the desktop: the 300-pixel window fits, the 600-pixel one of the next set would not.
    SDL_SetWindowPosition(engine().window(), 40, desktop.y + desktop.h - 320);
    // The window starts 320 pixels above the bottom edge. Growing from 300 to 600 pixels would put
    // its end 280 pixels below it, so it has to move up by that much while its column stays at 40.
    ASSERT_TRUE(engine().selectFontSet("Fixture 16x24", false));
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(engine().window(), &x, &y);
    SDL_GetWindowSize(engine().window(), &w, &h);
    ASSERT_EQ(h, 600);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y + h, desktop.y + desktop.h) << "moved up just enough";
    EXPECT_TRUE(logged("Moving window onto the desktop: +40,+" + std::to_string(y)));
}

TEST_F(EngineRun, ScreenshotKeysWriteNumberedPngsOfTheWindow) {
    runFrames(2);
    tapKey(SDLK_F12);
    // The second key shares the numbering with F12 and finds 000 already taken.
    tapKey(SDLK_PRINTSCREEN, KMOD_CTRL);
    ASSERT_TRUE(fs::exists("screenshot000.png"));
    ASSERT_TRUE(fs::exists("screenshot001.png"));
    PngImage png;
    ASSERT_TRUE(png.load("screenshot000.png"));
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 600);
    // In PNG, colour type 2 is plain RGB without an alpha channel.
    EXPECT_EQ(png.colorType, 2) << "the window surface goes through the 24-bit copy";
}

TEST_F(EngineRun, AltEnterTogglesFullscreenOnReleaseAndRestoresTheWindowSet) {
    engine().selectFontSet("Fixture 8x12", false);
    // Press alone does nothing; the command fires on release.
    pressKey(SDLK_RETURN, KMOD_LALT);
    runFrames(1);
    EXPECT_EQ(engine().displayMode(), 0);
    tapKey(SDLK_RETURN, KMOD_ALT);
    ASSERT_EQ(engine().displayMode(), 1);
    // 16x24 replaces the 8x12 chosen for the window, so the engine has to remember the window's
    // set apart from the current one for the way back.
    EXPECT_EQ(currentSet(), "Fixture 16x24") << "full screen takes its preferred set";
    // The 640 x 600 console image is centred on the screen surface, with half of the spare pixels
    // on either side.
    const XPoint off = engine().fullscreenOffset();
    EXPECT_EQ(off.x, (engine().screen()->w - 640) / 2);
    EXPECT_EQ(off.y, (engine().screen()->h - 600) / 2);
    tapKey(SDLK_RETURN, KMOD_ALT);
    EXPECT_EQ(engine().displayMode(), 0);
    EXPECT_EQ(currentSet(), "Fixture 8x12") << "the window gets back the set last used in it";
    EXPECT_EQ(engine().fullscreenOffset(), XPoint(0, 0));
}

TEST_F(EngineRun, FullscreenScreenshotHoldsOnlyTheConsoleImage) {
    engine().selectFontSet("Fixture 6x10", false);
    engine().toggleFullscreen();
    ASSERT_EQ(engine().displayMode(), 1);
    runFrames(1);
    const XPoint off = engine().fullscreenOffset();
    // With no offset the console image would fill the screen, and the test could not tell a
    // cropped screenshot from an uncropped one.
    ASSERT_TRUE(off.x != 0 || off.y != 0) << "the desktop is larger than the console image";
    const std::string name = engine().takeScreenshot();
    ASSERT_EQ(name, "screenshot000.png");
    PngImage png;
    ASSERT_TRUE(png.load(name));
    EXPECT_EQ(png.width, 40 * engine().glyphWidth());
    EXPECT_EQ(png.height, 25 * engine().glyphHeight());
}

TEST_F(EngineRun, CaptionShowsTheRateWhileAskedAndIsRestoredAfter) {
    engine().setCaption("Velmora v1.70", "Velmora");
    engine().setShowRate(true);
    // 70 frames of 16 ms are 1120 ms, enough to pass the one-second interval between reports.
    runFrames(70, 16);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(engine().window())).rfind("FPS: ", 0), 0u);
    engine().toggleShowRate();
    // No frame runs in between, so the toggle itself must put the caption back.
    EXPECT_STREQ(SDL_GetWindowTitle(engine().window()), "Velmora v1.70");
}

TEST_F(EngineRun, QuitRequestAsksTheHookThenExitsWithZero) {
    int asked = 0;
    // True from the hook means the quit is refused. It returns true on the first request and false
    // on the second, so the second one ends the engine.
    engine().setQuitHook([&] { return ++asked == 1; });
    pushQuit();
    runFrames(1);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(exitCode().has_value()) << "refused";
    pushQuit();
    runFrames(1);
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(EngineRun, FocusEventsReachTheFocusHook) {
    std::vector<std::pair<int, bool>> seen;
    engine().setFocusHook([&](int kind, bool gained) { seen.emplace_back(kind, gained); });
    // The hook's kind is 0 for the mouse, 1 for keyboard focus and 2 for minimizing. All four
    // events wait in the queue for one frame and must arrive in their order.
    const Uint8 events[] = {SDL_WINDOWEVENT_LEAVE, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED,
                            SDL_WINDOWEVENT_FOCUS_GAINED};
    for (Uint8 ev : events) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = ev;
        // The event carries the engine window's own id, as a real one from SDL would.
        e.window.windowID = SDL_GetWindowID(engine().window());
        push(e);
    }
    runFrames(1);
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{0, false}, {1, false}, {2, false}, {1, true}}));
}

TEST_F(EngineRun, OnlyChangedCellsAreDrawnAfterTheFirstSecond) {
    auto* c = new Console(&root(), 10, 3, 2, 2);
    c->print(0, 0, "hello");
    // Nine frames at the 140 ms catch-up limit bring the simulated time past 1001, where full
    // redraws have ended; longer frames would not get there sooner.
    runFrames(9, 140);
    ASSERT_GE(XLoopTimer::currentStepTime, 1001u);
    runFrames(1);
    EXPECT_EQ(engine().renderer().lastDrawn(), 0u) << "an idle frame draws nothing";
    // Turns "hello" into "hallo", so exactly one cell differs from what was last drawn.
    c->putGlyph(1, 0, 'a');
    runFrames(1);
    EXPECT_EQ(engine().renderer().lastDrawn(), 1u);
}

// Under the dummy driver nobody can press the key: the fatal box is drawn and the process ends at
// once (a wait would run into the test's time limit).
TEST_F(EngineRun, FatalErrorUnderTheDummyDriverExitsAtOnce) {
    // A fresh process: a forked copy of this one (SDL's and the sanitizer's threads running) can
    // inherit a held lock and wait on it forever.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The display hook is set inside the statement, so it takes effect in the child process and
    // leaves this one unchanged.
    EXPECT_EXIT(
        {
            JLog::setFatalDisplay([](const std::string& text) { VOK::engine().showFatal(text); });
            VOK::log().fatal("Something impossible", "EngineRun()");
        },
        ::testing::ExitedWithCode(1), "");
}

namespace {

// The default fixture: the shipped data when the tree has it, the fixture fonts otherwise.
class ShippedStart : public EngineFixture {
protected:
    Options options() const override {
        Options o;
        o.columns = 78;
        o.rows = 60;
        return o;
    }
};

}  // namespace

TEST_F(ShippedStart, DefaultWindowStartsAndDrawsText) {
    // Stops here if no set was loaded, as the glyph sizes used below come from the current set.
    ASSERT_FALSE(engine().fonts().sets.empty());
    EXPECT_LE(60 * engine().glyphHeight(), engine().desktopHeight()) << "the chosen set fits the desktop";
    auto* c = new Console(&root(), 20, 1, 1, 1);
    c->setForeColor(colorWhite);
    c->print(0, 0, "Velmora");
    runFrames(3);
    ASSERT_TRUE(root().renderToPng("frame"));
    PngImage png;
    ASSERT_TRUE(png.load("frame.png"));
    EXPECT_EQ(png.width, 78 * engine().glyphWidth());
    int lit = 0;
    // The console sits at cell (1, 1) and is one row high, so its text covers the pixel rows from
    // one glyph height up to two. White pixels are counted instead of compared with a picture,
    // because the glyph shapes depend on which fonts were found.
    for (int y = engine().glyphHeight(); y < 2 * engine().glyphHeight(); ++y)
        for (int x = 0; x < png.width; ++x) lit += png.isColor(x, y, 255, 255, 255) ? 1 : 0;
    EXPECT_GT(lit, 20) << "the text's glyphs show in white";
}
