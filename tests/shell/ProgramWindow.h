// The engine window the program console covers: the canvas view plus the 18-cell left panel, and the
// fixture that builds the whole program object in it.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "app/shell/CProgram.h"
#include "app/shell/Config.h"
#include "app/shell/VP.h"
#include "app/ui/CSkinList.h"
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

// The program object with the shipped skins, built as start-up builds it, one frame run. The program
// writes the configuration; the fixture puts it back as it was.
class ProgramFixture : public EngineFixture {
protected:
    SavedConfig savedConfig_;

    Options options() const override {
        Options o = programWindow();
        o.fixtureFonts = true;  // two font sets to step between
        return o;
    }
    void SetUp() override {
        EngineFixture::SetUp();
        std::ifstream skins(std::string(VELMORA_SOURCE_DIR) + "/data/skins.zt");
        ASSERT_TRUE(CSkinList::instance().readSkins(skins));
        vp_ = std::make_unique<VP>();
        ASSERT_TRUE(vp_->initialize());
        runFrames(1);
    }
    void TearDown() override {
        vp_.reset();
        EngineFixture::TearDown();
    }

    std::unique_ptr<VP> vp_;
};
