// CPaletteButton: one of the four one-cell buttons of the palette panel's bottom row: next palette (">",
// also the palette_next key), previous palette ("<", also palette_less), new palette ("+") and save ("S").
// Ownership: a child of the palette panel; borrows the panel's grid, which outlives it.
// Coordinates: the panel's cells. Errors: none. Threading: main thread only.
#pragma once

#include "engine/CTextButton.h"

class CColors;

class CPaletteButton : public CTextButton {
public:
    static constexpr int kCount = 4;
    enum Index : int { NEXT = 0, PREVIOUS = 1, NEW = 2, SAVE = 3 };

    CPaletteButton(XConsole* panel, CColors& colors, int buttonIndex);

    bool input(const XCommand& command) override;

    int index;

private:
    void act();

    CColors& colors_;
};
