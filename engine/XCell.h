// XCell: one console cell, a glyph of a font slot's layout with a fore and a back colour.
// The glyph image (the glyph's place on the sheet) is looked up through the slot's glyph mapping
// whenever the glyph or the slot is set, so rendering never maps codes; it is never set directly.
// Errors: none. Threading: a value type; the mapping lookup reads the layouts of the main thread.
#pragma once

#include <cstdint>

#include "engine/XColor.h"
#include "engine/XGlyphLayout.h"

struct XCell {
    std::int32_t fontSlot = 0;    // glyph layout index: 0 interface, 1 image cells
    std::int32_t glyph = 32;      // glyph code; 32 (space) is never drawn as a glyph
    std::int32_t glyphImage = 0;  // image index on the slot's sheet, kept in step with glyph and slot
    XColor fore;                  // glyph colour
    XColor back;                  // background colour; colorKey marks a transparent cell

    void setGlyph(std::int32_t g) {
        glyph = g;
        glyphImage = XGlyphLayout::imageOf(fontSlot, g);
    }
    void setFontSlot(std::int32_t slot) {
        fontSlot = slot;
        glyphImage = XGlyphLayout::imageOf(slot, glyph);
    }
    // The blank cell of a slot: glyph 32, black on black.
    static XCell blank(std::int32_t slot) {
        XCell c;
        c.fontSlot = slot;
        c.glyph = 32;
        c.glyphImage = XGlyphLayout::imageOf(slot, 32);
        c.fore = colorBlack;
        c.back = colorBlack;
        return c;
    }
    // Change detection between frames compares everything that decides the cell's pixels.
    bool operator==(const XCell& o) const {
        return glyph == o.glyph && glyphImage == o.glyphImage && fore == o.fore && back == o.back &&
               fontSlot == o.fontSlot;
    }
    bool operator!=(const XCell& o) const { return !(*this == o); }
};
