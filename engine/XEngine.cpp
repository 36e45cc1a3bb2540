/*
 * Brings up SDL, the window, the font sets, input, audio, cursor and console tree, and then drives
 * them frame by frame. init() builds these objects in dependency order and joins them with
 * callbacks that lead back into the engine; until it has made the root console, runFrame() returns
 * at once. A frame steps the root, composes it, renders changed cells into the window surface,
 * presents the touched rectangles and then hands out the queued events. The picture size is cells
 * times glyph size, so a change of font set, display mode or window size goes through
 * setVideoMode() or windowSizeChanged(), which fetch the surface again. The free functions at the
 * end own the single engine and forward to it.
 */
#include "engine/XEngine.h"

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "engine/CrashReport.h"
#include "engine/JLog.h"
#include "engine/KeyMap.h"
#include "engine/PngWriter.h"
#include "engine/TextData.h"
#include "engine/XResourceMgr.h"
#include "engine/XSurface.h"

namespace {

std::unique_ptr<XEngine> gEngine;
std::unique_ptr<XResourceMgr> gOwnResources;  // only when the engine had to create the resource manager
// Borrowed pointer to the engine constructed last. It is set in the constructor, so code that runs
// during init() can already reach the engine through it.
XEngine* gInstance = nullptr;
// Kept outside the engine, so it can be set before one exists and outlasts it. showFatal() reads
// it to decide whether to wait for a key.
bool gUnattended = false;

const char* const kInitContext = "VOK_Init()";
const char* const kModeContext = "VOK::setVideoMode()";
const char* const kIconFile = "vok/icon.png";
constexpr std::size_t kMaxUpdateRects = 64;  // beyond this one whole-surface update is cheaper

}  // namespace

// Clock, sleep and process exit are held as callables; runFrame() and the quit case of dispatch()
// go through them instead of calling SDL or std::exit() directly.
XEngine::XEngine()
    : clock_([] { return static_cast<std::uint32_t>(SDL_GetTicks()); }),
      sleep_([](std::uint32_t ms) { SDL_Delay(ms); }),
      exit_([](int code) { std::exit(code); }) {
    gInstance = this;
}

// Tears down in reverse dependency: first the hooks that capture this, then the console tree, then
// the global pointers, then the objects that borrow the window, and the window after them.
XEngine::~XEngine() {
    if (JLog::fatalDisplay()) JLog::setFatalDisplay({});
    // While this is set, console destructors skip the destroy listener, so deleting the tree does
    // not call back into the cursor and the command manager for every console. It is switched off
    // again for a later engine's consoles.
    XConsole::setShuttingDown(true);
    root_.reset();
    XConsole::setShuttingDown(false);
    // Each global pointer is cleared only if it still names this engine's object, so one that
    // somebody else installed stays in force.
    if (XCommandMgr::instance() == commands_.get()) XCommandMgr::setInstance(nullptr);
    if (XAudio::instance() == audio_.get()) XAudio::setInstance(nullptr);
    if (XSystemClipboard::instance() == clipboard_.get()) XSystemClipboard::setInstance(nullptr);
    if (XCursor::instance() == cursor_.get()) XCursor::setInstance(nullptr);
    // The listener captures this and uses cursor_ and commands_, so it has to go before those two
    // are released.
    XConsole::setDestroyListener({});
    cursor_.reset();
    clipboard_.reset();
    audio_.reset();
    commands_.reset();
    // The window surface in screen_ belongs to the window and goes with it; it must not be freed
    // separately.
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (icon_ != nullptr) SDL_FreeSurface(icon_);
    if (XFonts::instance() == &fonts_) XFonts::setInstance(nullptr);
    if (gInstance == this) gInstance = nullptr;
}

XEngine* XEngine::instance() { return gInstance; }

void XEngine::setUnattended(bool unattended) { gUnattended = unattended; }
bool XEngine::unattended() { return gUnattended; }

// Order matters here: the fonts come before setVideoMode(), which needs the glyph size, and the
// window before the cursor and the clipboard, which receive its pointer. The root console comes
// late, so callbacks installed earlier check it for null.
void XEngine::init(int argc, char** argv, int widthCells, int heightCells, int fallbackW, int fallbackH,
                   const std::string& fontFolder, const std::vector<XGlyphLayout>& layouts, bool logStarted,
                   bool loadIcon, const XColor& iconKey, std::uint32_t videoFlags,
                   const std::string& organisation, const std::string& application, int fontFilter,
                   const XColor& fontKey) {
    displayMode_ = 0;
    offsetX_ = offsetY_ = 0;
    desktopW_ = desktopH_ = 0;
    widthCells_ = widthCells;
    heightCells_ = heightCells;
    videoFlags_ = videoFlags;
    fonts_.folder = fontFolder;
    fonts_.keyOverride = fontKey;
    fonts_.filter = fontFilter;
    fonts_.fallbackWidth = fallbackW;
    fonts_.fallbackHeight = fallbackH;
    fonts_.windowColumns = widthCells;
    fonts_.windowRows = heightCells;
    XFonts::setInstance(&fonts_);

    VOK::installCrashHandler();
    // A log is opened only when the caller has not started one and none exists, so a log already
    // in use is kept.
    if (!logStarted && JLog::instance() == nullptr) VOK::initJLog(JLog::ERROR);
    JLog& log = VOK::log();
    log.taskStart("Initializing Vokane");
    // Windows open centred.
    setenv("SDL_VIDEO_CENTERED", "center", 1);

    log.info("Starting SDL");
    // The window surface is presented as it is: without a GPU, SDL's default of presenting it through a
    // software-rendered texture costs many times the drawing itself. The environment variable of the
    // same name still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0) {
        log.fatal("SDL_Init() failed: " + std::string(SDL_GetError()), kInitContext);
    }
    // Text events carry the characters as the user's keyboard layout types them (dead keys and
    // compositions included); the command manager hands them to the active field.
    SDL_StartTextInput();
    SDL_DisplayMode desktop;
    // If the query fails, both sizes stay 0. fitCellsOnDesktop() takes 0 as unknown and leaves the
    // window alone, while fullscreen then fails the size check in setVideoMode().
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        desktopW_ = desktop.w;
        desktopH_ = desktop.h;
    }
    fonts_.desktopWidth = desktopW_;
    fonts_.desktopHeight = desktopH_;

    log.info("Importing icon");
    if (loadIcon) {
        // With an error code, exists() does not throw; a failed lookup counts as a missing icon,
        // which is logged and does not stop the start.
        std::error_code ec;
        if (!std::filesystem::exists(kIconFile, ec)) {
            log.error("Application icon \"" + std::string(kIconFile) +
                          "\" not found, this program may not be installed correctly!",
                      kInitContext);
        } else {
            icon_ = IMG_Load(kIconFile);
            if (icon_ == nullptr) {
                log.error("Application icon \"" + std::string(kIconFile) +
                              "\" could not be read: " + SDL_GetError(),
                          kInitContext);
            } else if (icon_->w != 32 || icon_->h != 32) {
                log.fatal("Application icon " + std::string(kIconFile) + " must be 32x32", kInitContext);
            } else if (!(iconKey == colorBlack)) {
                // A black iconKey means that no key is wanted, and the icon keeps the transparency
                // it was loaded with. Any other colour becomes the transparent one, converted to
                // the icon's pixel format.
                SDL_SetColorKey(icon_, SDL_TRUE, SDL_MapRGB(icon_->format, iconKey.r, iconKey.g, iconKey.b));
            }
        }
    }

    log.info("Confirmed resource initialization");
    if (XResourceMgr::instance() == nullptr) {
        // Held outside the engine, so it outlives the engine's destructor and is released
        // afterwards by VOK_Quit().
        gOwnResources = std::make_unique<XResourceMgr>(argc, argv, organisation, application);
    }

    fonts_.loadFonts(layouts);
    // A negative preferredWindow means no preference, and set 0 is taken. This has to precede
    // setVideoMode(), which multiplies the cell counts by the current glyph size.
    fonts_.makeCurrent(fonts_.preferredWindow >= 0 ? fonts_.preferredWindow : 0);
    setVideoMode();
    // Key repeat (500 ms, then every 30 ms) is the command manager's own; the operating system's
    // repeats are ignored there.
    commands_ = std::make_unique<XCommandMgr>();
    XCommandMgr::setInstance(commands_.get());
    // SDL's key state array stays valid and is updated in place for as long as SDL runs, so
    // handing the pointer over once is enough.
    commands_->setKeyboardState(SDL_GetKeyboardState(nullptr));
    // Passed as a function rather than a value, so the geometry is asked for at the time of use
    // and follows later font and mode changes.
    commands_->setGeometrySource([this] { return cellGeometry(); });
    commands_->setClock([this] { return clock_(); });
    // root_ is still null at this point and is created further down; until then commands are
    // reported as not handled.
    commands_->setCommandTarget([this](const XCommand& c) { return root_ != nullptr && root_->input(c); });

    log.info("Initializing audio");
    audio_ = std::make_unique<XAudio>();
    XAudio::setInstance(audio_.get());
    cursor_ = std::make_unique<XCursor>();
    XCursor::setInstance(cursor_.get());
    cursor_->setWindow(window_);
    cursor_->setGeometrySource([this] { return cellGeometry(); });
    // Only raises a flag; a following runFrame() consumes it and renders every cell.
    cursor_->setFullRedraw([this] { renderAll_ = true; });
    clipboard_ = std::make_unique<XSystemClipboard>(window_);
    XSystemClipboard::setInstance(clipboard_.get());

    log.info("Creating console");
    root_ = std::make_unique<XRoot>(widthCells, heightCells);
    root_->setEngineCommandHandler([this](const XCommand& c) { return handleEngineCommand(c); });
    cursor_->setRoot(root_.get());
    // A console going away must not stay hovered or typed into.
    XConsole::setDestroyListener([this](XConsole* c) {
        if (cursor_ != nullptr) cursor_->dropHoverFocus(c);
        if (commands_ != nullptr) commands_->forgetTextInput(c);
    });
    addEngineCommands();
    // Installed at the end, when the root console and the surface that showFatal() draws on exist.
    JLog::setFatalDisplay([this](const std::string& text) { showFatal(text); });
    log.taskEnd();
}

// Registers the engine's own keys in a domain of their own. Several rows may carry the same id:
// CMD_SCREENSHOT has three, two for VOKK_PRINT that differ in one flag and one for VOKK_F12, and
// all end in the same case of handleEngineCommand().
void XEngine::addEngineCommands() {
    const int domain = commands_->addDomain();
    const XCommandDef defs[] = {
        {CMD_NEXT_FONTSET, "next_fontset", true, VOKK_PAGEUP, false, true, false, true},
        {CMD_PREV_FONTSET, "prev_fontset", true, VOKK_PAGEDOWN, false, true, false, true},
        {CMD_SCREENSHOT, "screenshot", true, VOKK_PRINT, false, false, false, true},
        {CMD_SCREENSHOT, "screenshot", true, VOKK_PRINT, false, true, false, true},
        {CMD_SCREENSHOT, "screenshot", true, VOKK_F12, false, false, false, true},
        {CMD_FULLSCREEN, "fullscreen", true, VOKK_RETURN, false, false, true, false},
    };
    for (const XCommandDef& d : defs) commands_->addCommand(domain, d);
    commands_->enableDomain(domain, true);
}

// Keeps shrinking the best mode while still covering the wanted size; a candidate must be no
// larger than the current best in both dimensions. For 1280x720 wanted and 1920x1080, 1280x1024,
// 1366x768 listed, the second replaces the first, and the third is refused because 1366 exceeds
// 1280. The result therefore depends on the list order.
XEngine::Mode XEngine::selectMode(const std::vector<Mode>& modes, int wantedW, int wantedH) {
    // Starts above real screen sizes, so the first mode that covers the wanted size passes the
    // comparison with best.
    Mode best{99999, 99999};
    bool found = false;
    for (const Mode& m : modes) {
        VOK::log().info("Testing mode: " + std::to_string(m.w) + "x" + std::to_string(m.h));
        if (m.w < wantedW || m.w > best.w || m.h < wantedH || m.h > best.h) {
            VOK::log().info("...dimensions unsuitable");
            continue;
        }
        best = m;
        found = true;
        VOK::log().info("...OKAY: wBest=" + std::to_string(m.w) + ", hBest=" + std::to_string(m.h));
    }
    // found separates a real result from the starting value; the caller recognises the empty Mode
    // by its width of 0.
    return found ? best : Mode{};
}

// Gives the window the size that the current font set, cell counts and display mode call for. It
// serves both the first creation and later changes, and leaves a black surface, so callers that
// change a running window follow it with redrawAll().
void XEngine::setVideoMode() {
    JLog& log = VOK::log();
    log.taskStart("Setting video mode");
    const bool full = displayMode_ == 1;
    if (full) log.info("Targeting fullscreen");
    const int charW = fonts_.glyphWidth();
    const int charH = fonts_.glyphHeight();
    // Has to run before wMin and hMin are computed, because it may lower widthCells_ and
    // heightCells_. Fullscreen keeps its cells and is checked against the desktop size instead.
    if (!full) fitCellsOnDesktop();
    const int wMin = widthCells_ * charW;
    const int hMin = heightCells_ * charH;
    const int wWanted = full ? desktopW_ : wMin;
    const int hWanted = full ? desktopH_ : hMin;
    log.info("Calculating dimensions");
    log.info("...charW=" + std::to_string(charW));
    log.info("...charH=" + std::to_string(charH));
    log.info("...wMin=" + std::to_string(wMin));
    log.info("...hMin=" + std::to_string(hMin));
    log.info("...wWanted=" + std::to_string(wWanted));
    log.info("...hWanted=" + std::to_string(hWanted));
    // In a window the wanted size equals the minimum, so only fullscreen can fail here.
    if (wWanted < wMin || hWanted < hMin) {
        log.fatal("Unsupported fullscreen mode (fonts filtered assuming no custom fullscreen resolution)",
                  kModeContext);
    }
    Mode best{wWanted, hWanted};
    if (!full) {
        // A window may have any size.
        log.info("All video modes available");
    } else {
        const int count = SDL_GetNumDisplayModes(0);
        if (count <= 0) log.fatal("No video modes available for specified format", kModeContext);
        log.info("Limited video mode availability");
        std::vector<Mode> modes;
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode m;
            // Modes that cannot be read are left out; if none remains, selectMode() finds nothing
            // and the failure is reported below.
            if (SDL_GetDisplayMode(0, i, &m) == 0) modes.push_back({m.w, m.h});
        }
        best = selectMode(modes, wWanted, hWanted);
        if (best.w == 0) {
            log.fatal("SDL_SetVideoMode() failed: no display mode of at least " + std::to_string(wWanted) +
                          "x" + std::to_string(hWanted),
                      kModeContext);
        }
    }
    log.info("Setting software video mode");
    if (window_ == nullptr) {
        // The window is created once and only reshaped afterwards, because the cursor and the
        // clipboard keep the pointer they got in init(). Fullscreen uses SDL's desktop variant,
        // which covers the screen without switching the monitor's mode.
        window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, best.w,
                                   best.h, videoFlags_ | (full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
        if (window_ == nullptr)
            log.fatal("SDL_SetVideoMode() failed: " + std::string(SDL_GetError()), kModeContext);
        if (icon_ != nullptr) SDL_SetWindowIcon(window_, icon_);
    } else if (full) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Fullscreen has to be left first; SDL does not apply a new size to a window that is still
        // fullscreen.
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, best.w, best.h);
        keepWindowOnDesktop();
    }
    // SDL invalidates the old surface when the window changes size, so the pointer must be fetched
    // again before anything is drawn.
    screen_ = SDL_GetWindowSurface(window_);
    if (screen_ == nullptr)
        log.fatal("SDL_SetVideoMode() failed: " + std::string(SDL_GetError()), kModeContext);
    if (full) {
        // Centres the cell grid on the screen. For example, 80x50 cells of 12x16 pixels need
        // 960x800, which on a 1920x1080 surface gives the offset 480,140.
        offsetX_ = (screen_->w - wMin) / 2;
        offsetY_ = (screen_->h - hMin) / 2;
        log.info("Setting fullscreen offset: +" + std::to_string(offsetX_) + ",+" + std::to_string(offsetY_));
    } else {
        offsetX_ = offsetY_ = 0;
    }
    applyMinimumWindowSize();
    // The border around a centred grid belongs to no cell, so it has to be blacked out here.
    SDL_FillRect(screen_, nullptr, SDL_MapRGB(screen_->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window_);
    // Collects the events the mode change has produced and drops them with everything else in the
    // queue, so dispatch() does not react to the engine's own resize.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // The surface was just cleared, so what the renderer remembers as already drawn no longer
    // holds.
    renderer_.invalidate();
    log.taskEnd();
}

// The minimum is raised to at least one cell each way, which keeps the grid from becoming empty
// however small the window gets. resized is called with the new columns and rows after the root
// console has taken them.
void XEngine::setResizable(int minColumns, int minRows, std::function<void(int, int)> resized) {
    resizable_ = true;
    minColumns_ = std::max(1, minColumns);
    minRows_ = std::max(1, minRows);
    resized_ = std::move(resized);
    if (window_ != nullptr) SDL_SetWindowResizable(window_, SDL_TRUE);
    applyMinimumWindowSize();
}

// The minimum is kept in cells but SDL wants pixels, so it has to be set again after each font
// change: 40 columns are 480 pixels at a 12 pixel glyph and 640 at 16.
void XEngine::applyMinimumWindowSize() {
    if (!resizable_ || window_ == nullptr) return;
    SDL_SetWindowMinimumSize(window_, minColumns_ * std::max(1, fonts_.glyphWidth()),
                             minRows_ * std::max(1, fonts_.glyphHeight()));
}

void XEngine::fitCellsOnDesktop() {
    // A window the user made larger may not fit the desktop with a larger font: it gives up cells,
    // never below the minimum. Who keeps font sets larger than the desktop keeps such windows too.
    if (!resizable_ || root_ == nullptr || desktopW_ <= 0 || desktopH_ <= 0) return;
    if (fonts_.filter != XFonts::FILTER_DROP) return;
    const int charW = std::max(1, fonts_.glyphWidth());
    const int charH = std::max(1, fonts_.glyphHeight());
    // The minimum wins over the desktop. With 120 columns, a 1920 pixel desktop and 24 pixel
    // glyphs, 80 columns fit; a minimum of 60 gives 80, but a minimum of 90 gives 90, wider than
    // the desktop.
    const int columns = std::max(minColumns_, std::min(widthCells_, desktopW_ / charW));
    const int rows = std::max(minRows_, std::min(heightCells_, desktopH_ / charH));
    if (columns == widthCells_ && rows == heightCells_) return;
    widthCells_ = columns;
    heightCells_ = rows;
    // The root is resized before the callback, so the receiver lays out against the new size.
    root_->resize(columns, rows);
    if (resized_) resized_(columns, rows);
}

// Counts whole cells only: 970 pixels at a 12 pixel glyph give 80 columns, and the remaining 10
// pixels stay unused. A window smaller than the minimum still gets the minimum.
std::pair<int, int> XEngine::cellsForWindow(int w, int h) const {
    const int charW = std::max(1, fonts_.glyphWidth());
    const int charH = std::max(1, fonts_.glyphHeight());
    return {std::max(minColumns_, w / charW), std::max(minRows_, h / charH)};
}

// Takes the cell counts from the size the user gave the window, the opposite direction of
// setVideoMode(). The window itself is not touched, so no further size event follows from here.
void XEngine::windowSizeChanged() {
    if (window_ == nullptr || root_ == nullptr) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const auto [columns, rows] = cellsForWindow(w, h);
    // A change of less than a whole cell keeps the grid; dispatch() still fetches the surface and
    // redraws after this returns.
    if (columns == widthCells_ && rows == heightCells_) return;
    VOK::log().info("Window resized to " + std::to_string(w) + "x" + std::to_string(h) + " pixels, " +
                        std::to_string(columns) + "x" + std::to_string(rows) + " cells",
                    "XEngine::windowSizeChanged()");
    widthCells_ = columns;
    heightCells_ = rows;
    root_->resize(columns, rows);
    if (resized_) resized_(columns, rows);
    // The strip beyond the last whole cell is no cell's; it is left black.
    screen_ = SDL_GetWindowSurface(window_);
    if (screen_ != nullptr) SDL_FillRect(screen_, nullptr, SDL_MapRGB(screen_->format, 0, 0, 0));
    if (cursor_ != nullptr) cursor_->forgetBackground();
}

// Pushes the frame back from the right and bottom edges first and corrects left and top last, so
// those win when both cannot hold. In a 1920 wide area at 0, a 600 wide frame at 1500 moves to
// 1320; a 2000 wide one would land at -80 and is set to 0.
SDL_Point XEngine::placeOnDesktop(const SDL_Rect& frame, const SDL_Rect& area) {
    SDL_Point at{frame.x, frame.y};
    if (at.x + frame.w > area.x + area.w) at.x = area.x + area.w - frame.w;
    if (at.y + frame.h > area.y + area.h) at.y = area.y + area.h - frame.h;
    // A window larger than the desktop keeps its top-left corner, and with it the title bar, on it.
    if (at.x < area.x) at.x = area.x;
    if (at.y < area.y) at.y = area.y;
    return at;
}

void XEngine::keepWindowOnDesktop() {
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect area;
    // Without a known display or usable area there is nothing to fit into, and the window stays
    // where it is.
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0) return;
    // The frame the window manager draws around the window counts; without one it is 0.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    // SDL positions the window by its content, so the borders are subtracted here and added back
    // when moving. With a 30 pixel title bar and an area starting at 0, content at y 20 means a
    // frame at -10; the frame goes to 0 and the content to 30.
    const SDL_Rect frame{x - left, y - top, w + left + right, h + top + bottom};
    const SDL_Point at = placeOnDesktop(frame, area);
    if (at.x == frame.x && at.y == frame.y) return;
    VOK::log().info("Moving window onto the desktop: +" + std::to_string(at.x + left) + ",+" +
                    std::to_string(at.y + top));
    SDL_SetWindowPosition(window_, at.x + left, at.y + top);
}

// Renders every cell and updates the whole window at once, outside the frame cycle and without
// stepping or composing the tree. The software cursor is not drawn here; it returns with the next
// frame.
void XEngine::redrawAll() {
    if (root_ == nullptr || screen_ == nullptr) return;
    dirty_.clear();
    renderer_.renderChanged(*root_, screen_, fullscreenOffset(), true, dirty_);
    // The pixels saved under the software cursor belong to the picture just replaced.
    if (cursor_ != nullptr) cursor_->forgetBackground();
    SDL_UpdateWindowSurface(window_);
}

// Does nothing for the current set or an index out of range. The set must be current before
// setVideoMode() reads its glyph size, and the callback comes last, when window and picture
// already match the new font. flag is only passed on to it.
void XEngine::selectFontSet(int index, bool flag) {
    if (index == fonts_.current || index < 0 || static_cast<std::size_t>(index) >= fonts_.sets.size()) return;
    fonts_.makeCurrent(index);
    renderer_.invalidate();
    setVideoMode();
    redrawAll();
    if (fontSetChanged_) fontSetChanged_(flag);
}

// Also returns true when the named set is already current, in which case nothing is changed or
// redrawn; false means only that the name is unknown.
bool XEngine::selectFontSet(const std::string& name, bool flag) {
    const int index = fonts_.findSet(name);
    if (index < 0) return false;
    selectFontSet(index, flag);
    return true;
}

void XEngine::nextFontSet() {
    const int n = static_cast<int>(fonts_.sets.size());
    // Tries the other sets once each, wrapping at the end: with 5 sets and number 3 current the
    // order is 4, 0, 1, 2. If none of them is available, the current set stays.
    for (int k = 1; k < n; ++k) {
        const int i = (fonts_.current + k) % n;
        if (!fonts_.sets[static_cast<std::size_t>(i)]->unavailable) {
            selectFontSet(i, true);
            return;
        }
    }
}

void XEngine::prevFontSet() {
    const int n = static_cast<int>(fonts_.sets.size());
    for (int k = 1; k < n; ++k) {
        // The remainder of a negative number is negative in C++, so n is added before the second
        // one: from set 0 of 5, one step back gives (-1 + 5) % 5 = 4.
        const int i = ((fonts_.current - k) % n + n) % n;
        if (!fonts_.sets[static_cast<std::size_t>(i)]->unavailable) {
            selectFontSet(i, true);
            return;
        }
    }
}

// Remembers the font set of the mode being left and returns to the one last used in the other.
// displayMode_ is flipped first, since setVideoMode() reads it. The comparison with current is
// needed because selecting the current set succeeds without touching the window, and the mode
// would not change.
void XEngine::toggleFullscreen() {
    displayMode_ = displayMode_ == 0 ? 1 : 0;
    const std::string current = fonts_.currentSet() != nullptr ? fonts_.currentSet()->name : std::string();
    std::string wanted;
    if (displayMode_ == 1) {
        fonts_.preferredWindowName = current;
        wanted = fonts_.preferredFullscreenName;
    } else {
        fonts_.preferredFullscreenName = current;
        wanted = fonts_.preferredWindowName;
    }
    // A mode without a remembered set keeps the current one (and fails loudly if it cannot fit).
    if (wanted != current && selectFontSet(wanted, true)) return;
    setVideoMode();
    redrawAll();
}

std::string XEngine::screenshotName(const std::function<bool(const std::string&)>& exists) {
    // Counts from 0 on each call, so the lowest free number is taken: with 000 and 002 present the
    // next name is screenshot001.png.
    for (long long n = 0;; ++n) {
        std::string name = "screenshot" + padLeft(std::to_string(n), 3, '0') + ".png";
        if (!exists(name)) return name;
    }
}

// Returns the name of the written file, or an empty string if there is no surface or writing
// fails.
std::string XEngine::takeScreenshot() {
    if (screen_ == nullptr) return "";
    // A name free on the search path and in the working folder, so no earlier shot is overwritten.
    const std::string name = screenshotName([](const std::string& n) {
        std::error_code ec;
        return (XResourceMgr::instance() != nullptr && XResourceMgr::instance()->exists(n)) ||
               std::filesystem::exists(n, ec);
    });
    // Stays at -1 if the copy cannot be created, so that case ends in the error branch as well.
    int result = -1;
    if (displayMode_ == 1 && (offsetX_ != 0 || offsetY_ != 0)) {
        XSurface copy;
        const int w = widthCells_ * fonts_.glyphWidth();
        const int h = heightCells_ * fonts_.glyphHeight();
        if (copy.create(w, h, false)) {
            // Cuts out the cell grid, so the black fullscreen border does not get into the
            // picture.
            SDL_Rect from{offsetX_, offsetY_, w, h};
            SDL_BlitSurface(screen_, &from, copy.get(), nullptr);
            result = copy.save(name);
        }
    } else {
        result = savePng(screen_, name, -1);
    }
    if (result != 0) {
        VOK::log().error("Unable to write screenshot " + name + ": " + SDL_GetError(),
                         "VOK::takeScreenshot()");
        return "";
    }
    return name;
}

void XEngine::setCaption(const std::string& title, const std::string& iconTitle) {
    // Stored even while there is no window; setVideoMode() creates the window with this title.
    title_ = title;
    iconTitle_ = iconTitle;
    restoreCaption();
}

void XEngine::restoreCaption() {
    // Window systems here show one caption; the icon title has no place of its own.
    if (window_ != nullptr) SDL_SetWindowTitle(window_, title_.c_str());
}

void XEngine::setShowRate(bool show) {
    frameRate_.showRate = show;
    // The rate is shown by overwriting the window title, so switching it off has to put the real
    // title back.
    if (!show) restoreCaption();
}

// The result says whether the id belongs to the engine, not whether the action worked: a
// screenshot that could not be written still counts as handled.
bool XEngine::handleEngineCommand(const XCommand& command) {
    switch (command.id) {
        case CMD_NEXT_FONTSET:
            nextFontSet();
            return true;
        case CMD_PREV_FONTSET:
            prevFontSet();
            return true;
        case CMD_SCREENSHOT:
            takeScreenshot();
            return true;
        case CMD_FULLSCREEN:
            toggleFullscreen();
            return true;
        default:
            return false;
    }
}

void XEngine::present(const std::vector<SDL_Rect>& dirty) {
    if (window_ == nullptr || dirty.empty()) return;
    // Exactly 64 rectangles are still sent one by one; 65 switch to the whole surface.
    if (dirty.size() > kMaxUpdateRects) {
        SDL_UpdateWindowSurface(window_);
    } else {
        SDL_UpdateWindowSurfaceRects(window_, dirty.data(), static_cast<int>(dirty.size()));
    }
}

// Runs one frame: fixed steps, rendering and presenting, then audio, the afterFrame_ hook and
// input. Events are read after the picture is out, so what they change in the consoles is normally
// seen in the next frame.
void XEngine::runFrame() {
    if (root_ == nullptr) return;
    stepsLastFrame_ = loopTimer_.advance(clock_(), [this] { root_->update(); });
    // Must precede rendering. The renderer redraws only changed cells, so the old cursor image
    // would otherwise remain on cells that stay the same.
    if (cursor_ != nullptr) cursor_->erase(screen_);
    if (beforeRender_) beforeRender_(screen_);
    frameRate_.tick(clock_, sleep_, [this](const std::string& caption) {
        if (window_ != nullptr) SDL_SetWindowTitle(window_, caption.c_str());
    });
    root_->draw();
    root_->compose();
    dirty_.clear();
    // Everything is drawn during the first second: the window may not have shown the first frames.
    const bool all = XLoopTimer::currentStepTime < 1001 || std::exchange(renderAll_, false);
    // During the first second the left side of the condition already holds and renderAll_ is not
    // consumed, so a request made in that time stays pending until afterwards.
    renderer_.renderChanged(*root_, screen_, fullscreenOffset(), all, dirty_);
    // The cursor goes on top of the finished cells and adds its rectangles to dirty_; this and the
    // hook below have to run before present(), which shows only what is listed.
    if (cursor_ != nullptr) cursor_->draw(screen_, XLoopTimer::currentStepTime, dirty_);
    if (afterRender_) afterRender_(screen_, dirty_);
    present(dirty_);
    if (audio_ != nullptr) audio_->update(clock_());
    if (afterFrame_) afterFrame_();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // idleWait() measures its quiet second from this time.
        lastEventTicks_ = SDL_GetTicks();
        dispatch(e);
    }
    // The repeat comes after the queued events: a key whose release is among them no longer repeats.
    if (commands_ != nullptr) commands_->update(clock_());
}

// Routes each SDL event to its receivers. Input goes to the command manager first, then to the
// cursor and last to the external handler, so on a motion the command manager runs before the
// cursor has taken over the new position.
void XEngine::dispatch(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_ENTER:
                case SDL_WINDOWEVENT_LEAVE:
                    if (cursor_ != nullptr) cursor_->handleEvent(e);
                    // The first argument tells the kind of change: 0 the pointer entering or
                    // leaving, 1 keyboard focus, 2 minimizing or restoring. The second is true for
                    // entering, gaining and restoring.
                    if (focus_) focus_(0, e.window.event == SDL_WINDOWEVENT_ENTER);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (focus_) focus_(1, e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_RESTORED:
                    if (focus_) focus_(2, e.window.event == SDL_WINDOWEVENT_RESTORED);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Cell counts follow the window only in windowed mode. The case then falls
                    // through, because a new size also needs a new surface and a full redraw.
                    if (resizable_ && displayMode_ == 0) windowSizeChanged();
                    [[fallthrough]];
                case SDL_WINDOWEVENT_EXPOSED:
                    // The window system may have dropped the surface's pixels or the surface itself.
                    if (window_ != nullptr) screen_ = SDL_GetWindowSurface(window_);
                    renderer_.invalidate();
                    redrawAll();
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_TEXTINPUT:
            if (commands_ != nullptr) commands_->processEvent(e, clock_());
            if (cursor_ != nullptr) cursor_->handleEvent(e);
            if (eventHandler_) eventHandler_(e);
            break;
        case SDL_DROPFILE:
            if (e.drop.file != nullptr) {
                // The path is copied before SDL's buffer is freed, so the handler can use it
                // freely.
                const std::string path = e.drop.file;
                SDL_free(e.drop.file);  // the event's text is the receiver's to free (SDL_strdup)
                if (drop_) drop_(path);
            }
            break;
        case SDL_QUIT:
            // A handler that returns true keeps the program running; without one, or when it
            // returns false, the process exits.
            if (quit_ && quit_()) break;
            exit_(0);
            break;
        default:
            break;
    }
}

void XEngine::mainLoop() {
    VOK::log().info("Starting VOK loop");
    for (;;) {
        runFrame();
        idleWait();
    }
}

// An editor left alone still runs its fixed steps (timers, blinking, autosave), but nothing on screen
// moves faster than a few times a second: after a second without events, and with no key or mouse button
// held (the key repeat and drags need every frame), frames wait up to 100 ms for the next event. Any
// event ends the wait at once, so input is answered as fast as ever.
void XEngine::idleWait() {
    constexpr std::uint32_t kIdleAfterMs = 1000;
    constexpr int kIdleFrameMs = 100;
    if (SDL_GetTicks() - lastEventTicks_ < kIdleAfterMs) return;
    if (SDL_GetMouseState(nullptr, nullptr) != 0) return;
    int keys = 0;
    const Uint8* state = SDL_GetKeyboardState(&keys);
    for (int i = 0; i < keys; ++i) {
        if (state[i] != 0) return;
    }
    // With a null event SDL leaves what arrived in the queue, so the next runFrame() polls and
    // dispatches it as usual.
    SDL_WaitEventTimeout(nullptr, kIdleFrameMs);
}

// Centres the text in a cleared band with one blank row above and below it. With 50 rows and 4
// lines of text, top is 22, rows 22 to 27 are blanked and the text starts at row 23.
void XEngine::drawFatalBox(XConsole& root, const std::string& text) {
    const int w = root.getWidth();
    const int h = root.getHeight();
    root.setAlignment(XConsole::ALIGN_CENTER);
    const int lines = root.measureWrapped(w / 2, 0, w, 0, text);
    root.setForeColor(XColor(255, 0, 0));
    root.setBackColor(colorBlack);
    root.setBackMode(BLEND_SET);
    const int top = h / 2 - lines / 2 - 1;
    for (int y = top; y < top + lines + 2; ++y) {
        // A long text makes the band taller than the console, and putCell() does not check bounds,
        // so rows outside are skipped here.
        if (y < 0 || y >= h) continue;
        for (int x = 0; x < w; ++x) root.putCell(x, y, XCell::blank(root.getFontSlot()));
    }
    root.printWrapped(w / 2, h / 2 - lines / 2, w, lines, XConsole::ALIGN_CENTER, text);
}

// SDL's dummy and offscreen drivers show no window, so a key press could never come; a null driver
// means that video is not running.
bool XEngine::fatalWaitsForKey(const char* videoDriver, bool unattended) {
    if (unattended || videoDriver == nullptr) return false;
    const std::string driver = videoDriver;
    return driver != "dummy" && driver != "offscreen";
}

// Does not return: the process ends with status 1, either at once or after a key, a mouse button
// or a quit event.
void XEngine::showFatal(const std::string& text) {
    if (root_ != nullptr) drawFatalBox(*root_, text);
    redrawAll();
    // The log and "crash.log" are written already; nobody would ever press the key.
    if (!fatalWaitsForKey(SDL_GetCurrentVideoDriver(), gUnattended)) std::exit(1);
    for (;;) {
        // Repainted whenever 100 ms pass without an event, so the message comes back after the
        // window was covered; the consoles are no longer updated.
        redrawAll();
        SDL_Event e;
        while (SDL_WaitEventTimeout(&e, 100) != 0) {
            if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_MOUSEBUTTONDOWN ||
                e.type == SDL_MOUSEBUTTONUP || e.type == SDL_QUIT) {
                std::exit(1);
            }
        }
    }
}

void VOK_Init(int argc, char** argv, int widthCells, int heightCells, int fallbackGlyphW, int fallbackGlyphH,
              const std::string& fontFolder, const std::vector<XGlyphLayout>& layouts, bool logStarted,
              bool loadIcon, const XColor& iconKey, std::uint32_t videoFlags, const std::string& organisation,
              const std::string& application, int fontFilter, const XColor& fontKey) {
    // On a repeated call the new engine is constructed before the old one is destroyed. The old
    // destructor then finds gInstance pointing elsewhere and leaves it alone.
    gEngine = std::make_unique<XEngine>();
    gEngine->init(argc, argv, widthCells, heightCells, fallbackGlyphW, fallbackGlyphH, fontFolder, layouts,
                  logStarted, loadIcon, iconKey, videoFlags, organisation, application, fontFilter, fontKey);
}

// The engine goes first, while the resource manager and SDL are still there. The static values are
// put back so that a later VOK_Init() starts afresh; a step time of 1 also brings back the full
// rendering of the first second.
void VOK_Quit() {
    gEngine.reset();
    gOwnResources.reset();
    XGlyphLayout::setLayouts({});
    XLoopTimer::currentStepTime = 1;
    XLoopTimer::stepLength = XLoopTimer::kStepLength;
    SDL_QuitSubSystem(SDL_INIT_TIMER | SDL_INIT_VIDEO);
}

namespace VOK {
// This and the wrappers built on it dereference the instance unchecked, so an engine must exist
// before they are called.
XEngine& engine() { return *XEngine::instance(); }
XRoot& root() { return *XEngine::instance()->root(); }
void setVideoMode() { engine().setVideoMode(); }

// Works without an engine, so the size can be asked before VOK_Init(). On false, width and height
// keep the caller's values.
bool desktopSize(int& width, int& height) {
    // The video subsystem stays up: the engine start uses it next, and stopping and restarting it
    // against a display server costs a round of connection set-up for nothing.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_DisplayMode desktop;
    const bool known = SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0;
    if (!known) return false;
    width = desktop.w;
    height = desktop.h;
    return true;
}
void toggleFullscreen() { engine().toggleFullscreen(); }
void runFrame() { engine().runFrame(); }
void mainLoop() { engine().mainLoop(); }
}  // namespace VOK
