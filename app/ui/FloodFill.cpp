#include "app/ui/FloodFill.h"

#include <algorithm>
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

bool FloodFill::fillRegion(const Brush& brush, BrushTarget& target, XPoint f, bool eightWays) {
    const bool half = target.modes.halfBlocks;
    const XColor originHalf = half ? target.halfAt(f) : XColor();
    const XCell origin = half ? XCell() : target.grid(f.x, f.y);
    if (half ? brush.fore == originHalf : sameOnAppliedChannels(brush, brush.cell(), origin)) return false;
    const auto same = [&](XPoint c) {
        return half ? target.halfAt(c) == originHalf
                    : sameOnAppliedChannels(brush, target.grid(c.x, c.y), origin);
    };
    stampFor(target.width(), target.height());
    const std::int32_t stamp = stamp_;
    region_.clear();
    region_.push_back(f);
    visited_(f.x, f.y) = stamp;
    static constexpr XPoint kSteps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (std::size_t i = 0; i < region_.size(); ++i) {
        const XPoint c = region_[i];
        for (int k = 0; k < (eightWays ? 8 : 4); ++k) {
            const XPoint n{c.x + kSteps[k].x, c.y + kSteps[k].y};
            if (!target.contains(n) || visited_(n.x, n.y) == stamp || !same(n)) continue;
            visited_(n.x, n.y) = stamp;
            region_.push_back(n);
        }
    }
    for (const XPoint& c : region_) applyBrush(brush, target, c);
    return true;
}

bool FloodFill::fill(const Brush& brush, BrushTarget& target, XPoint f, bool eightWays) {
    if (!target.contains(f)) return false;
    if (target.modes.halfBlocks || target.modes.symmetry != Symmetry::Off)
        return fillRegion(brush, target, f, eightWays);
    const XCell origin = target.grid(f.x, f.y);
    if (sameOnAppliedChannels(brush, brush.cell(), origin)) return false;

    const int width = target.grid.width();
    const int height = target.grid.height();
    stampFor(width, height);
    const std::int32_t stamp = stamp_;
    // A cell joins the fill when it is not yet visited and agrees with the origin on the applied channels;
    // a cell keeps the value it had before the fill until the fill reaches it, so this is the region the
    // fill would reach cell by cell.
    auto open = [&](int x, int y) {
        return visited_(x, y) != stamp && sameOnAppliedChannels(brush, target.grid(x, y), origin);
    };

    // Spans run down the columns, which is the order cells are stored in. Each seed grows into the
    // longest open span of its column; the neighbouring columns then get one seed per open run beside
    // the span (one cell further at both ends for 8 directions, which adds the diagonal neighbours).
    BrushTarget unrecorded{target.grid};
    std::vector<XPoint> seeds{f};
    bool wrote = false;
    while (!seeds.empty()) {
        const XPoint s = seeds.back();
        seeds.pop_back();
        if (!open(s.x, s.y)) continue;
        int top = s.y;
        while (top > 0 && open(s.x, top - 1)) --top;
        int bottom = s.y;
        while (bottom + 1 < height && open(s.x, bottom + 1)) ++bottom;
        // The span's old cells are recorded in one go, then written without recording each.
        if (target.history != nullptr) {
            span_.clear();
            for (int y = top; y <= bottom; ++y) span_.push_back({{s.x, y}, target.grid(s.x, y), target.layer});
            target.history->actionChangedCells(span_.data(), span_.size());
            target.recorded += bottom - top + 1;
        }
        for (int y = top; y <= bottom; ++y) {
            visited_(s.x, y) = stamp;
            applyBrush(brush, unrecorded, {s.x, y});
        }
        wrote = true;
        const int from = eightWays ? std::max(0, top - 1) : top;
        const int to = eightWays ? std::min(height - 1, bottom + 1) : bottom;
        for (const int x : {s.x - 1, s.x + 1}) {
            if (x < 0 || x >= width) continue;
            bool inRun = false;
            for (int y = from; y <= to; ++y) {
                const bool o = open(x, y);
                if (o && !inRun) seeds.push_back({x, y});
                inRun = o;
            }
        }
    }
    return wrote;
}
