// CPaint: the paint-mode sidebar, the container of the panels left of the canvas: the glyph panel
// (Font) at the top and the palette panel below it. Shown exactly in paint mode.
// Ownership: owns its panels; a child of the root console.
// Coordinates: base cells; 18 columns from row 1 down.
// Errors: as the panels. Threading: main thread only.
#pragma once

#include "engine/Console.h"

class CFont;
class CPalette;

class CPaint : public Console {
public:
    static constexpr int kWidth = 18;

    CPaint(XConsole* root, int height);

    CFont& font() const { return *font_; }
    CPalette& palette() const { return *palette_; }

private:
    CFont* font_ = nullptr;
    CPalette* palette_ = nullptr;
};
