// XEngine: the engine object, one per process: the window and its surface, the video mode, the font
// registry with the current set, the root console, the renderer and the fixed-step main loop.
// VOK_Init() creates it in a fixed order and the VOK functions below reach it. A frame is one call of
// VOK::runFrame(); the program's loop calls it forever, tests call it one frame at a time with their
// own clock (setClock) and sleep (setSleep).
// Input: dispatch() is the one place events go: key, button, wheel and motion events to the command
// manager (which delivers commands to the root console), then to the cursor (pointer position, hover
// focus), then to the listener set with setEventHandler. The cursor also learns when the mouse enters
// or leaves the window; window focus changes go to the focus hook, a quit request to the quit hook.
// The software cursor is erased before and drawn after the root's rendering of each frame.
// Ownership: owns the window, the root console (and through it the tree), the fonts and the renderer.
// Errors: start-up and video mode failures are FATAL through the log; a missing icon is an ERROR.
// Threading: main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/XAudio.h"
#include "engine/XColor.h"
#include "engine/XCommandMgr.h"
#include "engine/XCursor.h"
#include "engine/XFonts.h"
#include "engine/XFrameRate.h"
#include "engine/XGlyphLayout.h"
#include "engine/XLoopTimer.h"
#include "engine/XRenderer.h"
#include "engine/XRoot.h"
#include "engine/XSystemClipboard.h"

class XEngine {
public:
    // Engine command identifiers (domain 0).
    enum Command : std::int32_t {
        CMD_NEXT_FONTSET = 0,
        CMD_PREV_FONTSET = 1,
        CMD_SCREENSHOT = 2,
        CMD_FULLSCREEN = 4
    };
    struct Mode {
        int w = 0;
        int h = 0;
    };

    XEngine();
    ~XEngine();

    static XEngine* instance();

    // The start-up steps of VOK_Init(); see there.
    void init(int argc, char** argv, int widthCells, int heightCells, int fallbackW, int fallbackH,
              const std::string& fontFolder, const std::vector<XGlyphLayout>& layouts, bool logStarted,
              bool loadIcon, const XColor& iconKey, std::uint32_t videoFlags, const std::string& organisation,
              const std::string& application, int fontFilter, const XColor& fontKey);

    void setVideoMode();
    void toggleFullscreen();
    // Font set switching; the flag is handed to the font-set-changed hook.
    void selectFontSet(int index, bool flag);
    bool selectFontSet(const std::string& name, bool flag);
    void nextFontSet();
    void prevFontSet();
    // Writes the next free "screenshotNNN.png" into the working folder; returns its name ("" on failure).
    std::string takeScreenshot();
    void setCaption(const std::string& title, const std::string& iconTitle);
    void restoreCaption();
    // The frame-rate display in the caption; switching it off restores the stored caption.
    void setShowRate(bool show);
    void toggleShowRate() { setShowRate(!frameRate_.showRate); }
    bool handleEngineCommand(const XCommand& command);

    // One frame: fixed steps, draw, compose, render changed cells, present, the pending events, then the
    // repeat of a held key.
    void runFrame();
    [[noreturn]] void mainLoop();
    // Between frames of the main loop: waits for an event (at most 100 ms) while the user is idle.
    void idleWait();
    // Draws the fatal box on the root, presents it and waits for a key, button or quit; exits with 1.
    // Without anyone to press the key (fatalWaitsForKey) it exits at once.
    [[noreturn]] void showFatal(const std::string& text);
    // Whether the fatal box waits for a key: not in an unattended run (a batch run of the command
    // line) nor under a video driver nobody sees (dummy, offscreen).
    static bool fatalWaitsForKey(const char* videoDriver, bool unattended);
    // Marks the whole run as unattended; may be set before VOK_Init() (the engine need not exist).
    static void setUnattended(bool unattended);
    static bool unattended();
    // Renders the root in full onto the window surface and presents it.
    void redrawAll();

    // The first free screenshot name, given a test for names that exist.
    static std::string screenshotName(const std::function<bool(const std::string&)>& exists);
    // The smallest listed mode (in list order) at least wanted in both directions; {0, 0} if none.
    static Mode selectMode(const std::vector<Mode>& modes, int wantedW, int wantedH);
    // Where a window frame (window-manager borders included) goes so that it lies wholly inside the
    // desktop area: moved left and up as far as needed, but never past the area's top-left corner.
    static SDL_Point placeOnDesktop(const SDL_Rect& frame, const SDL_Rect& area);
    // Paints the fatal message box onto a console: a black band of the wrapped text's rows plus two,
    // the text centred in red.
    static void drawFatalBox(XConsole& root, const std::string& text);

    // Hooks and injection points.
    void setFontSetChangedHook(std::function<void(bool)> hook) { fontSetChanged_ = std::move(hook); }
    void setFocusHook(std::function<void(int kind, bool gained)> hook) { focus_ = std::move(hook); }
    void setQuitHook(std::function<bool()> hook) { quit_ = std::move(hook); }
    // Lets the user resize and maximise the window. The root console then follows the window in whole
    // cells, never below minColumns x minRows (the window's minimum size in pixels at the current font);
    // resized() runs after the root has its new size. Pixels right of and below the last whole cell
    // stay black. Full screen keeps its size.
    void setResizable(int minColumns, int minRows, std::function<void(int columns, int rows)> resized);
    // The cells a window of w x h pixels holds at the current font, at least the minimum.
    std::pair<int, int> cellsForWindow(int w, int h) const;
    // A file dropped on the window, by its path; without a hook drops are ignored.
    void setDropHook(std::function<void(const std::string& path)> hook) { drop_ = std::move(hook); }
    void setEventHandler(std::function<void(const SDL_Event&)> handler) {
        eventHandler_ = std::move(handler);
    }
    // Hands one event to the engine as if a frame had taken it from the queue.
    void dispatch(const SDL_Event& e);
    // Around the root's rendering each frame (after the cursor's erase, before its draw).
    void setFrameHooks(std::function<void(SDL_Surface*)> beforeRender,
                       std::function<void(SDL_Surface*, std::vector<SDL_Rect>&)> afterRender) {
        beforeRender_ = std::move(beforeRender);
        afterRender_ = std::move(afterRender);
    }
    // Once per frame after presenting, on the main thread (the program takes what its worker thread
    // handed over here).
    void setAfterFrameHook(std::function<void()> hook) { afterFrame_ = std::move(hook); }
    void setClock(std::function<std::uint32_t()> clock) { clock_ = std::move(clock); }
    void setSleep(std::function<void(std::uint32_t)> sleep) { sleep_ = std::move(sleep); }
    // What a quit request ends with when no hook refuses it (exit code 0); tests replace it.
    void setExit(std::function<void(int)> exitFn) { exit_ = std::move(exitFn); }

    std::uint32_t now() const { return clock_(); }
    XRoot* root() const { return root_.get(); }
    XCommandMgr* commandMgr() const { return commands_.get(); }
    XCursor* cursor() const { return cursor_.get(); }
    XFonts& fonts() { return fonts_; }
    SDL_Window* window() const { return window_; }
    SDL_Surface* screen() const { return screen_; }
    XFrameRate& frameRate() { return frameRate_; }
    XLoopTimer& loopTimer() { return loopTimer_; }
    XRenderer& renderer() { return renderer_; }
    int displayMode() const { return displayMode_; }
    XPoint fullscreenOffset() const { return {offsetX_, offsetY_}; }
    int desktopWidth() const { return desktopW_; }
    int desktopHeight() const { return desktopH_; }
    int widthCells() const { return widthCells_; }
    int heightCells() const { return heightCells_; }
    int stepsLastFrame() const { return stepsLastFrame_; }
    int glyphWidth() const { return fonts_.glyphWidth(); }
    int glyphHeight() const { return fonts_.glyphHeight(); }
    // Full-screen offset and glyph size: how window pixels map to base cells.
    XCellGeometry cellGeometry() const {
        return XCellGeometry{offsetX_, offsetY_, fonts_.glyphWidth(), fonts_.glyphHeight()};
    }

private:
    void present(const std::vector<SDL_Rect>& dirty);
    // A window that grew (a taller font set) moves back onto the desktop it is on.
    void keepWindowOnDesktop();
    void addEngineCommands();

    int displayMode_ = 0;
    int offsetX_ = 0;
    int offsetY_ = 0;
    int desktopW_ = 0;
    int desktopH_ = 0;
    int widthCells_ = 0;
    int heightCells_ = 0;
    std::uint32_t videoFlags_ = 0;
    XFonts fonts_;
    std::unique_ptr<XCommandMgr> commands_;
    std::unique_ptr<XAudio> audio_;
    std::unique_ptr<XCursor> cursor_;
    std::unique_ptr<XSystemClipboard> clipboard_;
    std::unique_ptr<XRoot> root_;
    XRenderer renderer_;
    XFrameRate frameRate_;
    XLoopTimer loopTimer_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* screen_ = nullptr;
    SDL_Surface* icon_ = nullptr;
    std::string title_;
    std::string iconTitle_;
    int stepsLastFrame_ = 0;
    std::vector<SDL_Rect> dirty_;
    bool renderAll_ = false;  // the next frame draws every cell (the software cursor asks every 5 s)

    std::function<void(bool)> fontSetChanged_;
    std::function<void(int, bool)> focus_;
    std::function<bool()> quit_;
    std::function<void(const SDL_Event&)> eventHandler_;
    std::function<void(SDL_Surface*)> beforeRender_;
    std::function<void(SDL_Surface*, std::vector<SDL_Rect>&)> afterRender_;
    std::function<void()> afterFrame_;
    std::function<void(const std::string&)> drop_;
    std::function<void(int, int)> resized_;
    bool resizable_ = false;
    int minColumns_ = 1;
    int minRows_ = 1;
    // The window took a new size in pixels: the root and the program follow in whole cells.
    void windowSizeChanged();
    void applyMinimumWindowSize();
    void fitCellsOnDesktop();
    std::function<std::uint32_t()> clock_;
    std::function<void(std::uint32_t)> sleep_;
    std::uint32_t lastEventTicks_ = 0;  // SDL ticks of the last event read; drives the idle wait
    std::function<void(int)> exit_;
};

// Starts the engine (see XEngine::init). Never returns on failure: every problem is FATAL.
void VOK_Init(int argc, char** argv, int widthCells, int heightCells, int fallbackGlyphW, int fallbackGlyphH,
              const std::string& fontFolder, const std::vector<XGlyphLayout>& layouts, bool logStarted,
              bool loadIcon, const XColor& iconKey, std::uint32_t videoFlags, const std::string& organisation,
              const std::string& application, int fontFilter, const XColor& fontKey);
// Tears the engine down: the tree, the fonts and the window, then SDL's video. The program never
// calls it (the engine lives until exit); the test fixture does between tests.
void VOK_Quit();

namespace VOK {
XEngine& engine();
XRoot& root();
void setVideoMode();
// The desktop's size in pixels, asked before the engine starts (the video subsystem is started for the
// question and left running for the engine); false when no display answers.
bool desktopSize(int& width, int& height);
void toggleFullscreen();
void runFrame();
[[noreturn]] void mainLoop();
}  // namespace VOK
