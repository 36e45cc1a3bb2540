/*
 * Holds the one shared set of panel callbacks, clears it on request, and answers skin and frame
 * requests with plain fallbacks when no callback is set.
 */
#include "app/ui/PanelLinks.h"

#include "engine/CTextButton.h"
#include "engine/XConsole.h"

PanelLinks& PanelLinks::instance() {
    // Never destroyed: the exit routine runs after function-local statics are gone.
    static PanelLinks* links = new PanelLinks;
    return *links;
}

void PanelLinks::reset() {
    settings.reset();
    // Assigning {} empties a std::function and releases what it captured, so the panels return to
    // their fallbacks. A link missing from this list would go on calling its old target after a
    // reset.
    skinColor = {};
    message = {};
    drawFrame = {};
    art = {};
    brushColor = {};
    setBrushColor = {};
    appliesColor = {};
    glyphSelected = {};
    optionsOpen = {};
    optionsShowPalette = {};
    optionsShowFont = {};
    optionsShowBackground = {};
    optionsShowGridGlyph = {};
    openPicker = {};
    askPaletteName = {};
    paletteColor = {};
    setPaletteColor = {};
    pointerCell = {};
    artGlyphRows = {};
}

XColor PanelLinks::skin(int slot) const { return skinColor ? skinColor(slot) : CTextButton::skinColor(slot); }

void PanelLinks::frame(XConsole& console, const std::string& title, int bottomGap) const {
    if (drawFrame) {
        drawFrame(console, title, bottomGap);
        return;
    }
    // Without the program's frame: the box alone, in the frame colour.
    const XColor fore = skin(kSkinFrame);
    const XColor back = skin(kSkinBack);
    // The title and bottomGap have no effect on this path.
    console.drawFrame(fore, back, 218, 191, 192, 217, 179, 179, 196, 196);
}
