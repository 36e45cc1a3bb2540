// Image cells: the engine's XCell with the image's conventions. Every image cell carries the art font
// slot; a cell whose back colour is colorKey is transparent (only the back colour decides); a layer is
// an XGrid of cells stored column by column, element (x, y) at index x * height + y.
// Errors: none. Threading: plain values; the glyph-image lookup reads the glyph layouts (main thread).
#pragma once

#include <cstdint>

#include "engine/XCell.h"
#include "engine/XColor.h"
#include "engine/XGrid.h"

using ImageLayer = XGrid<XCell>;

inline constexpr int kArtFontSlot = 1;  // glyph layout of image cells; the interface draws with slot 0
// The largest image, in cells per side: what the resize dialog offers, and what image files may hold.
inline constexpr int kMaxImageSide = 2500;

// An image cell with its glyph image looked up for the art slot.
inline XCell imageCell(std::int32_t glyph, const XColor& fore, const XColor& back) {
    XCell cell;
    cell.fontSlot = kArtFontSlot;
    cell.setGlyph(glyph);
    cell.fore = fore;
    cell.back = back;
    return cell;
}

// The blank cell of a layer: a space, fore black, the given back colour.
inline XCell blankImageCell(const XColor& back = colorKey) { return imageCell(32, colorBlack, back); }

inline bool isTransparent(const XCell& cell) { return cell.back == colorKey; }

// Whether two layers have the same size and the same cells.
inline bool sameCells(const ImageLayer& a, const ImageLayer& b) {
    if (!a.sameSize(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i)) return false;
    }
    return true;
}
