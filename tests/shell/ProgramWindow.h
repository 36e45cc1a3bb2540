// The engine window the program console covers: the canvas view plus the 18-cell left panel, and the
// program built on it as the start-up builds it.
#pragma once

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

// The program object with the shipped skins on the running engine; null when either step fails.
inline std::unique_ptr<VP> buildProgram() {
    std::ifstream skins(std::string(VELMORA_SOURCE_DIR) + "/data/skins.zt");
    if (!CSkinList::instance().readSkins(skins)) return nullptr;
    auto vp = std::make_unique<VP>();
    if (!vp->initialize()) return nullptr;
    return vp;
}
