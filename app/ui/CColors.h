// CColors: the 16 x 12 grid of the palette panel, one console cell per entry of the current palette, and
// the owner of the session's palettes. It turns clicks on entries into brush colours, opens the colour
// picker on a selected entry, and runs the palette commands (swaps, copies, purge, extraction, organize,
// remapping the image between palettes). Markers show which entries are the brush colours.
// Ownership: owns the palette list; a child of the palette panel (CPalette), at its cell (1, 1).
// Coordinates: the grid's own cells are palette entries (x 0..15, y 0..11).
// Errors: loading errors are logged by the palette list; user refusals go to the message line.
// Threading: main thread only.
#pragma once

#include <optional>
#include <string>

#include "app/ui/PaletteList.h"
#include "engine/Console.h"

struct PanelContext;

class CColors : public Console {
public:
    // The caller code the picker gets when a palette entry is edited.
    static constexpr int kPickerOrigin = 43;

    CColors(XConsole* panel, PanelContext& context);
    ~CColors() override;

    // Loads every palette and opens startPalette (the configuration's); called once after construction.
    void init();

    const std::string& currentPaletteName() const { return list.currentPaletteName(); }
    // Renames the current palette and makes it the configured start palette.
    void renameCurrentPalette(const std::string& text);
    XColor colorAt(const XPoint& cell) const { return list.currentPalette().colorAt(cell); }
    void setColorAt(const XPoint& cell, const XColor& color) {
        list.currentPalette().setColorAt(cell, color);
    }
    XPoint findColor(const XColor& color) const { return list.currentPalette().findColor(color); }
    bool containsColor(const XColor& color) const { return list.currentPalette().containsColor(color); }

    // Palette switching: both selections are cleared and startPalette follows.
    void nextPalette();
    void previousPalette();
    bool setPalette(const std::string& name);
    void newPalette();
    // Saves the current palette, asking for a name first when it has none.
    void saveCurrentPalette();

    std::optional<XColor> previousColor(const XColor& color) const {
        return list.currentPalette().previousColor(color);
    }
    std::optional<XColor> nextColor(const XColor& color) const {
        return list.currentPalette().nextColor(color);
    }
    // True and the entry's colour while the pointer is over the grid.
    bool hoveredColor(XColor& color) const;
    // Marks the entry of a brush colour set elsewhere; no change when the colour is not in the palette.
    void selectForeColor(const XColor& color);
    void selectBackColor(const XColor& color);
    bool appendColor(const XColor& color) { return list.currentPalette().appendColor(color); }
    bool findClosestColor(const XColor& color, XColor& out) const {
        return list.currentPalette().findClosestColor(color, out);
    }
    bool getAnsiCode(const XColor& color, bool isForeground, int& code, const XPoint& cell) const {
        return list.currentPalette().getAnsiCode(color, isForeground, code, cell);
    }

    bool input(const XCommand& command) override;
    void update() override;
    void draw() override;

    // Fields, in their documented order (palettes and current live in the list).
    PaletteList list;
    XPoint foreSelection{-1, -1};
    XPoint backSelection{-1, -1};
    XPoint swapPositionMark{-1, -1};
    XPoint swapColorMark{-1, -1};
    int swapSourcePalette = -1;
    XPoint copySourceCell{-1, -1};
    int copySourcePalette = -1;

private:
    PanelContext& context_;
    // A palette switch: selections cleared, the configured start palette and the options menu follow.
    void paletteSwitched();
    // Click on an entry for the fore (lmb) or back (rmb) brush colour; replace: recolour on confirmation.
    void clickEntry(const XPoint& cell, bool fore, bool replace);
    void swapPositions(const XPoint& cell);
    void swapColors(const XPoint& cell);
    void copyColor(const XPoint& cell);
    void swapPalettes();
};
