// The engine window the program console covers: the canvas view plus the 18-cell left panel, and the
// program built on it as the start-up builds it.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/shell/CProgram.h"
#include "app/ui/CSkinList.h"
#include "app/shell/Config.h"
#include "app/shell/VP.h"
#include "tests/support/EngineFixture.h"

inline EngineFixture::Options programWindow() {
    EngineFixture::Options o;
    o.columns = Config::instance().canvasWidth + CProgram::kSidebarWidth;
    o.rows = Config::instance().canvasHeight;
    return o;
}

// The configuration as it was when the fixture was made, put back when it goes: as a fixture's first
// member it spans the whole test, engine start and tear-down included.
class SavedConfig {
public:
    SavedConfig() : saved_(Config::instance()) {}
    ~SavedConfig() { Config::instance() = saved_; }
    SavedConfig(const SavedConfig&) = delete;
    SavedConfig& operator=(const SavedConfig&) = delete;

private:
    Config saved_;
};

// The program object with the shipped skins on the running engine; null when either step fails.
inline std::unique_ptr<VP> buildProgram() {
    std::ifstream skins(std::string(VELMORA_SOURCE_DIR) + "/data/skins.zt");
    if (!CSkinList::instance().readSkins(skins)) return nullptr;
    auto vp = std::make_unique<VP>();
    if (!vp->initialize()) return nullptr;
    return vp;
}

// The whole program on the fixture fonts in a window of the configured size, with an empty image
// folder. The program writes the configuration; the fixture puts it back as it was.
class ProgramFixture : public EngineFixture {
protected:
    SavedConfig savedConfig_;

    Options options() const override {
        Options o = programWindow();
        o.fixtureFonts = true;
        o.prepare = [](const TempFolder& f) { std::filesystem::create_directories(f.path() / "images"); };
        return o;
    }
    // Runs on the started engine before the program is built.
    virtual void beforeProgram() {}
    void SetUp() override {
        EngineFixture::SetUp();
        beforeProgram();
        vp_ = buildProgram();
        ASSERT_NE(vp_, nullptr);
        runFrames(1);
    }
    void TearDown() override {
        vp_.reset();
        EngineFixture::TearDown();
    }
    // The pointer moved to the middle of a base cell, then a press and a release there.
    void clickCell(XPoint cell, Uint8 button = SDL_BUTTON_LEFT) {
        const int px = cell.x * engine().glyphWidth() + engine().glyphWidth() / 2;
        const int py = cell.y * engine().glyphHeight() + engine().glyphHeight() / 2;
        mouseMove(px, py);
        runFrames(1);
        mouseButton(px, py, button, true);
        runFrames(1);
        mouseButton(px, py, button, false);
        runFrames(1);
    }

    std::unique_ptr<VP> vp_;
};
