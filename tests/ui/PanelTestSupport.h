// Wires the panels to the program's configuration, skins, message line and panel frame the way the
// program does when it builds the sidebar, and undoes it.
#pragma once

#include "app/shell/CMessage.h"
#include "app/shell/CSkinList.h"
#include "app/shell/Config.h"
#include "app/shell/PanelFrame.h"
#include "app/ui/PanelLinks.h"

namespace paneltest {

inline void wireToProgram() {
    PanelLinks& links = PanelLinks::instance();
    Config& config = Config::instance();
    links.settings.startPalette = &config.startPalette;
    links.settings.ansiMode = &config.ansiMode;
    links.settings.selectedGlyph = &config.selectedGlyph;
    links.settings.highlightUsedGlyphs = &config.highlightUsedGlyphs;
    links.settings.glyphScrollRowCount = &config.glyphScrollRowCount;
    links.settings.glyphHoverIdDuration = &config.glyphHoverIdDuration;
    links.settings.canvasGridGlyph = &config.canvasGridGlyph;
    links.settings.defaultImageBackground = &config.defaultImageBackground;
    links.skinColor = [](int slot) { return CSkinList::color(slot); };
    links.message = [](const std::string& text) { CMessage::post(text); };
    links.drawFrame = [](XConsole& console, const std::string& title, int gap) {
        drawPanelFrame(console, title, gap);
    };
}

}  // namespace paneltest
