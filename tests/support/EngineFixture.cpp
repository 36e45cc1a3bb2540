/*
 * Builds a throwaway working folder, starts the engine in it, and turns test calls into SDL events
 * that the next frame consumes. start() and stop() carry the whole life cycle, and restart() runs
 * them back to back on the same fixture object. The input helpers only queue events, so nothing
 * reaches the engine until runFrames() moves the private clock and runs a frame. The clock, the
 * exit code and the key array are shared with the engine through callbacks and a pointer.
 */
#include "tests/support/EngineFixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/PngWriter.h"
#include "engine/XSurface.h"

namespace fs = std::filesystem;

bool EngineFixture::glyphPixel(int image, int x, int y) {
    // Image 0 is empty, so every sheet's top-left pixel is paper (the sheet's key). Others: a frame on
    // the glyph's top and left edge whose lengths tell glyphs apart, and a diagonal.
    if (image == 0) return false;
    // Image 10 lights x 0 to 2 in the top row (10 % 8 = 2) and y 0 to 1 in the left column (10 / 8
    // = 1). The pair of lengths repeats every 96 images, so 1 and 97 share a shape.
    if (y == 0) return x <= image % 8;
    if (x == 0) return y <= (image / 8) % 12;
    return x == y % 8;
}

void EngineFixture::writeSheet(const std::string& path, int glyphW, int glyphH, int columns, int rows,
                               const XColor& paper, const XColor& ink) {
    XSurface sheet;
    ASSERT_TRUE(sheet.create(glyphW * columns, glyphH * rows, false));
    SDL_Surface* s = sheet.get();
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch because SDL may pad them beyond the three bytes per pixel
        // written here.
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            // With 8 x 12 glyphs in 16 columns, pixel (10, 25) belongs to image 1 + 2 * 16 = 33,
            // at (2, 1) inside it.
            const int image = (x / glyphW) + (y / glyphH) * columns;
            const XColor& c = glyphPixel(image, x % glyphW, y % glyphH) ? ink : paper;
            row[x * 3] = c.r;
            row[x * 3 + 1] = c.g;
            row[x * 3 + 2] = c.b;
        }
    }
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_EQ(savePng(s, path), 0) << SDL_GetError();
}

std::string EngineFixture::fixtureConfig() {
    return "// Fixture font sets\n"
           "\"Fixture 8x12\" fixture8x12 16 16 fixture8x12 16 16 fixture_utf8 fixture_mirror 1\n"
           "\"Fixture 6x10\" fixture6x10 16 16 fixture6x10 16 16 - - 1\n"
           "\"Fixture 16x24\" \"(Fixture 8x12*2)\"\n";
}

void EngineFixture::writeFixtureFonts(const std::string& folder, const std::string& config) {
    const fs::path fonts = fs::path(folder) / "data" / "fonts";
    writeSheet((fonts / "fixture8x12.png").string(), 8, 12, 16, 16, XColor(0, 0, 0), XColor(255, 255, 255));
    writeSheet((fonts / "fixture6x10.png").string(), 6, 10, 16, 16, XColor(255, 0, 255), XColor(0, 0, 0));
    writeSheet((fonts / "fixture16x12.png").string(), 16, 12, 16, 16, XColor(0, 0, 0), XColor(255, 255, 255));
    // The sheets come first because writeSheet() creates the folder, which an ofstream would not
    // do. Each stream is a temporary, so its file is flushed and closed by the end of its
    // statement.
    std::ofstream(fonts / "fixture_utf8.txt") << "65 65\n66 66\n219 9608\n";
    std::ofstream(fonts / "fixture_mirror.txt") << "h 40 41\nh 47 92\nv 94 118\n";
    std::ofstream(fonts / "_config.zt") << (config.empty() ? fixtureConfig() : config);
}

void EngineFixture::SetUp() { start(options()); }

void EngineFixture::TearDown() { stop(); }

// The new run gets a fresh folder, a clock at 0 and no exit code; files written during the earlier
// run are gone.
void EngineFixture::restart(const Options& o) {
    stop();
    start(o);
}

void EngineFixture::start(const Options& o) {
    folder_ = std::make_unique<TempFolder>();
    const fs::path source = VELMORA_SOURCE_DIR;
    // A custom font configuration also rules out the shipped data. Extra sheets are written only
    // on the fixture font branch, so asking for them does not by itself select it.
    const bool shipped =
        !o.fixtureFonts && o.fontConfig.empty() && fs::exists(source / "data" / "fonts" / "_config.zt");
    if (shipped) {
        fs::copy(source / "data", folder_->path() / "data", fs::copy_options::recursive);
        if (fs::exists(source / "vok"))
            fs::copy(source / "vok", folder_->path() / "vok", fs::copy_options::recursive);
    } else {
        writeFixtureFonts(folder_->path().string(), o.fontConfig);
        for (const Options::Sheet& sheet : o.extraSheets) {
            writeSheet((folder_->path() / "data" / "fonts" / (sheet.name + ".png")).string(), sheet.glyphW,
                       sheet.glyphH, 16, 16, XColor(0, 0, 0), XColor(255, 255, 255));
        }
    }
    if (o.prepare) o.prepare(*folder_);
    // The old folder is saved before the change so that stop() can return to it. The engine is
    // given the relative path "data/fonts", so the change must come before VOK_Init().
    previousDir_ = fs::current_path().string();
    fs::current_path(folder_->path());

    previousLog_ = JLog::instance();
    log_ = std::make_unique<JLog>((folder_->path() / "run.log").string(), "Velmora v1.70");
    log_->setThreshold(JLog::VERBOSE);
    log_->setCallback([](int level) {
        if (level == JLog::FATAL_ERROR) std::fprintf(stderr, "%s\n", JLog::instance()->get(-1).c_str());
        defaultLevelCallback(level);
    });
    JLog::setInstance(log_.get());

    // Kept in a named string because args holds a pointer into it while the resource manager is
    // constructed.
    const std::string base = "-basedir:" + folder_->path().string();
    const char* args[] = {"velmora", base.c_str()};
    resources_ = std::make_unique<XResourceMgr>(2, args, "", "");

    // restart() reuses this object, so time, exit code and held keys from the previous run are
    // cleared here.
    clock_ = 0;
    exitCode_.reset();
    keys_.fill(0);
    char* argv[] = {const_cast<char*>("velmora"), nullptr};
    VOK_Init(1, argv, o.columns, o.rows, 6, 12, "data/fonts", o.layouts, true, false, colorBlack, 0, "", "",
             o.fontFilter, o.fontKey);
    // Set only once VOK_Init() has returned, so stop() never calls VOK_Quit() for an engine that
    // did not get that far.
    running_ = true;
    // Glyph codes draw the sheet image of the same number, as the program maps its layouts.
    for (XGlyphLayout& layout : XGlyphLayout::layouts())
        layout.mapCodes(0, layout.columns * layout.rows - 1, 0, 0);
    XEngine& e = engine();
    e.setClock([this] { return clock_; });
    e.setSleep([this](std::uint32_t ms) { clock_ += ms; });
    e.setExit([this](int code) { exitCode_ = code; });
    if (e.commandMgr() != nullptr) e.commandMgr()->setKeyboardState(keys_.data());
    // A fatal error in a test shows its box once and ends the process instead of waiting for a key.
    JLog::setFatalDisplay([](const std::string& text) {
        // A fatal error can arrive before the engine or its root exists; then there is nothing to
        // draw on and only the exit remains.
        if (XEngine::instance() != nullptr && XEngine::instance()->root() != nullptr) {
            XEngine::drawFatalBox(*XEngine::instance()->root(), text);
            XEngine::instance()->redrawAll();
        }
        std::exit(1);
    });
}

// Undoes start() in reverse and may be called twice. The engine quits while its resources and log
// still exist, the previous log is reinstated before this one is destroyed, and the working folder
// is left before it is deleted.
void EngineFixture::stop() {
    if (running_) VOK_Quit();
    running_ = false;
    resources_.reset();
    if (log_) {
        JLog::setInstance(previousLog_);
        log_->closeStream();
        log_.reset();
    }
    if (!previousDir_.empty()) fs::current_path(previousDir_);
    previousDir_.clear();
    folder_.reset();
}

void EngineFixture::runFrames(int n, std::uint32_t ms) {
    for (int i = 0; i < n; ++i) {
        // Time moves before the frame, so the frame already sees the new value: runFrames(2) adds
        // 32 ms, plus whatever the engine sleeps.
        clock_ += ms;
        VOK::runFrame();
    }
}

void EngineFixture::push(const SDL_Event& e) {
    // SDL_PushEvent takes a non-const pointer and copies the event into the queue, so a local copy
    // is enough.
    SDL_Event copy = e;
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

void EngineFixture::modifierKeys(Uint16 mods, bool down) {
    const std::pair<Uint16, SDL_Scancode> table[] = {
        {KMOD_LSHIFT, SDL_SCANCODE_LSHIFT}, {KMOD_RSHIFT, SDL_SCANCODE_RSHIFT},
        {KMOD_LCTRL, SDL_SCANCODE_LCTRL},   {KMOD_RCTRL, SDL_SCANCODE_RCTRL},
        {KMOD_LALT, SDL_SCANCODE_LALT},     {KMOD_RALT, SDL_SCANCODE_RALT}};
    for (const auto& [mod, code] : table) {
        // A combined mask such as KMOD_CTRL contains both side bits and would move both keys.
        if ((mods & mod) == 0) continue;
        // The array changes at once, while the event waits in the queue for the next frame.
        keys_[code] = down ? 1 : 0;
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        push(e);
    }
}

std::string EngineFixture::usText(SDL_Keycode key, Uint16 mods) {
    // X11 makes no text for Ctrl combinations (they are control characters, which SDL drops) but
    // does for Alt ones; the command manager must drop those itself.
    if ((mods & KMOD_CTRL) != 0 || key < 32 || key > 126) return "";
    char c = static_cast<char>(key);
    if ((mods & KMOD_SHIFT) != 0) {
        static const std::string plain = "',-./0123456789;=[\\]`abcdefghijklmnopqrstuvwxyz";
        static const std::string shifted = "\"<_>?)!@#$%^&*(:+{|}~ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        // Both strings must stay the same length and order, as the index is shared: '1' is at 6 in
        // plain, and shifted[6] is '!'. A character not listed, such as the space, stays as it is.
        const std::size_t at = plain.find(c);
        if (at != std::string::npos) c = shifted[at];
    }
    return std::string(1, c);
}

// The modifiers go into the event only; keys_ is untouched, so a test that needs them held uses
// tapKey() or holdModifiers(). A press is followed by its text event, a release by none.
void EngineFixture::keyEvent(SDL_Keycode key, Uint16 mods, bool press) {
    SDL_Event e{};
    e.type = press ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = press ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mods;
    push(e);
    if (press) pushText(usText(key, mods));
}

void EngineFixture::pushText(const std::string& text) {
    if (text.empty()) return;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the buffer. copy() adds no terminator; the zeroed event
    // supplies it, and longer text is cut.
    text.copy(e.text.text, sizeof(e.text.text) - 1);
    push(e);
}

void EngineFixture::pressKey(SDL_Keycode key, Uint16 mods) { keyEvent(key, mods, true); }
void EngineFixture::releaseKey(SDL_Keycode key, Uint16 mods) { keyEvent(key, mods, false); }

void EngineFixture::tapKey(SDL_Keycode key, Uint16 mods) {
    // Left-hand modifiers stand for "either side".
    Uint16 left = 0;
    if (mods & KMOD_SHIFT) left |= KMOD_LSHIFT;
    if (mods & KMOD_CTRL) left |= KMOD_LCTRL;
    if (mods & KMOD_ALT) left |= KMOD_LALT;
    modifierKeys(left, true);
    pressKey(key, left);
    releaseKey(key, left);
    // The frame must run before the modifiers are released, because releasing clears keys_
    // immediately and the queued press would then be handled with no modifier held.
    runFrames(1);
    modifierKeys(left, false);
    runFrames(1);
}

void EngineFixture::mouseButton(int pixelX, int pixelY, Uint8 button, bool press) {
    SDL_Event e{};
    e.type = press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = press ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = pixelX;
    e.button.y = pixelY;
    push(e);
}

void EngineFixture::mouseMove(int pixelX, int pixelY) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = pixelX;
    e.motion.y = pixelY;
    push(e);
}

// Only queues the request; exitCode() stays empty unless a later frame makes the engine call its
// exit hook.
void EngineFixture::pushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
}

std::vector<std::string> EngineFixture::messages(int level) const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < log_->count(); ++i)
        if (log_->message(i).level == level) out.push_back(log_->message(i).text);
    return out;
}

bool EngineFixture::logged(const std::string& text) const {
    for (std::size_t i = 0; i < log_->count(); ++i)
        if (log_->message(i).text == text) return true;
    return false;
}
