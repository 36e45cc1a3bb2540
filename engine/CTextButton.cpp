/*
 * Draws a one-row button in colours looked up from one program-wide skin callback; hover and
 * toggle changes only set flags, which the next draw() turns into colours.
 */
#include "engine/CTextButton.h"

namespace {
CTextButton::SkinSource gSkin;
}

void CTextButton::setSkinSource(SkinSource source) { gSkin = std::move(source); }

XColor CTextButton::skinColor(int slot) {
    if (gSkin) return gSkin(slot);
    // Slots 3 to 5 are the label colours, so without a callback they must differ from the black
    // background of slots 0 and 6 to be readable.
    return (slot >= 3 && slot <= 5) ? colorWhite : colorBlack;
}

CTextButton::CTextButton(XConsole* parentConsole, XPoint at, int width, int labelX, const std::string& label,
                         int slot, bool toggleButton, bool initiallyOn, int glyphCode)
    : Console(parentConsole, width, 1, at.x, at.y, slot, false, -1),
      isToggle(toggleButton),
      text(label),
      textX(labelX),
      glyph(glyphCode),
      on(initiallyOn) {}

bool CTextButton::gainHoverFocus() {
    hovered = true;
    return true;
}

void CTextButton::loseHoverFocus() { hovered = false; }

void CTextButton::draw() {
    if (hidden) return;
    // A shorter new label must not leave the old one's tail behind.
    clearGlyphs();
    fillBack(skinColor(hovered ? 6 : 0));
    setForeColor(skinColor(!isToggle ? 3 : (on ? 4 : 5)));
    if (glyph == 32) {
        print(textX, 0, text);
    } else {
        putGlyph(textX, 0, glyph);
    }
}
