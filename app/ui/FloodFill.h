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
    bool fill(const Brush& brush, BrushTarget& target, XPoint f, bool eightWays);

private:
    void stampFor(int width, int height);

    XGrid<std::int32_t> visited_;
    std::vector<UndoCellEntry> span_;  // old cells of the span being filled, recorded together
    std::int32_t stamp_ = 0;
};
