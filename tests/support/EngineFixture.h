// EngineFixture: the engine started headless for a test, the base of every UI test.
//   class MyTest : public EngineFixture {};
//   TEST_F(MyTest, X) { pressKey(SDLK_PAGEUP, KMOD_CTRL); runFrames(2); EXPECT_...(root()...); }
// SetUp() makes a temporary working folder, puts data into it (the source tree's shipped data/ and
// vok/ when present, else the tiny fixture fonts below; options().fixtureFonts forces the latter),
// changes into it, creates a private log (every level, "run.log" there), the resource manager over
// that folder, and runs VOK_Init() under the dummy video driver. TearDown() stops the engine and
// returns to the previous folder. Every glyph layout is mapped in reading order (code n draws sheet
// image n), the mapping the program gives its layouts.
// Time is the fixture's own: the engine's clock reads now() and the frame cap's sleep advances it, so
// frames are deterministic. Events are real SDL events pushed into the queue (SDL_PushEvent); the next
// frame takes them. Modifier keys are tracked in a keyboard-state array handed to the command manager,
// because pushed events do not change SDL's own.
// A quit that nobody refuses is recorded in exitCode() instead of ending the test process; a FATAL
// error is echoed to stderr ("FATAL ERROR: text"), draws its box and ends the process with 1 at once
// (no waiting for a key), so death tests can match the text.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/JLog.h"
#include "engine/XEngine.h"
#include "engine/XResourceMgr.h"
#include "tests/support/TempFolder.h"

class EngineFixture : public ::testing::Test {
public:
    struct Options {
        int columns = 40;           // base cells
        int rows = 25;              // base cells
        bool fixtureFonts = false;  // use the fixture fonts even when shipped data exists
        std::vector<XGlyphLayout> layouts{XGlyphLayout(XGlyphLayout::_STANDARD, 16, 16),
                                          XGlyphLayout(XGlyphLayout::_STANDARD, 16, 16)};
        int fontFilter = 0;
        XColor fontKey{1, 1, 1};
        std::string fontConfig;  // replaces the fixture fonts' _config.zt when not empty
        struct Sheet {
            std::string name;  // file base name in data/fonts
            int glyphW, glyphH;
        };
        std::vector<Sheet> extraSheets;  // more fixture sheets (16 x 16 glyphs, white on black)
        // Runs in the working folder after the data is in place and before the engine starts
        // (for files the start-up reads, such as "vok/cursor.png").
        std::function<void(const TempFolder&)> prepare;
    };

    // The fixture fonts: 16 x 16 sheets of 8 x 12 glyphs (white shapes on black), of 6 x 10 glyphs
    // (black on a magenta key) and of 16 x 12 glyphs (for wide layouts); the sets "Fixture 8x12",
    // "Fixture 6x10" and the scaled "Fixture 16x24", with UTF-8 and mirror companions for the first.
    static constexpr int kGlyphW = 8;
    static constexpr int kGlyphH = 12;
    // The shape of glyph image i in the fixture sheets: whether pixel (x, y) of it is set.
    static bool glyphPixel(int image, int x, int y);
    // Writes a sheet of columns x rows glyphs drawn with glyphPixel in ink on paper.
    static void writeSheet(const std::string& path, int glyphW, int glyphH, int columns, int rows,
                           const XColor& paper, const XColor& ink);
    // Writes data/fonts (sheets, companions and _config.zt) under folder.
    static void writeFixtureFonts(const std::string& folder, const std::string& config = "");
    static std::string fixtureConfig();

protected:
    void SetUp() override;
    void TearDown() override;
    virtual Options options() const { return {}; }
    // Stops a running engine and starts one with other options.
    void restart(const Options& o);

    // Advances the clock by ms and runs one frame, n times.
    void runFrames(int n = 1, std::uint32_t ms = 16);
    void push(const SDL_Event& e);
    void pressKey(SDL_Keycode key, Uint16 mods = KMOD_NONE);
    void releaseKey(SDL_Keycode key, Uint16 mods = KMOD_NONE);
    // Presses and releases (two frames later) a key with its modifier keys held around it.
    void tapKey(SDL_Keycode key, Uint16 mods = KMOD_NONE);
    // Left-hand modifier keys down or up, for mouse commands with modifiers.
    void holdModifiers(Uint16 mods, bool down) { modifierKeys(mods, down); }
    void mouseButton(int pixelX, int pixelY, Uint8 button, bool press);
    void mouseMove(int pixelX, int pixelY);
    void pushQuit();

    XEngine& engine() { return VOK::engine(); }
    XRoot& root() { return VOK::root(); }
    const TempFolder& folder() const { return *folder_; }
    JLog& log() { return *log_; }
    std::uint32_t now() const { return clock_; }
    void setNow(std::uint32_t ms) { clock_ = ms; }
    std::optional<int> exitCode() const { return exitCode_; }
    // Every logged text of a level, in order.
    std::vector<std::string> messages(int level) const;
    bool logged(const std::string& text) const;

private:
    void start(const Options& o);
    void stop();
    void modifierKeys(Uint16 mods, bool down);
    void keyEvent(SDL_Keycode key, Uint16 mods, bool press);

    std::unique_ptr<TempFolder> folder_;
    std::string previousDir_;
    std::unique_ptr<JLog> log_;
    JLog* previousLog_ = nullptr;
    std::unique_ptr<XResourceMgr> resources_;
    std::uint32_t clock_ = 0;
    std::optional<int> exitCode_;
    std::array<Uint8, SDL_NUM_SCANCODES> keys_{};
    bool running_ = false;
};
