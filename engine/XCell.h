// XCell: one console cell, a glyph of a font slot's layout with a fore and a back colour.
// The glyph image (the glyph's place on the sheet) is looked up through the slot's glyph mapping when
// the cell is drawn; only the code is stored.
// Errors: none. Threading: a value type; the mapping lookup reads the layouts of the main thread.
#pragma once

#include <cstdint>

#include "engine/XColor.h"
#include "engine/XGlyphLayout.h"

struct XCell {
    std::int32_t glyph = 32;    // glyph code; 32 (space) is never drawn as a glyph
    XColor fore;                // glyph colour
    XColor back;                // background colour; colorKey marks a transparent cell
    std::uint8_t fontSlot = 0;  // glyph layout index: 0 interface, 1 image cells

    // The glyph's image on the slot's sheet. Looked up when drawn rather than stored, which keeps a cell
    // at 12 bytes: images of millions of cells are held in memory as these.
    std::int32_t glyphImage() const { return XGlyphLayout::imageOf(fontSlot, glyph); }
    void setGlyph(std::int32_t g) { glyph = g; }
    void setFontSlot(std::int32_t slot) { fontSlot = static_cast<std::uint8_t>(slot); }
    // The blank cell of a slot: glyph 32, black on black.
    static XCell blank(std::int32_t slot) {
        XCell c;
        c.fontSlot = static_cast<std::uint8_t>(slot);
        c.glyph = 32;
        c.fore = colorBlack;
        c.back = colorBlack;
        return c;
    }
    // Change detection between frames compares everything that decides the cell's pixels.
    bool operator==(const XCell& o) const {
        return glyph == o.glyph && fore == o.fore && back == o.back && fontSlot == o.fontSlot;
    }
    bool operator!=(const XCell& o) const { return !(*this == o); }
};
static_assert(sizeof(XCell) == 12, "a cell of an image in memory");
