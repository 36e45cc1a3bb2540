#include "app/ui/FloodFill.h"

#include <limits>
#include <vector>

void FloodFill::stampFor(int width, int height) {
    if (visited_.width() == width && visited_.height() == height &&
        stamp_ < std::numeric_limits<std::int32_t>::max()) {
        ++stamp_;
        return;
    }
    visited_ = XGrid<std::int32_t>(width, height, 0);
    stamp_ = 1;
}

bool FloodFill::fill(const Brush& brush, BrushTarget& target, XPoint f, bool eightWays) {
    if (!target.contains(f)) return false;
    const XCell origin = target.grid(f.x, f.y);
    if (sameOnAppliedChannels(brush, brush.cell(), origin)) return false;

    const int width = target.grid.width();
    const int height = target.grid.height();
    stampFor(width, height);
    static constexpr XPoint kSteps[8] = {{-1, 0},  {1, 0},  {0, -1}, {0, 1},
                                         {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    const int steps = eightWays ? 8 : 4;

    // One generation of cells at a time, each processed from its last cell to its first; the cells
    // found form the next generation in the order they were found.
    std::vector<XPoint> current{f}, next;
    visited_(f.x, f.y) = stamp_;
    bool wrote = false;
    while (!current.empty()) {
        for (auto c = current.rbegin(); c != current.rend(); ++c) {
            if (!sameOnAppliedChannels(brush, target.grid(c->x, c->y), origin)) continue;
            applyBrush(brush, target, *c);
            wrote = true;
            for (int i = 0; i < steps; ++i) {
                const XPoint n = *c + kSteps[i];
                if (n.x < 0 || n.y < 0 || n.x >= width || n.y >= height || visited_(n.x, n.y) == stamp_)
                    continue;
                visited_(n.x, n.y) = stamp_;
                next.push_back(n);
            }
        }
        current.swap(next);
        next.clear();
    }
    return wrote;
}
