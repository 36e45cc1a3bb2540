// CGlyphID: the small label beside the glyph panel that shows the number of the glyph under the pointer,
// one row above the pointer, for glyphHoverIdDuration milliseconds after the hovered glyph changed.
// Ownership: a child of the glyph panel (CFont); reads the matrix it labels, which outlives it.
// Coordinates: the glyph panel's cells; it sits in the column right of the panel.
// Errors: none. Threading: main thread only.
#pragma once

#include <cstdint>

#include "engine/Console.h"

struct PanelContext;

class CGlyphs;

class CGlyphID : public Console {
public:
    CGlyphID(XConsole* fontPanel, PanelContext& context, const CGlyphs& glyphs);

    // Shows, moves or hides the label for the engine clock now.
    void refresh(std::uint32_t now);

    bool input(const XCommand&) override { return false; }
    void draw() override;

    int shownGlyph = -1;          // the glyph last shown; -1 none
    std::uint32_t shownTime = 0;  // engine clock when it was shown

private:
    PanelContext& context_;
    const CGlyphs& glyphs_;
};
