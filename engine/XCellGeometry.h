// XCellGeometry: how window pixels relate to the base cells of the window: the console image starts at
// the full-screen offset and every base cell is one glyph of the current font set.
//   cell  = (pixel - offset) / glyph size        (integer division, truncating toward zero)
//   pixel = offset + glyph size * (cell + 1) - 1 (the bottom-right pixel of the cell)
// The engine supplies the current values; the command manager and the cursor ask for them per event,
// so a font-set or display-mode change is seen at once. A plain value type, any thread.
#pragma once

#include <functional>

struct XCellGeometry {
    int offsetX = 0;  // pixels; non-zero only in full screen
    int offsetY = 0;  // pixels
    int glyphW = 6;   // pixels per base cell; the engine's fallback until a font set is current
    int glyphH = 12;  // pixels

    int cellX(int pixelX) const { return (pixelX - offsetX) / glyphW; }
    int cellY(int pixelY) const { return (pixelY - offsetY) / glyphH; }
    int lastPixelX(int cellX) const { return offsetX + glyphW * (cellX + 1) - 1; }
    int lastPixelY(int cellY) const { return offsetY + glyphH * (cellY + 1) - 1; }
};

using XCellGeometrySource = std::function<XCellGeometry()>;
