// PanelContext: what the paint panels (glyph panel, palette panel, colour picker) borrow from the
// program around them: the configuration values they read and write, the skin colours, the message line
// and the panel frame, the edited image, the apply panel's brush, the options menu, the picker and the
// palette name dialog as the program controller opens them, and the pointer. The program object owns one
// and hands it to the panels when it builds them (the interface never reaches up to the shell); a panel
// hands it on to its parts. A link left empty makes the panels behave as if that part were absent (no
// image, white brush, options closed, nothing opens, no message, skin colours from the text buttons'
// source, a plain frame).
// Ownership: owns the fallback setting values and holds callbacks only; it outlives the panels given it.
// Not copyable, since the settings may point at its own values. Threading: main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/XColor.h"
#include "engine/XPoint.h"

class CArt;
class XConsole;

// The skin slots the panels draw with.
enum PanelSkinSlot : int {
    kSkinBack = 0,
    kSkinFrame = 1,
    kSkinTitle = 2,
    kSkinValue = 3,
    kSkinHeading = 4,
    kSkinFieldBack = 6,
    kSkinHighlightFore = 11,
    kSkinHighlightBack = 12,
    kSkinGlyphSelected = 17,
    kSkinGlyphGuide = 18,
    kSkinGlyphMatrix = 19,
    kSkinGlyphUsed = 20,
    kSkinOutOfRange = 23,
};

// The configuration values of the panels. The program points them at its configuration, so what the
// panels change is what the configuration saves; until then they point at the defaults below.
struct PanelSettings {
    struct Values {
        std::string startPalette = "DEFAULT";        // palette opened at start; follows the current one
        bool ansiMode = false;                       // backgrounds only from the eight ANSI colours
        int selectedGlyph = 32;                      // the brush glyph
        bool highlightUsedGlyphs = false;            // glyph panel marks glyphs used by the image
        int glyphScrollRowCount = 5;                 // rows per wheel step over the glyph matrix
        unsigned glyphHoverIdDuration = 0;           // ms a hovered glyph's number stays; 0 = never
        int canvasGridGlyph = 43;                    // grid glyph, set from the matrix while options are open
        XColor defaultImageBackground{255, 0, 255};  // edited by the picker from the options menu
    };

    PanelSettings() { pointAt(own); }
    PanelSettings(const PanelSettings&) = delete;
    PanelSettings& operator=(const PanelSettings&) = delete;
    // Every pointer back to the defaults.
    void reset() {
        own = Values{};
        pointAt(own);
    }

    std::string* startPalette;
    bool* ansiMode;
    int* selectedGlyph;
    bool* highlightUsedGlyphs;
    int* glyphScrollRowCount;
    unsigned* glyphHoverIdDuration;
    int* canvasGridGlyph;
    XColor* defaultImageBackground;

private:
    void pointAt(Values& v) {
        startPalette = &v.startPalette;
        ansiMode = &v.ansiMode;
        selectedGlyph = &v.selectedGlyph;
        highlightUsedGlyphs = &v.highlightUsedGlyphs;
        glyphScrollRowCount = &v.glyphScrollRowCount;
        glyphHoverIdDuration = &v.glyphHoverIdDuration;
        canvasGridGlyph = &v.canvasGridGlyph;
        defaultImageBackground = &v.defaultImageBackground;
    }

    Values own;
};

struct PanelContext {
    PanelContext() = default;
    PanelContext(const PanelContext&) = delete;
    PanelContext& operator=(const PanelContext&) = delete;

    PanelSettings settings;

    std::function<XColor(int slot)> skinColor;             // the current skin's colours
    std::function<void(const std::string& text)> message;  // the message line
    // The panel frame with its title and a gap of bottomGap cells in the bottom row for buttons.
    std::function<void(XConsole& console, const std::string& title, int bottomGap)> drawFrame;

    std::function<CArt*()> art;                   // the edited image
    std::function<XColor(bool fore)> brushColor;  // the apply panel's brush colours
    std::function<void(bool fore, const XColor& color)> setBrushColor;
    std::function<bool(bool fore)> appliesColor;                      // the apply panel's fore / back toggles
    std::function<void(int glyph)> glyphSelected;                     // the apply panel's glyph display
    std::function<bool()> optionsOpen;                                // the options menu is shown
    std::function<void(const std::string& text)> optionsShowPalette;  // its palette entry, while open
    std::function<void(const std::string& text)> optionsShowFont;     // its font entry, while open
    std::function<void()> optionsShowBackground;                      // its default image background entry
    std::function<void(int glyph)> optionsShowGridGlyph;              // its grid glyph, set from the matrix
    // Opens the colour picker: a palette entry (cell) or a brush colour (cell (-1,-1)), fore or back,
    // recolouring the image on confirmation (replace), and who asked (origin 43 brush/palette, 4 options).
    std::function<void(const XPoint& cell, bool fore, bool replace, int origin)> openPicker;
    std::function<void()> askPaletteName;                    // the file-name dialog in palette mode
    std::function<XColor(const XPoint& cell)> paletteColor;  // the current palette's entries
    std::function<void(const XPoint& cell, const XColor& color)> setPaletteColor;
    std::function<XPoint()> pointerCell;  // base cell under the pointer
    std::function<int()> artGlyphRows;    // glyph rows of the art font; the engine's current sheet when empty

    // The answers with their fallbacks.
    XColor skin(int slot) const;
    void show(const std::string& text) const {
        if (message) message(text);
    }
    void frame(XConsole& console, const std::string& title, int bottomGap) const;
    CArt* editedArt() const { return art ? art() : nullptr; }
    XColor brush(bool fore) const { return brushColor ? brushColor(fore) : colorWhite; }
    void setBrush(bool fore, const XColor& color) const {
        if (setBrushColor) setBrushColor(fore, color);
    }
    bool applies(bool fore) const { return appliesColor ? appliesColor(fore) : true; }
    bool isOptionsOpen() const { return optionsOpen && optionsOpen(); }
    XPoint pointer() const { return pointerCell ? pointerCell() : XPoint(-1, -1); }
};

// Gives the context the current skin's colours, the main message line and the titled panel frame.
void bindProgramFrame(PanelContext& context);

// The panel frame without the program's: the box alone, in the frame colour on the panel background.
void drawPlainPanelFrame(XConsole& console, const XColor& frame, const XColor& back);
