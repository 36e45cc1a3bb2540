// XCell: one console cell, a glyph of a font slot's layout with a fore and a back colour.
// The glyph image (the glyph's place on the sheet) is looked up through the slot's glyph mapping when
// the cell is drawn; only the code is stored, in 16 bits of single bytes, so that a cell is 9 bytes
// with no padding: images of millions of cells are held in memory as these, several times over (the
// layers, the composed image, the tools' preview).
// Errors: none; a code outside 0..65534 is kept as kNoGlyph, which no glyph layout maps (every layout
// holds at most 64 x 64 images), so it draws as the sheet's first image as any unmapped code does.
// Threading: a value type; the mapping lookup reads the layouts of the main thread.
#pragma once

#include <cstdint>

#include "engine/XColor.h"
#include "engine/XGlyphLayout.h"

struct XCell {
    // A glyph code of two bytes, read and written as an int. Byte members keep the cell's alignment at
    // 1: a 16-bit member would pad the cell to 10 bytes.
    class Code {
    public:
        static constexpr std::int32_t kNoGlyph = 0xFFFF;
        static constexpr std::int32_t kCodes = kNoGlyph;  // codes 0..kCodes-1 are kept as they are

        constexpr Code(std::int32_t g = 32) { set(g); }  // NOLINT: used as the int it stands for
        constexpr operator std::int32_t() const { return lo_ | (hi_ << 8); }
        constexpr Code& operator=(std::int32_t g) {
            set(g);
            return *this;
        }

    private:
        constexpr void set(std::int32_t g) {
            if (g < 0 || g > kNoGlyph) g = kNoGlyph;
            lo_ = static_cast<std::uint8_t>(g & 0xFF);
            hi_ = static_cast<std::uint8_t>(g >> 8);
        }
        std::uint8_t lo_ = 32;
        std::uint8_t hi_ = 0;
    };

    Code glyph = 32;            // glyph code; 32 (space) is never drawn as a glyph
    XColor fore;                // glyph colour
    XColor back;                // background colour; colorKey marks a transparent cell
    std::uint8_t fontSlot = 0;  // glyph layout index: 0 interface, 1 image cells

    // The glyph's image on the slot's sheet, looked up when drawn rather than stored.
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
static_assert(sizeof(XCell) == 9 && alignof(XCell) == 1, "a cell of an image in memory");
