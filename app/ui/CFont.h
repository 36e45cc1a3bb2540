// CFont: the glyph panel at the top of the sidebar, 18 x 18 cells: frame and title "Font", the glyph
// matrix (CGlyphs), the hovered glyph's number (CGlyphID), the two font buttons (CFontButton), and, for
// fonts of more than 16 glyph rows, the rows scrolled above and below the matrix in the top frame.
// The font keys themselves belong to the program console, which steps the font set for every mode.
// Ownership: owns its children; a child of the paint sidebar.
// Coordinates: the sidebar's cells for its position; its own cells inside.
// Errors: none. Threading: main thread only.
#pragma once

#include <string>

#include "engine/Console.h"

struct PanelContext;

class CGlyphs;
class CGlyphID;

class CFont : public Console {
public:
    static constexpr int kWidth = 18;
    static constexpr int kHeight = 18;

    CFont(XConsole* sidebar, PanelContext& context, int x, int y);

    CGlyphs& glyphs() { return *glyphs_; }
    CGlyphID& glyphId() { return *glyphId_; }

    void update() override;
    void draw() override;

private:
    PanelContext& context_;
    CGlyphs* glyphs_;    // child
    CGlyphID* glyphId_;  // child
};
