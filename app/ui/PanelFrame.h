// PanelFrame: the box frame with a title that panels, the image browser, the options menu's lists and
// the dialogs draw around their own border cells.
// Writes glyphs and fore colours only; the console's backgrounds stay as they are.
// Coordinates: the console's own cells; the frame takes its outer rows and columns.
// Errors: none; a title longer than the top row leaves room for its caps and the corner and is cut.
// Threading: main thread only.
#pragma once

#include <string>

#include "app/ui/CSkin.h"
#include "engine/XConsole.h"

enum class PanelLines { Single, Double };  // panels use single lines, dialogs double

// Frame, title at (2, 0) between its caps, and with bottomGap > 0 a gap of that many blank cells in
// the bottom row just left of the bottom-right corner, for one-cell buttons.
void drawPanelFrame(XConsole& console, const std::string& title, int bottomGap = 0,
                    int titleSlot = SKIN_TITLE, int frameSlot = SKIN_FRAME,
                    PanelLines lines = PanelLines::Single);
