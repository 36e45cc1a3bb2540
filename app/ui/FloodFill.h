// FloodFill: the Fill tool's flood fill with its visit grid, filled span by span down the columns (the
// order cells are stored in), so a fill touches each cell about once. The grid lives as long as the
// fill object (one for the whole run) and is re-stamped rather than cleared, so a fill (and the fill
// preview of every frame) costs only the cells it reaches.
// Coordinates: image cells of the target grid.
// Errors: none. Threading: main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/document/UndoHistory.h"
#include "app/ui/Brush.h"
#include "engine/XGrid.h"
#include "engine/XPoint.h"

class FloodFill {
public:
    // Fills from f over the cells that agree with f's cell (before filling) on the applied channels,
    // in 4 or 8 directions. Does nothing when the brush already agrees with f's cell, which also keeps
    // a fill from ever revisiting its own work. Returns whether anything was written.
    // In half-block mode the region is that of the half cells of f's colour, and the fill does nothing
    // when the brush fore already is that colour. With symmetry the region is found first and then
    // written with its mirrors, so a mirrored write never cuts the region short.
    bool fill(const Brush& brush, BrushTarget& target, XPoint f, bool eightWays);

private:
    void stampFor(int width, int height);
    bool fillRegion(const Brush& brush, BrushTarget& target, XPoint f, bool eightWays);

    XGrid<std::int32_t> visited_;
    std::vector<UndoCellEntry> span_;
    std::vector<XPoint> region_;  // cells (or half cells) of a region fill, in the order found  // old cells of the span being filled, recorded together
    std::int32_t stamp_ = 0;
};
