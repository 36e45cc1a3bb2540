// PanelLinks: what the palette panel, the glyph panel and the colour picker borrow from the consoles
// around them: the edited image, the apply panel's brush, the options menu, the picker and the palette
// name dialog as the program controller opens them, and the pointer. The program fills the links when
// it builds the sidebar; a link left empty makes the panels behave as if that console were absent (no
// image, white brush, options closed, nothing opens).
// Ownership: one process-wide instance; it holds callbacks only and owns nothing.
// Threading: main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/XColor.h"
#include "engine/XPoint.h"

class CArt;

struct PanelLinks {
    // The process-wide links.
    static PanelLinks& instance();

    std::function<CArt*()> art;                   // the edited image
    std::function<XColor(bool fore)> brushColor;  // the apply panel's brush colours
    std::function<void(bool fore, const XColor& color)> setBrushColor;
    std::function<bool(bool fore)> appliesColor;                      // the apply panel's fore / back toggles
    std::function<void(int glyph)> glyphSelected;                     // the apply panel's glyph display
    std::function<bool()> optionsOpen;                                // the options menu is shown
    std::function<void(const std::string& text)> optionsShowPalette;  // its palette entry, while open
    std::function<void(const std::string& text)> optionsShowFont;     // its font entry, while open
    std::function<void()> optionsShowBackground;                      // its default image background entry
    // Opens the colour picker: a palette entry (cell) or a brush colour (cell (-1,-1)), fore or back,
    // recolouring the image on confirmation (replace), and who asked (origin 43 brush/palette, 4 options).
    std::function<void(const XPoint& cell, bool fore, bool replace, int origin)> openPicker;
    std::function<void()> askPaletteName;                    // the file-name dialog in palette mode
    std::function<XColor(const XPoint& cell)> paletteColor;  // the current palette's entries
    std::function<void(const XPoint& cell, const XColor& color)> setPaletteColor;
    std::function<XPoint()> pointerCell;  // base cell under the pointer

    // The answers with their fallbacks.
    CArt* editedArt() const { return art ? art() : nullptr; }
    XColor brush(bool fore) const { return brushColor ? brushColor(fore) : colorWhite; }
    void setBrush(bool fore, const XColor& color) const {
        if (setBrushColor) setBrushColor(fore, color);
    }
    bool applies(bool fore) const { return appliesColor ? appliesColor(fore) : true; }
    bool isOptionsOpen() const { return optionsOpen && optionsOpen(); }
    XPoint pointer() const { return pointerCell ? pointerCell() : XPoint(-1, -1); }
};
