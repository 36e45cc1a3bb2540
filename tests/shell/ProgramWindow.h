// The engine window the program console covers: the canvas view plus the 18-cell left panel.
#pragma once

#include "app/shell/CProgram.h"
#include "app/shell/Config.h"
#include "tests/support/EngineFixture.h"

inline EngineFixture::Options programWindow() {
    EngineFixture::Options o;
    o.columns = Config::instance().canvasWidth + CProgram::kSidebarWidth;
    o.rows = Config::instance().canvasHeight;
    return o;
}
