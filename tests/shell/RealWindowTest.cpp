// The real executable in a real window: a private X server, keys sent by xdotool and screenshots taken
// by xwd from outside the program, so the whole path from the X event queue to the pixels on screen is
// the one a user sees.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/document/VlFormat.h"
#include "app/io/AnsiFormat.h"
#include "app/io/Sauce.h"
#include "engine/XPoint.h"
#include "tests/support/PngImage.h"
#include "tests/support/RunProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbServer.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool onPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (::access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
    return false;
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

// The pixels of one window, as xwd dumps them: a big-endian header of 32-bit fields, the window name,
// a colour map, then the rows.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

std::optional<Shot> decodeXwd(const std::string& data) {
    auto field = [&](std::size_t i) -> std::uint32_t {
        std::uint32_t v = 0;
        for (std::size_t b = 0; b < 4; ++b) v = (v << 8) | static_cast<unsigned char>(data[i * 4 + b]);
        return v;
    };
    if (data.size() < 100) return std::nullopt;
    const std::uint32_t headerSize = field(0);
    const std::uint32_t bitsPerPixel = field(11);
    const std::uint32_t bytesPerLine = field(12);
    const std::uint32_t colours = field(19);
    Shot shot;
    shot.width = static_cast<int>(field(4));
    shot.height = static_cast<int>(field(5));
    const std::size_t bytesPerPixel = bitsPerPixel / 8;
    const std::size_t start = headerSize + colours * 12u;
    if (bytesPerPixel == 0 || bytesPerPixel > 4 ||
        start + std::size_t{bytesPerLine} * shot.height > data.size())
        return std::nullopt;
    shot.pixels.reserve(static_cast<std::size_t>(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            std::uint32_t v = 0;
            const std::size_t at = start + std::size_t{bytesPerLine} * y + bytesPerPixel * x;
            for (std::size_t b = 0; b < bytesPerPixel; ++b)
                v = (v << 8) | static_cast<unsigned char>(data[at + b]);
            shot.pixels.push_back(v);
        }
    }
    return shot;
}

// Share of the pixels that differ, 1 when the sizes differ.
double difference(const Shot& a, const Shot& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1.0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i] ? 1 : 0;
    return static_cast<double>(differing) / static_cast<double>(a.pixels.size());
}

// A redraw of an opened or closed overlay changes far more than this; a blinking mark far less.
constexpr double kChanged = 0.02;
constexpr double kSame = 0.005;

// The INFO messages of the main thread (the one that logs first), in order, without the tree
// indentation of tasks. The news check's worker logs too, at times of its own.
std::vector<std::string> infoMessages(const std::string& log) {
    std::vector<std::string> out;
    std::stringstream lines(log);
    std::string mainThread;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t level = line.find("] I=");
        if (level == std::string::npos || line.size() < level + 12) continue;
        const std::string thread = line.substr(0, level);
        if (mainThread.empty()) mainThread = thread;
        if (thread != mainThread) continue;
        std::string message = line.substr(level + 12);  // past "] I=" and the 7-digit time and a blank
        while (message.rfind("|   ", 0) == 0) message.erase(0, 4);
        out.push_back(message);
    }
    return out;
}

// Reads the text of one row of cells off a screenshot by the shapes of the printable glyphs of a
// font sheet of 16 x 16 glyphs: in a cell, the pixels that differ from its top-left pixel form the
// glyph's shape, whatever the colours. Cells of no printable shape read as "\x01".
class ScreenText {
public:
    ScreenText(const std::string& sheetPath, int glyphW, int glyphH) : w_(glyphW), h_(glyphH) {
        SDL_Surface* loaded = IMG_Load(sheetPath.c_str());
        if (loaded == nullptr) return;
        SDL_Surface* sheet = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
        SDL_FreeSurface(loaded);
        if (sheet == nullptr) return;
        for (int code = 126; code >= 32; --code) {  // the lowest code wins a shared shape
            const int gx = (code % 16) * w_;
            const int gy = (code / 16) * h_;
            shapes_[shape([&](int x, int y) {
                return static_cast<const std::uint32_t*>(sheet->pixels)[(gy + y) * sheet->pitch / 4 + gx + x] & 0xFFFFFF;
            })] = static_cast<char>(code);
        }
        SDL_FreeSurface(sheet);
    }
    bool ok() const { return !shapes_.empty(); }
    std::string row(const Shot& shot, int cellRow) const {
        std::string text;
        for (int c = 0; (c + 1) * w_ <= shot.width; ++c) {
            const std::string s = shape([&](int x, int y) {
                return shot.pixels[static_cast<std::size_t>(cellRow * h_ + y) * shot.width + c * w_ + x] & 0xFFFFFF;
            });
            const auto found = shapes_.find(s);
            text += found != shapes_.end() ? found->second : '\x01';
        }
        return text;
    }

private:
    std::string shape(const std::function<std::uint32_t(int, int)>& pixel) const {
        std::string bits;
        const std::uint32_t paper = pixel(0, 0);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) bits += pixel(x, y) == paper ? '.' : '#';
        return bits;
    }
    int w_, h_;
    std::map<std::string, char> shapes_;
};

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
        if (!onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(onPath("xwd")) << "xwd (x11-apps) is needed for the screenshots";
        for (const char* folder : {"data", "vok"})
            fs::copy(fs::path(VELMORA_SOURCE_DIR) / folder, dir_.path() / folder, fs::copy_options::recursive);
        const XPoint screen = desktop();
        server_.emplace(screen.x, screen.y);
        ASSERT_TRUE(server_->ok()) << server_->error();
        env_.emplace_back("SDL_VIDEODRIVER", "x11");
        env_.emplace_back("SDL_AUDIODRIVER", "dummy");
        env_.emplace_back("DISPLAY", server_->display());
    }
    void TearDown() override {
        // A program still running loses its display with the server and ends with it.
        if (run_.valid() && run_.wait_for(0s) != std::future_status::ready) server_.reset();
        if (run_.valid()) run_.wait();
    }

    // A screen that fits the window in the smallest font set only keeps the screenshots small.
    virtual XPoint desktop() const { return {1024, 768}; }

    void start(const std::vector<std::string>& extra = {}, int limitSeconds = 25) {
        const std::string dir = dir_.path().string();
        std::vector<std::string> args = {"-basedir:" + dir};
        args.insert(args.end(), extra.begin(), extra.end());
        run_ = std::async(std::launch::async,
                          [dir, args, limitSeconds] { return runProcess(VELMORA_EXE, args, dir, limitSeconds); });
    }
    // Starts the program and waits for its window; false (with the reason added as a failure) if
    // it does not come up.
    bool startWindow(const std::vector<std::string>& extra = {}, int limitSeconds = 25) {
        // A log of an earlier run must not count as this one having started.
        fs::remove(dir_.path() / "run.log");
        start(extra, limitSeconds);
        const std::string runLog = dir_ / "run.log";
        if (!waitFor([&] { return TempFolder::read(runLog).find("Starting VOK loop") != std::string::npos || !running(); },
                     10000ms) ||
            !running()) {
            ADD_FAILURE() << "the program did not start\n" << TempFolder::read(runLog);
            return false;
        }
        // The window may get its name a little after the loop starts: look again until it has one.
        std::optional<std::string> found;
        waitFor([&] { return (found = client({"xdotool", "search", "--name", "Velmora"}, 1000ms)) && !found->empty(); },
                10000ms);
        if (!found || found->empty()) {
            ADD_FAILURE() << "no window named Velmora";
            return false;
        }
        window_ = found->substr(0, found->find('\n'));
        return client({"xdotool", "windowfocus", "--sync", window_}).has_value();
    }
    void quit() {
        press("alt+F4");
        ASSERT_EQ(run_.wait_for(15s), std::future_status::ready) << "Alt+F4 did not end the program";
        EXPECT_EQ(run_.get().exitCode, 0);
    }
    // Runs xdotool with these arguments against the window (inserted after the subcommand).
    void xdotool(const std::string& command, const std::vector<std::string>& args) {
        std::vector<std::string> argv{"xdotool", command, "--window", window_};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_TRUE(client(argv)) << "xdotool " << command;
    }
    // A left-button drag between two base cells of the window, in its current font's pixels.
    void drag(int fromX, int fromY, int toX, int toY, int cellW, int cellH) {
        auto at = [&](int x, int y) {
            return std::vector<std::string>{std::to_string(x * cellW + cellW / 2),
                                            std::to_string(y * cellH + cellH / 2)};
        };
        xdotool("mousemove", at(fromX, fromY));
        ASSERT_TRUE(client({"xdotool", "mousedown", "1"}));
        xdotool("mousemove", at((fromX + toX) / 2, (fromY + toY) / 2));
        xdotool("mousemove", at(toX, toY));
        ASSERT_TRUE(client({"xdotool", "mouseup", "1"}));
    }
    // The image file the program writes, once it is there, read back; nullopt after 5 s without it.
    std::optional<VlReadResult> waitForImage(const std::string& name) {
        const fs::path path = dir_.path() / name;
        if (!waitFor([&] { return fs::exists(path); }, 5000ms)) return std::nullopt;
        VlReadResult image;
        // The save renames a finished temporary file into place: what is there is complete.
        if (!readVlFile(path.string(), 256, image, "RealWindow")) return std::nullopt;
        return image;
    }
    // Ctrl+S on the unnamed image, the name typed into the field it opens, Enter; the file read back.
    std::optional<VlReadResult> saveAs(const std::string& name) {
        press("ctrl+s");
        std::this_thread::sleep_for(200ms);
        xdotool("type", {"--delay", "30", name});
        press("Return");
        return waitForImage("images/" + name + ".vl");
    }
    // The .vl files of the image folder, by name.
    std::vector<std::string> imageFiles() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_.path() / "images"))
            if (e.path().extension() == ".vl") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool running() { return run_.wait_for(0s) != std::future_status::ready; }
    // A left click in the middle of a base cell of the window (columns x rows cells in all).
    void clickCell(int x, int y, int columns, int rows) {
        std::optional<std::string> geometry = client({"xdotool", "getwindowgeometry", window_});
        ASSERT_TRUE(geometry);
        const std::size_t at = geometry->find("Geometry: ");
        ASSERT_NE(at, std::string::npos) << *geometry;
        int width = 0, height = 0;
        ASSERT_EQ(std::sscanf(geometry->c_str() + at, "Geometry: %dx%d", &width, &height), 2) << *geometry;
        const int cw = width / columns;
        const int ch = height / rows;
        ASSERT_TRUE(client({"xdotool", "mousemove", "--window", window_, std::to_string(x * cw + cw / 2),
                            std::to_string(y * ch + ch / 2)}));
        ASSERT_TRUE(client({"xdotool", "click", "1"}));
    }

    // Runs an X client to its end within the limit; its standard output when it exits with 0.
    std::optional<std::string> client(const std::vector<std::string>& argv,
                                      std::chrono::milliseconds limit = 5000ms) {
        ChildProcess child(argv, server_->display(), "");
        if (!child.started()) return std::nullopt;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!child.poll()) {
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(2ms);
        }
        if (child.exitCode() != 0) return std::nullopt;
        return child.output();
    }
    std::optional<Shot> screenshot() {
        std::optional<std::string> dump = client({"xwd", "-id", window_, "-silent"});
        return dump ? decodeXwd(*dump) : std::nullopt;
    }
    // Whether the message line (the canvas's top row, right of the 18-cell sidebar) comes to show
    // `message` within three seconds.
    testing::AssertionResult shows(const ScreenText& text, const std::string& message) {
        std::string last;
        const bool seen = waitFor(
            [&] {
                if (std::optional<Shot> shot = screenshot()) last = text.row(*shot, 0).substr(18);
                return last.find(message) != std::string::npos;
            },
            10000ms);
        return seen ? testing::AssertionSuccess() : testing::AssertionFailure() << "top row: " << last;
    }
    // Whether any row of the window comes to show `message` (a dialog's question) within ten seconds.
    testing::AssertionResult showsAnywhere(const ScreenText& text, const std::string& message) {
        const bool seen = waitFor(
            [&] {
                std::optional<Shot> shot = screenshot();
                if (!shot) return false;
                for (int y = 0; y < shot->height / 12; ++y) {
                    if (text.row(*shot, y).find(message) != std::string::npos) return true;
                }
                return false;
            },
            10000ms);
        return seen ? testing::AssertionSuccess() : testing::AssertionFailure() << "nowhere: " << message;
    }
    void press(const std::string& keys) {
        ASSERT_TRUE(client({"xdotool", "key", "--window", window_, keys})) << "xdotool key " << keys;
    }
    // Presses keys and waits until the window's difference from reference is past (or within) limit.
    double pressAndCompare(const std::string& keys, const Shot& reference, bool expectChange) {
        press(keys);
        double last = -1;
        waitFor(
            [&] {
                if (std::optional<Shot> shot = screenshot()) last = difference(*shot, reference);
                return expectChange ? last > kChanged : (last >= 0 && last < kSame);
            },
            10000ms);
        return last;
    }

    // The cell size the video mode was last set with, from the log.
    std::pair<int, int> cellSize() {
        const std::string log = TempFolder::read(dir_ / "run.log");
        auto last = [&](const std::string& key) {
            const std::size_t at = log.rfind(key);
            return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + key.size());
        };
        return {last("...charW="), last("...charH=")};
    }

    TempFolder dir_;
    std::optional<XvfbServer> server_;
    std::list<ScopedEnv> env_;
    std::future<ProcessResult> run_;
    std::string window_;
};

TEST_F(RealWindow, StartsOverlaysRedrawAndAltF4QuitsSavingTheSettings) {
    // Messages off: a skin name fading out must not move the pictures compared below.
    const std::string settings = "messageDuration=0\n// written by hand\n";
    dir_.write("Velmora.cfg", settings);
    start();

    const std::string runLog = dir_ / "run.log";
    ASSERT_TRUE(waitFor(
        [&] { return TempFolder::read(runLog).find("Starting VOK loop") != std::string::npos || !running(); },
        10000ms));
    ASSERT_TRUE(running()) << run_.get().output << TempFolder::read(runLog);

    const std::vector<std::string> startUp = {"Initializing resources",
                                              "Loading colors",
                                              "Initializing Vokane",
                                              "Initializing program | VP::initialize()",
                                              "Mapping font glyphs",
                                              "Creating game consoles",
                                              "Creating top-level consoles",
                                              "...CPaint",
                                              "...CBrowse",
                                              "...CCanvas",
                                              "...CPicker",
                                              "...CConfirm",
                                              "...CCommands",
                                              "...CMessage",
                                              "...CMessage 2",
                                              "Starting VOK loop"};
    const std::string log = TempFolder::read(runLog);
    const std::vector<std::string> infos = infoMessages(log);
    std::size_t at = 0;
    for (const std::string& expected : startUp) {
        while (at < infos.size() && infos[at] != expected) ++at;
        ASSERT_LT(at, infos.size()) << "\"" << expected << "\" missing or out of order in\n" << log;
        ++at;
    }
    EXPECT_EQ(at, infos.size()) << "INFO lines after the loop started:\n" << log;

    std::optional<std::string> found = client({"xdotool", "search", "--sync", "--name", "Velmora"});
    ASSERT_TRUE(found && !found->empty()) << "no window named Velmora";
    window_ = found->substr(0, found->find('\n'));
    ASSERT_TRUE(client({"xdotool", "windowfocus", "--sync", window_}));

    // The start hint stays until the first key; a lone Shift is a key that does nothing else.
    std::optional<Shot> first = screenshot();
    ASSERT_TRUE(first) << "xwd could not take the window";
    press("Shift_L");
    waitFor(
        [&] {
            std::optional<Shot> shot = screenshot();
            return shot && difference(*shot, *first) > 0;
        },
        10000ms);
    std::optional<Shot> paint = screenshot();
    ASSERT_TRUE(paint) << "xwd could not take the window";
    EXPECT_GT(difference(*paint, *first), 0.0) << "the start hint did not give way to the first key";
    EXPECT_GT(pressAndCompare("F1", *paint, true), kChanged) << "the help overlay did not appear";
    EXPECT_LT(pressAndCompare("F1", *paint, false), kSame) << "the help overlay did not close";
    EXPECT_GT(pressAndCompare("Tab", *paint, true), kChanged) << "Tab did not switch to browse mode";
    EXPECT_LT(pressAndCompare("Tab", *paint, false), kSame) << "Tab did not switch back to paint mode";
    EXPECT_GT(pressAndCompare("F4", *paint, true), kChanged) << "F4 did not change the skin";

    // No window manager runs here, so Alt+F4 reaches the program as its own quit binding.
    press("alt+F4");
    ASSERT_EQ(run_.wait_for(15s), std::future_status::ready) << "Alt+F4 did not end the program";
    const ProcessResult result = run_.get();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_FALSE(fs::exists(dir_.path() / "crash.log"));

    const std::string saved = TempFolder::read(dir_ / "Velmora.cfg");
    EXPECT_NE(saved, settings);
    EXPECT_EQ(saved.find("canvasWidth=60\n"), 0u) << saved;
    EXPECT_NE(saved.find("\nmessageDuration=0\n"), std::string::npos) << saved;
    const std::size_t skin = saved.find("\nstartSkin=\"");
    ASSERT_NE(skin, std::string::npos) << saved;
    EXPECT_NE(saved.compare(skin, 20, "\nstartSkin=\"DEFAULT\""), 0) << "the stepped skin was not saved\n"
                                                                     << saved;
    EXPECT_NE(TempFolder::read(runLog).find("Saving config\n"), std::string::npos);
}

// The cells of layer 0 that differ from its top-left corner, as the rectangle they span, and whether
// they are exactly that rectangle's outline.
struct Drawn {
    int left = 0, top = 0, width = 0, height = 0;
    bool outline = false;
};

Drawn drawnCells(const ImageLayer& layer) {
    const XCell& blank = layer(0, 0);
    int left = layer.width(), top = layer.height(), right = -1, bottom = -1;
    for (int x = 0; x < layer.width(); ++x)
        for (int y = 0; y < layer.height(); ++y)
            if (layer(x, y) != blank) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    Drawn d{left, top, right - left + 1, bottom - top + 1, right >= 0};
    for (int x = left; x <= right && d.outline; ++x)
        for (int y = top; y <= bottom; ++y) {
            const bool edge = x == left || x == right || y == top || y == bottom;
            if ((layer(x, y) != blank) != edge) d.outline = false;
        }
    return d;
}

// Ctrl+S on the unnamed image opens the name field, and the "s" of the shortcut is not typed into it.
TEST_F(RealWindow, RectDrawnWithTheMouseIsSavedUnderExactlyTheTypedName) {
    ASSERT_TRUE(startWindow());
    const auto [cw, ch] = cellSize();
    ASSERT_GT(cw, 0);
    press("r");
    // The canvas starts after the 18 columns of the sidebar.
    ASSERT_NO_FATAL_FAILURE(drag(18 + 7, 10, 18 + 17, 15, cw, ch));
    std::optional<VlReadResult> image = saveAs("barrect");
    ASSERT_TRUE(image) << "images/barrect.vl was not written; images: "
                       << ::testing::PrintToString(imageFiles());
    EXPECT_EQ(imageFiles(), std::vector<std::string>{"barrect.vl"});
    ASSERT_EQ(image->layers.size(), 1u);
    const Drawn d = drawnCells(image->layers[0]);
    EXPECT_EQ(d.left, 7);
    EXPECT_EQ(d.top, 10);
    EXPECT_EQ(d.width, 11);
    EXPECT_EQ(d.height, 6);
    EXPECT_TRUE(d.outline) << "a rectangle outline";
    press("alt+F4");
    EXPECT_EQ(run_.wait_for(15s), std::future_status::ready);
}

// A real window manager's resize and a confirmed exit with an unsaved image: the image is given up,
// the session's settings (the window's new size, the stepped skin) are saved.
TEST_F(RealWindow, ResizedWindowAndConfirmedExitKeepTheSessionsSettings) {
    ASSERT_TRUE(startWindow());
    const auto [cw, ch] = cellSize();
    ASSERT_GT(cw, 0);
    ASSERT_TRUE(client({"xdotool", "windowsize", "--sync", window_, std::to_string(100 * cw + cw / 2),
                        std::to_string(64 * ch)}));
    waitFor([&] { return TempFolder::read(dir_ / "run.log").find("100x64 cells") != std::string::npos; },
            10000ms);
    press("F4");
    xdotool("mousemove", {std::to_string((18 + 30) * cw + cw / 2), std::to_string(30 * ch + ch / 2)});
    ASSERT_TRUE(client({"xdotool", "click", "1"}));  // a cell of the image: now it has unsaved changes
    press("alt+F4");                                 // "Are you sure?"
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(running()) << "the unsaved image did not make the program ask\n"
                           << TempFolder::read(dir_ / "run.log");
    press("Return");
    ASSERT_EQ(run_.wait_for(15s), std::future_status::ready) << "the confirmed exit did not end the program";
    EXPECT_EQ(run_.get().exitCode, 0);
    EXPECT_TRUE(imageFiles().empty()) << ::testing::PrintToString(imageFiles());
    const std::string saved = TempFolder::read(dir_ / "Velmora.cfg");
    EXPECT_EQ(saved.find("canvasWidth=82\ncanvasHeight=64\n"), 0u) << saved;
    EXPECT_EQ(saved.find("\nstartSkin=\"DEFAULT\""), std::string::npos) << "the stepped skin was lost\n" << saved;
}

// Typed characters follow the keyboard layout: with a German one, Shift+2 is a double quote and
// AltGr+Q an at sign, in the Text tool as in every field.
TEST_F(RealWindow, TextToolTypesWhatTheKeyboardLayoutMakes) {
    if (!onPath("setxkbmap")) GTEST_SKIP() << "setxkbmap (x11-xkb-utils) is not installed";
    ASSERT_TRUE(startWindow());
    // Only now: the server resets its keyboard map whenever its last client goes.
    ASSERT_TRUE(client({"setxkbmap", "de"})) << "setxkbmap de";
    // SDL reads the new map when its notice arrives; before that the AltGr key is still Alt to it.
    std::this_thread::sleep_for(700ms);
    const auto [cw, ch] = cellSize();
    press("t");
    xdotool("mousemove", {std::to_string((18 + 4) * cw + cw / 2), std::to_string(3 * ch + ch / 2)});
    ASSERT_TRUE(client({"xdotool", "click", "1"}));
    press("shift+2");
    press("ISO_Level3_Shift+q");
    xdotool("type", {"--delay", "30", "zy#"});
    press("Return");
    std::optional<VlReadResult> image = saveAs("quote");
    ASSERT_TRUE(image) << "images/quote.vl was not written; images: "
                       << ::testing::PrintToString(imageFiles());
    // The row written, without the blank cells around the text.
    const ImageLayer& layer = image->layers[0];
    std::string typed;
    for (int x = 0; x < layer.width(); ++x)
        if (layer(x, 3) != layer(0, 0)) typed += static_cast<char>(layer(x, 3).glyph);
    EXPECT_EQ(typed, "\"@zy#");
    press("alt+F4");
    EXPECT_EQ(run_.wait_for(15s), std::future_status::ready);
}

// A batch run in a real window: a fatal error once the window exists ends the run at once.
TEST_F(RealWindow, FatalErrorOfABatchRunEndsItAtOnce) {
    fs::remove(dir_.path() / "data" / "skins.zt");
    const ProcessResult result = runProcess(
        VELMORA_EXE, {"-basedir:" + dir_.path().string(), "-create:probe"}, dir_.path().string(), 20);
    ASSERT_FALSE(result.timedOut) << "waited for a key in a batch run";
    EXPECT_EQ(result.exitCode, 1) << result.output;
    const std::string crash = TempFolder::read(dir_ / "crash.log");
    EXPECT_NE(crash.find("...charW="), std::string::npos) << "the window existed\n" << crash;
    EXPECT_NE(crash.find("Unable to open data/skins.zt | loadSkins()"), std::string::npos) << crash;
}

// Rows of a PNG file read one at a time, so that a picture of gigabytes is checked in little memory.
class PngRows {
public:
    explicit PngRows(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
        if (file_ == nullptr) return;
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info_ = png_ ? png_create_info_struct(png_) : nullptr;
        if (info_ == nullptr || setjmp(png_jmpbuf(png_))) return;
        png_init_io(png_, file_);
        png_read_info(png_, info_);
        width = static_cast<int>(png_get_image_width(png_, info_));
        height = static_cast<int>(png_get_image_height(png_, info_));
        colorType = png_get_color_type(png_, info_);
        ok_ = true;
    }
    ~PngRows() {
        if (png_ != nullptr) png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
        if (file_ != nullptr) std::fclose(file_);
    }
    // Reads every row in order, handing each (y, RGBA bytes) to check; false on a damaged file.
    bool readAll(const std::function<void(int, const std::uint8_t*)>& check) {
        if (!ok_ || colorType != PNG_COLOR_TYPE_RGBA) return false;
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
        if (setjmp(png_jmpbuf(png_))) return false;
        for (int y = 0; y < height; ++y) {
            png_read_row(png_, row.data(), nullptr);
            check(y, row.data());
        }
        png_read_end(png_, nullptr);
        return true;
    }
    int width = 0, height = 0, colorType = -1;

private:
    std::FILE* file_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    bool ok_ = false;
};

// The largest image (2500 x 2500 cells) exported from the window with Ctrl+E: either a correct PNG
// or the refusal on the message line, and the program goes on either way.
TEST_F(RealWindow, LargestImageExportsOrIsRefusedAndTheProgramGoesOn) {
    ImageLayer layer(2500, 2500, imageCell(32, colorWhite, colorBlack));
    layer(2499, 2499) = imageCell(32, colorWhite, XColor(0, 0, 255));  // the last cell, blue
    fs::create_directories(dir_.path() / "images");
    ASSERT_TRUE(
        writeVlFile((dir_.path() / "images" / "big.vl").string(), std::vector<ImageLayer>{layer}, "test"));
    ASSERT_TRUE(startWindow({"-open:big.vl"}, 290));
    // Plain variables: the pixel check below captures them in a lambda.
    const std::pair<int, int> cell = cellSize();
    const int cw = cell.first;
    const int ch = cell.second;
    press("ctrl+e");
    const fs::path png = dir_.path() / "images" / "big.png";
    const std::string runLog = dir_ / "run.log";
    // Done when the file ends in its IEND chunk, or when the refusal is logged.
    auto finished = [&] {
        if (TempFolder::read(runLog).find("Unable to export") != std::string::npos) return true;
        std::error_code ec;
        const auto size = fs::file_size(png, ec);
        if (ec || size < 12) return false;
        const std::string all = TempFolder::read(png);
        return all.compare(all.size() - 8, 4, "IEND") == 0;
    };
    // The file appears under its name once it is complete and on disk.
    ASSERT_TRUE(waitFor(finished, 240000ms)) << "the export neither finished nor was refused";
    ASSERT_TRUE(running()) << run_.get().output;
    if (TempFolder::read(runLog).find("Unable to export") != std::string::npos) {
        EXPECT_FALSE(fs::exists(png));
        EXPECT_NE(TempFolder::read(runLog).find("picture too large"), std::string::npos);
        const ScreenText text((dir_.path() / "data/fonts/cp437_6x12.png").string(), 6, 12);
        ASSERT_TRUE(text.ok()) << IMG_GetError();
        EXPECT_TRUE(shows(text, "Unable to export: picture too large"));
    } else {
        PngRows rows(png.string());
        ASSERT_EQ(rows.width, 2500 * cw);
        ASSERT_EQ(rows.height, 2500 * ch);
        std::size_t wrong = 0;
        const bool read = rows.readAll([&](int y, const std::uint8_t* row) {
            for (int x = 0; x < rows.width; x += (y >= rows.height - ch ? 1 : 997)) {
                const bool last = x >= rows.width - cw && y >= rows.height - ch;
                const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
                if (p[0] != 0 || p[1] != 0 || p[2] != (last ? 255 : 0) || p[3] != 255) ++wrong;
            }
        });
        EXPECT_TRUE(read) << "the PNG does not decode";
        EXPECT_EQ(wrong, 0u);
    }
    // Still answering: the help overlay opens, and Alt+F4 ends the run normally.
    EXPECT_GT(pressAndCompare("F1", *screenshot(), true), kChanged);
    press("F1");
    press("alt+F4");
    ASSERT_EQ(run_.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(run_.get().exitCode, 0);
}

// An image opened from the command line, exported by the six keys of the text and XPM exports: each
// file lands beside the image and the message line says so; with exportsToBase the files go into the
// base image folder. txtOutputUTF8 off (read from the file) gives the glyphs as single bytes.
TEST_F(RealWindow, ExportKeysWriteTheirFilesAndSaySo) {
    const ScreenText text((dir_.path() / "data/fonts/cp437_6x12.png").string(), 6, 12);
    ASSERT_TRUE(text.ok()) << IMG_GetError();
    std::vector<ImageLayer> layers(1, ImageLayer(3, 2, blankImageCell(colorBlack)));
    const int glyphs[2][3] = {{'H', 'i', 200}, {1, ' ', 'x'}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) layers[0](x, y) = imageCell(glyphs[y][x], XColor(255, 255, 255), colorBlack);
    fs::create_directories(dir_.path() / "images/sub");
    ASSERT_TRUE(writeVlFile(dir_ / "images/sub/pic.vl", layers, "Test::write()"));
    dir_.write("images/sub/pic.csv", "older");  // replaced whole

    // Shows the message until the next one replaces it.
    dir_.write("Velmora.cfg", "messageDuration=60000\ntxtOutputUTF8=0\nexportsToBase=0\n");
    ASSERT_TRUE(startWindow({"-open:sub/pic"}));
    const std::vector<std::pair<std::string, std::string>> exports = {
        {"ctrl+t", ".txt"}, {"ctrl+k", ".csv"}, {"ctrl+m", ".xml"},
        {"ctrl+p", ".xpm"}, {"ctrl+b", "-BBCode.txt"}, {"ctrl+j", "-CDDA.txt"}};
    for (const auto& [keys, suffix] : exports) {
        press(keys);
        // The CSV file was there before and not written by the program: the export asks first.
        if (suffix == ".csv") {
            EXPECT_TRUE(showsAnywhere(text, "Replace images/sub/pic.csv?"));
            press("Return");
        }
        EXPECT_TRUE(shows(text, "Exported images/sub/pic" + suffix)) << keys;
    }
    quit();

    auto read = [&](const std::string& name) { return TempFolder::read(dir_ / ("images/sub/pic" + name)); };
    EXPECT_EQ(read(".txt"), "Hi\xC8\r\n\x01 x");
    EXPECT_EQ(read(".csv").rfind("X,Y,ASCII,Foreground,Background\r\n0,0,72,#FFFFFF,#000000\r\n", 0), 0u);
    EXPECT_EQ(read(".xml").rfind("<image>\r\n  <name>pic</name>\r\n  <width>3</width>\r\n", 0), 0u);
    EXPECT_EQ(read("-BBCode.txt"), "[tt]\r\n[color=#FFFFFF]Hi\xE2\x95\x9A\r\n\xE2\x98\xBA x\r\n[/color][/tt]");
    EXPECT_EQ(read("-CDDA.txt").rfind("  {\r\n    \"type\": \"ascii_art\",\r\n    \"id\": \"pic\",\r\n", 0), 0u);
    SDL_Surface* xpm = IMG_Load((dir_ / "images/sub/pic.xpm").c_str());
    ASSERT_NE(xpm, nullptr) << IMG_GetError();
    EXPECT_EQ(xpm->w, 3 * 6);
    EXPECT_EQ(xpm->h, 2 * 12);
    SDL_FreeSurface(xpm);
    const std::string saved = TempFolder::read(dir_ / "Velmora.cfg");
    EXPECT_NE(saved.find("\ntxtOutputUTF8=0\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nexportsToBase=0\n"), std::string::npos) << saved;

    // Into the base image folder, glyphs as UTF-8.
    dir_.write("Velmora.cfg", "messageDuration=60000\ntxtOutputUTF8=1\nexportsToBase=1\n");
    ASSERT_TRUE(startWindow({"-open:sub/pic"}));
    press("ctrl+t");
    EXPECT_TRUE(shows(text, "Exported images/pic.txt"));
    quit();
    EXPECT_EQ(TempFolder::read(dir_ / "images/pic.txt"), "Hi\xE2\x95\x9A\r\n\xE2\x98\xBA x");
}

// The lines of a log at a level ("E", "W"), without the news check's: the tests point it at a
// closed port on this machine, so its failure to connect is expected.
std::vector<std::string> logLines(const std::string& log, const std::string& level) {
    std::vector<std::string> out;
    std::stringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("] " + level + "=") != std::string::npos && line.find("| Http::newsCheck()") == std::string::npos)
            out.push_back(line);
    return out;
}

class FirstStart : public RealWindow, public ::testing::WithParamInterface<XPoint> {
protected:
    XPoint desktop() const override { return GetParam(); }
};

TEST_P(FirstStart, LogsNoErrorAndReadsBackWhatItWrote) {
    ASSERT_TRUE(startWindow());
    quit();
    const std::string firstLog = TempFolder::read(dir_ / "run.log");
    EXPECT_EQ(logLines(firstLog, "E"), std::vector<std::string>{}) << firstLog;
    EXPECT_TRUE(fs::is_directory(dir_.path() / "images"));

    // The second start reads the file the first one wrote: no message about it at all.
    ASSERT_TRUE(startWindow());
    quit();
    const std::string secondLog = TempFolder::read(dir_ / "run.log");
    EXPECT_EQ(logLines(secondLog, "E"), std::vector<std::string>{}) << secondLog;
    EXPECT_EQ(logLines(secondLog, "W"), std::vector<std::string>{}) << secondLog;
}

INSTANTIATE_TEST_SUITE_P(Desktops, FirstStart,
                         ::testing::Values(XPoint{1024, 768}, XPoint{1366, 768}, XPoint{1920, 1080}),
                         [](const auto& test) {
                             return std::to_string(test.param.x) + "x" + std::to_string(test.param.y);
                         });

// A pixel of xwd's dump in either byte order.
bool isColour(std::uint32_t v, std::uint32_t rgb) {
    const std::uint32_t swapped = ((rgb & 0xFF) << 24) | ((rgb & 0xFF00) << 8) | ((rgb & 0xFF0000) >> 8);
    return (v & 0xFFFFFF) == rgb || (v & 0xFFFFFF00) == swapped;
}

TEST_F(RealWindow, ACellClickDrawsTheConfiguredGlyphAndColours) {
    dir_.write("Velmora.cfg",
               "messageDuration=0\nselectedGlyph=65\nbrushColorFgd={255,0,0}\nbrushColorBkg={0,0,255}\n");
    ASSERT_TRUE(startWindow());
    std::optional<Shot> before = screenshot();
    ASSERT_TRUE(before);
    // The image starts at the canvas origin, 18 columns in; image cell (5, 5):
    const int cellW = before->width / 78;
    const int cellH = before->height / 60;
    const int x = (18 + 5) * cellW;
    const int y = 5 * cellH;
    ASSERT_TRUE(client({"xdotool", "mousemove", "--window", window_, std::to_string(x + cellW / 2),
                        std::to_string(y + cellH / 2), "click", "1"}));
    // What the window shows there: only the brush's red and blue, both of them.
    std::size_t red = 0, blue = 0, other = 0;
    waitFor(
        [&] {
            red = blue = other = 0;
            std::optional<Shot> shot = screenshot();
            if (!shot) return false;
            for (int py = y; py < y + cellH; ++py) {
                for (int px = x; px < x + cellW; ++px) {
                    const std::uint32_t v = shot->pixels[static_cast<std::size_t>(py) * shot->width + px];
                    (isColour(v, 0xFF0000) ? red : isColour(v, 0x0000FF) ? blue : other) += 1;
                }
            }
            return red > 0 && blue > 0 && other == 0;
        },
        3000ms);
    EXPECT_GT(red, 0u);
    EXPECT_GT(blue, 0u);
    EXPECT_EQ(other, 0u);

    // Saved under a name, the cell holds exactly the configured brush.
    press("ctrl+s");
    ASSERT_TRUE(client({"xdotool", "type", "--window", window_, "probe"}));
    press("Return");
    quit();
    std::string saved;
    for (const auto& entry : fs::directory_iterator(dir_.path() / "images"))
        if (entry.path().extension() == ".vl") saved = entry.path().string();
    ASSERT_FALSE(saved.empty()) << "no image was saved";
    VlReadResult read;
    ASSERT_TRUE(readVlFile(saved, 256, read, "test"));
    ASSERT_FALSE(read.layers.empty());
    EXPECT_EQ(read.layers[0](5, 5).glyph, 65);
    EXPECT_EQ(read.layers[0](5, 5).fore, XColor(255, 0, 0));
    EXPECT_EQ(read.layers[0](5, 5).back, XColor(0, 0, 255));
    const std::string config = TempFolder::read(dir_ / "Velmora.cfg");
    EXPECT_NE(config.find("\nselectedGlyph=65\n"), std::string::npos) << config;
    EXPECT_NE(config.find("\nbrushColorFgd={255,0,0}\n"), std::string::npos) << config;
}

TEST_F(RealWindow, CtrlAExportsEightyColumnImagesAsAnsiArt) {
    const ScreenText text((dir_.path() / "data/fonts/cp437_6x12.png").string(), 6, 12);
    ASSERT_TRUE(text.ok()) << IMG_GetError();
    std::vector<ImageLayer> wide(1, ImageLayer(80, 2, blankImageCell(colorBlack)));
    wide[0](0, 0) = imageCell('H', colorWhite, colorBlack);
    wide[0](1, 0) = imageCell('i', colorWhite, colorBlack);
    wide[0](79, 1) = imageCell('z', colorWhite, colorBlack);
    fs::create_directories(dir_.path() / "images");
    ASSERT_TRUE(writeVlFile(dir_ / "images/wide.vl", wide, "Test::write()"));
    ASSERT_TRUE(writeVlFile(dir_ / "images/narrow.vl", std::vector<ImageLayer>(1, ImageLayer(79, 2, blankImageCell())),
                            "Test::write()"));
    dir_.write("Velmora.cfg", "messageDuration=60000\n");

    ASSERT_TRUE(startWindow({"-open:narrow"}));
    press("ctrl+a");
    EXPECT_TRUE(shows(text, "Exported images/narrow.ans"));
    quit();
    // Another width than 80 is told to readers by a SAUCE record.
    const std::optional<SauceParse> sauce = parseSauce(TempFolder::read(dir_ / "images/narrow.ans"));
    ASSERT_TRUE(sauce.has_value());
    EXPECT_EQ(sauce->record.tInfo[0], 79);

    ASSERT_TRUE(startWindow({"-open:wide"}));
    press("ctrl+a");
    EXPECT_TRUE(shows(text, "Exported images/wide.ans"));
    quit();
    // White is the shipped palette's bright white; the blank start of row 2 is one cursor move.
    EXPECT_EQ(TempFolder::read(dir_ / "images/wide.ans"), "\x1b[s\x1b[0m\x1b[=3h\x1b[1;37;40mHi\r\n\x1b[79Cz");
}

// ANSI art imported by the library and exported again with Ctrl+a: the export would replace the file
// it came from, so it asks; Escape keeps the original byte for byte, Return writes a file that imports
// to the same cells.
TEST_F(RealWindow, CtrlAOverTheImportedArtAsksFirst) {
    const ScreenText text((dir_.path() / "data/fonts/cp437_6x12.png").string(), 6, 12);
    ASSERT_TRUE(text.ok()) << IMG_GetError();
    const std::string piece = "\x1b[0;1;33;44mTitle\x1b[0m \x1b[36mline\r\n\x1b[41m  boxed  \x1b[0m\r\n" +
                              std::string(80, '\xdb') + "\x1b[1;32mend\x1a";
    fs::create_directories(dir_.path() / "images");
    dir_.write("images/piece.ans", piece);
    dir_.write("Velmora.cfg", "messageDuration=60000\n");
    ASSERT_TRUE(startWindow({"-open:piece"}));
    press("ctrl+a");
    EXPECT_TRUE(showsAnywhere(text, "Replace images/piece.ans?"));
    press("Escape");
    EXPECT_TRUE(shows(text, "Not exported, kept images/piece.ans"));
    EXPECT_EQ(TempFolder::read(dir_ / "images/piece.ans"), piece);
    press("ctrl+a");
    EXPECT_TRUE(showsAnywhere(text, "Replace images/piece.ans?"));
    press("Return");
    EXPECT_TRUE(shows(text, "Exported images/piece.ans"));
    quit();
    AnsiImport before;
    AnsiImport after;
    ASSERT_EQ(parseAnsi(piece, "before.ans", 256, before), AnsiParse::Imported);
    ASSERT_EQ(parseAnsi(TempFolder::read(dir_ / "images/piece.ans"), "after.ans", 256, after), AnsiParse::Imported);
    EXPECT_NE(TempFolder::read(dir_ / "images/piece.ans"), piece);
    ASSERT_EQ(after.image.height, before.image.height);
    EXPECT_TRUE(after.image.cells == before.image.cells);
}

// The window is the 60-column canvas plus the 18-column sidebar by 60 rows; the options menu starts
// at column 18, its widgets at menu column 23: View Width on row 3, Grid Overlay on row 23.
constexpr int kRows = 60;
constexpr int kWidgetColumn = 18 + 23;

TEST_F(RealWindow, TheOptionsMenuStoresATypedWidthAndAFlippedSwitchInTheSettingsFile) {
    // F3, then waits (generously: the machine may be busy) until the menu covers the canvas.
    auto openMenu = [&] {
        std::optional<Shot> before = screenshot();
        ASSERT_TRUE(before) << "xwd could not take the window";
        press("F3");
        double changed = 0;
        waitFor(
            [&] {
                if (std::optional<Shot> shot = screenshot()) changed = difference(*shot, *before);
                return changed > kChanged;
            },
            10000ms);
        ASSERT_GT(changed, kChanged) << "F3 did not open the options menu";
    };
    dir_.write("Velmora.cfg", "messageDuration=0\n");
    ASSERT_TRUE(startWindow());
    openMenu();
    clickCell(kWidgetColumn + 1, 3, 60 + 18, kRows);
    press("1");
    press("0");
    press("Return");
    press("F3");
    quit();
    std::string saved = TempFolder::read(dir_ / "Velmora.cfg");
    EXPECT_EQ(saved.find("canvasWidth=42\n"), 0u) << saved;
    EXPECT_NE(saved.find("\ncanvasGridOverlay=1\n"), std::string::npos) << saved;

    // The next start opens with that width; a click on Grid Overlay flips it for the file.
    fs::remove(dir_.path() / "run.log");
    ASSERT_TRUE(startWindow());
    openMenu();
    clickCell(kWidgetColumn, 23, 42 + 18, kRows);
    quit();
    saved = TempFolder::read(dir_ / "Velmora.cfg");
    EXPECT_EQ(saved.find("canvasWidth=42\n"), 0u) << saved;
    EXPECT_NE(saved.find("\ncanvasGridOverlay=0\n"), std::string::npos) << saved;
}

}  // namespace

namespace {

// Half-block pixels with left-right symmetry, drawn with the mouse in a real window: what the window
// shows of the image is, pixel for pixel, what the PNG export writes.
TEST_F(RealWindow, HalfBlockStrokesWithSymmetryShowAsTheirPngExport) {
    dir_.write("Velmora.cfg",
               "messageDuration=0\nconfirmUnsavedChanges=0\nhalfBlockMode=1\nsymmetryMode=1\n"
               "brushColorFgd={255,0,0}\ndefaultImageBackground={0,0,128}\ndefaultImageWidth=20\n"
               "defaultImageHeight=10\n");
    ASSERT_TRUE(startWindow());
    std::optional<Shot> shot = screenshot();
    ASSERT_TRUE(shot);
    const int cw = shot->width / 78, ch = shot->height / 60;
    // The pointer on the upper or lower half of image cell (x, y): one pixel row in from its edge.
    auto at = [&](int x, int y, bool lower) {
        return std::vector<std::string>{std::to_string((18 + x) * cw + cw / 2),
                                        std::to_string(y * ch + (lower ? ch - 2 : 1))};
    };
    xdotool("mousemove", at(2, 1, false));
    ASSERT_TRUE(client({"xdotool", "click", "1"}));
    press("l");
    xdotool("mousemove", at(1, 4, true));
    ASSERT_TRUE(client({"xdotool", "mousedown", "1"}));
    xdotool("mousemove", at(4, 6, false));
    xdotool("mousemove", at(6, 7, true));
    ASSERT_TRUE(client({"xdotool", "mouseup", "1"}));
    xdotool("mousemove", at(10, 20, false));  // off the image: no preview in the picture
    // Cell (2, 1): red above, the navy background below; its mirror (17, 1) the same.
    auto pixel = [&](const Shot& s, int x, int y) {
        return s.pixels[static_cast<std::size_t>(y) * s.width + x];
    };
    auto halvesShown = [&](const Shot& s, int x, int y) {
        return isColour(pixel(s, (18 + x) * cw + 1, y * ch + 1), 0xFF0000) &&
               isColour(pixel(s, (18 + x) * cw + 1, y * ch + ch - 1), 0x000080);
    };
    EXPECT_TRUE(waitFor(
        [&] {
            shot = screenshot();
            return shot && halvesShown(*shot, 2, 1) && halvesShown(*shot, 17, 1) &&
                   isColour(pixel(*shot, (18 + 6) * cw + 1, 7 * ch + ch - 1), 0xFF0000) &&
                   isColour(pixel(*shot, (18 + 13) * cw + 1, 7 * ch + ch - 1), 0xFF0000);
        },
        5000ms));

    press("ctrl+e");
    PngImage png;
    ASSERT_TRUE(waitFor([&] { return png.load((dir_.path() / "images/unnamed.png").string()); }, 5000ms));
    ASSERT_EQ(png.width, 20 * cw);
    ASSERT_EQ(png.height, 10 * ch);
    shot = screenshot();
    ASSERT_TRUE(shot);
    std::size_t differing = 0;
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            const std::uint8_t* p = png.at(x, y);
            const std::uint32_t rgb = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
            differing += isColour(pixel(*shot, 18 * cw + x, y), rgb) ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0u);
    quit();
    const std::string config = TempFolder::read(dir_ / "Velmora.cfg");
    EXPECT_NE(config.find("\nhalfBlockMode=1\n"), std::string::npos) << config;
    EXPECT_NE(config.find("\nsymmetryMode=1\n"), std::string::npos) << config;
}

}  // namespace
