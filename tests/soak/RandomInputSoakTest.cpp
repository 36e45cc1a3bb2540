// The whole program under a long run of random input: real SDL events (keys with modifiers, clicks,
// drags, the wheel, typed text) chosen by a seeded generator over the whole window, so paint mode,
// browse mode, the dialogs, the picker and every panel get their share. Every thousand events:
// no crash (the run goes on), the edited image within the largest image and 1..9 layers, undo of its
// whole history returns the cells the history started from (and redo returns the cells it had), and
// the process's memory not growing without bound.
// VELMORA_SOAK_EVENTS (default 100000) and VELMORA_SOAK_SEED (default 20261221) choose the run;
// `make soak` runs a million events. The seed, the run time and the peak memory are printed.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/document/CArt.h"
#include "app/document/ImageCells.h"
#include "app/shell/CProgram.h"
#include "app/shell/Config.h"
#include "app/shell/VP.h"
#include "app/ui/CCanvas.h"
#include "app/ui/CSkinList.h"
#include "tests/shell/ProgramWindow.h"
#include "tests/support/EngineFixture.h"

namespace {

constexpr long kCheckEvery = 1000;
constexpr long kDefaultEvents = 100000;
constexpr unsigned kDefaultSeed = 20261221;
// Growth allowed between the first quarter of the run and its end. Undo histories and parked images
// legitimately grow with the edits; a leak of a frame's worth per event would pass this by far.
constexpr long kAllowedGrowthKb = 768 * 1024;

long environmentNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Snapshot {
    std::vector<ImageLayer> layers;
    bool operator==(const Snapshot& o) const {
        if (layers.size() != o.layers.size()) return false;
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (!sameCells(layers[i], o.layers[i])) return false;
        return true;
    }
};

Snapshot snapshot(const CArt& art) {
    Snapshot s;
    for (int i = 0; i < art.layerCount(); ++i) {
        const XConsole& layer = *art.layer(i);
        ImageLayer cells(layer.getWidth(), layer.getHeight());
        for (int x = 0; x < layer.getWidth(); ++x)
            for (int y = 0; y < layer.getHeight(); ++y) cells(x, y) = layer.getCell(x, y);
        s.layers.push_back(std::move(cells));
    }
    return s;
}

// Keys the generator presses. Screenshots (F12, Print) would only fill the folder with pictures, and
// the full-screen switch depends on the desktop the test machine has.
const SDL_Keycode kKeys[] = {
    SDLK_a,      SDLK_b,       SDLK_c,        SDLK_d,       SDLK_e,           SDLK_f,
    SDLK_g,      SDLK_h,       SDLK_i,        SDLK_j,       SDLK_k,           SDLK_l,
    SDLK_m,      SDLK_n,       SDLK_o,        SDLK_p,       SDLK_q,           SDLK_r,
    SDLK_s,      SDLK_t,       SDLK_u,        SDLK_v,       SDLK_w,           SDLK_x,
    SDLK_y,      SDLK_z,       SDLK_0,        SDLK_1,       SDLK_2,           SDLK_3,
    SDLK_4,      SDLK_5,       SDLK_6,        SDLK_7,       SDLK_8,           SDLK_9,
    SDLK_F1,     SDLK_F2,      SDLK_F3,       SDLK_F4,      SDLK_F5,          SDLK_F6,
    SDLK_F7,     SDLK_F8,      SDLK_F9,       SDLK_F10,     SDLK_F11,         SDLK_UP,
    SDLK_DOWN,   SDLK_LEFT,    SDLK_RIGHT,    SDLK_PAGEUP,  SDLK_PAGEDOWN,    SDLK_HOME,
    SDLK_END,    SDLK_TAB,     SDLK_SPACE,    SDLK_RETURN,  SDLK_ESCAPE,      SDLK_BACKSPACE,
    SDLK_DELETE, SDLK_INSERT,  SDLK_MINUS,    SDLK_EQUALS,  SDLK_LEFTBRACKET, SDLK_RIGHTBRACKET,
    SDLK_COMMA,  SDLK_PERIOD,  SDLK_SLASH,    SDLK_KP_0,    SDLK_KP_1,        SDLK_KP_5,
    SDLK_KP_9,   SDLK_KP_PLUS, SDLK_KP_MINUS, SDLK_KP_ENTER};
const Uint16 kMods[] = {KMOD_NONE,
                        KMOD_NONE,
                        KMOD_NONE,
                        KMOD_SHIFT,
                        KMOD_CTRL,
                        KMOD_ALT,
                        KMOD_SHIFT | KMOD_CTRL,
                        KMOD_CTRL | KMOD_ALT,
                        KMOD_SHIFT | KMOD_ALT};

class RandomInputSoak : public EngineFixture {
protected:
    Options options() const override {
        Options o = programWindow();
        o.fixtureFonts = true;
        o.prepare = [](const TempFolder& f) { std::filesystem::create_directories(f.path() / "images"); };
        return o;
    }
    void SetUp() override {
        saved_ = Config::instance();
        EngineFixture::SetUp();
        // A million events log a great deal; only errors are kept, so the log is not what grows.
        log().setThreshold(JLog::ERROR);
        std::ifstream skins(std::string(VELMORA_SOURCE_DIR) + "/data/skins.zt");
        ASSERT_TRUE(CSkinList::instance().readSkins(skins));
        vp_ = std::make_unique<VP>();
        ASSERT_TRUE(vp_->initialize());
        vp_->program()->setExit([this](int) { ++quits_; });
        runFrames(1);
    }
    void TearDown() override {
        vp_.reset();
        EngineFixture::TearDown();
        Config::instance() = saved_;
    }

    void randomEvent(std::mt19937& random) {
        const int w = root().getWidth() * engine().glyphWidth();
        const int h = root().getHeight() * engine().glyphHeight();
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const int kind = pick(100);
        if (kind < 40) {
            tapKey(kKeys[pick(std::size(kKeys))], kMods[pick(std::size(kMods))]);
        } else if (kind < 55) {
            const int x = pick(w), y = pick(h);
            const Uint8 button = pick(4) == 0 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
            mouseMove(x, y);
            mouseButton(x, y, button, true);
            runFrames(1);
            mouseButton(x, y, button, false);
            runFrames(1);
        } else if (kind < 70) {
            // A drag: press, a few steps, release.
            int x = pick(w), y = pick(h);
            const Uint8 button = pick(5) == 0 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
            mouseMove(x, y);
            mouseButton(x, y, button, true);
            runFrames(1);
            for (int step = pick(6) + 1; step > 0; --step) {
                x = std::clamp(x + pick(97) - 48, 0, w - 1);
                y = std::clamp(y + pick(97) - 48, 0, h - 1);
                mouseMove(x, y);
                runFrames(1);
            }
            mouseButton(x, y, button, false);
            runFrames(1);
        } else if (kind < 82) {
            mouseMove(pick(w), pick(h));
            runFrames(1);
        } else if (kind < 92) {
            SDL_Event e{};
            e.type = SDL_MOUSEWHEEL;
            e.wheel.y = pick(2) == 0 ? 1 : -1;
            push(e);
            runFrames(1);
        } else {
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            const char c = static_cast<char>(' ' + pick(95));
            e.text.text[0] = c;
            e.text.text[1] = '\0';
            push(e);
            runFrames(1);
        }
    }

    // The checks of every thousand events; false when one failed (the failure is already reported).
    bool check(long events) {
        CArt& art = vp_->canvas()->art();
        EXPECT_GE(art.layerCount(), 1) << "after " << events << " events";
        EXPECT_LE(art.layerCount(), kMaxLayers) << "after " << events << " events";
        EXPECT_LE(art.getWidth(), kMaxImageSide) << "after " << events << " events";
        EXPECT_LE(art.getHeight(), kMaxImageSide) << "after " << events << " events";
        UndoHistory& history = art.history();
        if (!history.isCellActionPending()) {
            const Snapshot now = snapshot(art);
            const int position = history.position();
            while (history.canUndo()) history.undo(art);
            const Snapshot first = snapshot(art);
            for (int i = 0; i < position; ++i) history.redo(art);
            EXPECT_TRUE(snapshot(art) == now) << "redo of everything after " << events << " events";
            // The same history, with nothing dropped for its limit, starts from the same cells.
            const bool whole = history.recordCount() < history.limit();
            auto known = firstCells_.find(history.serial());
            if (known != firstCells_.end() && whole && known->second.complete) {
                EXPECT_TRUE(known->second.cells == first)
                    << "undo of everything after " << events << " events";
            }
            firstCells_[history.serial()] = {first, whole};
        }
        return !HasFailure();
    }

    struct FirstCells {
        Snapshot cells;
        bool complete = false;
    };

    Config saved_;
    std::unique_ptr<VP> vp_;
    std::map<std::uint64_t, FirstCells> firstCells_;  // by history serial: addresses are reused
    int quits_ = 0;
};

}  // namespace

TEST_F(RandomInputSoak, StaysWithinLimitsAndUndoesToTheFirstCells) {
    const long events = environmentNumber("VELMORA_SOAK_EVENTS", kDefaultEvents);
    const auto seed = static_cast<unsigned>(environmentNumber("VELMORA_SOAK_SEED", kDefaultSeed));
    std::mt19937 random(seed);
    const auto start = std::chrono::steady_clock::now();
    long quarterKb = 0;
    long done = 0;
    for (; done < events; ++done) {
        randomEvent(random);
        if ((done + 1) % kCheckEvery != 0) continue;
        ASSERT_TRUE(check(done + 1)) << "seed " << seed;
        if (done + 1 == std::max<long>(events / 4, kCheckEvery)) quarterKb = residentKb();
        if (quarterKb > 0) {
            ASSERT_LE(residentKb() - quarterKb, kAllowedGrowthKb)
                << "memory after " << done + 1 << " events, seed " << seed;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "soak: %ld events, seed %u, %.1f s, peak memory %ld MB, %d quit requests refused or recorded\n", done,
        seed, seconds, peakKb() / 1024, quits_);
}
