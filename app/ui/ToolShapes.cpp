/*
 * Turns the points and drags of the drawing tools into cells and hands each one to applyBrush,
 * keeping no state between calls. Lines take their cells from lineCells, while rectangles and
 * ovals are computed here. The Cell tool goes from dragCell through drawCell to autoWall, which
 * reads glyphs back from the target grid and so needs the new cell written first. The functions
 * after writeText only compute positions and label texts.
 */
#include "app/ui/ToolShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/TextData.h"

namespace {

// Single and double line glyphs in the same order, so a glyph's index finds its counterpart.
constexpr std::array<std::int32_t, 11> kSingleWalls{179, 196, 197, 180, 193, 195, 194, 192, 218, 191, 217};
constexpr std::array<std::int32_t, 11> kDoubleWalls{186, 205, 206, 185, 202, 204, 203, 200, 201, 187, 188};

bool holds(const std::array<std::int32_t, 11>& set, std::int32_t g) {
    return std::find(set.begin(), set.end(), g) != set.end();
}

// The wall glyph for a neighbour sum (up 1, down 20, left 300, right 4000); 0 when none fits.
std::int32_t wallFor(int sum, bool single) {
    const auto pick = [single](std::int32_t s, std::int32_t d) { return single ? s : d; };
    // Each direction has its own decimal place, so all sixteen neighbour combinations give
    // different sums and only 0, no neighbour, reaches the default. Example: down 20 plus right
    // 4000 is 4020, the corner 218 or 201.
    switch (sum) {
        case 1:
        case 20:
        case 21:
            return pick(179, 186);
        case 300:
        case 4000:
        case 4300:
            return pick(196, 205);
        case 301:
            return pick(217, 188);
        case 320:
            return pick(191, 187);
        case 321:
            return pick(180, 185);
        case 4001:
            return pick(192, 200);
        case 4020:
            return pick(218, 201);
        case 4021:
            return pick(195, 204);
        case 4301:
            return pick(193, 202);
        case 4320:
            return pick(194, 203);
        case 4321:
            return pick(197, 206);
        default:
            return 0;
    }
}

// drawRect asks this only for glyphs 179 to 218; those not listed here, such as 186 or 198, get
// the double frame.
bool singleFrame(std::int32_t g) {
    return g == 179 || g == 180 || (g >= 191 && g <= 197) || g == 217 || g == 218;
}

// Halves away from zero, as lround does; a NaN (a square root of a rounding-negative value) never
// reaches it since the radicand is clamped.
int nearest(float v) { return static_cast<int>(std::lround(v)); }
float rootOf(float v) { return std::sqrt(std::max(0.0f, v)); }

}  // namespace

void drawLine(const Brush& brush, BrushTarget& target, XPoint from, XPoint to) {
    std::vector<XPoint> cells;
    lineCells(from, to, cells);
    for (const XPoint& c : cells) applyBrush(brush, target, c);
}

void drawRect(const Brush& brush, BrushTarget& target, XPoint s, XPoint e, bool filled) {
    const XPoint lo{std::min(s.x, e.x), std::min(s.y, e.y)};
    const XPoint hi{std::max(s.x, e.x), std::max(s.y, e.y)};
    if (filled) {
        for (int x = lo.x; x <= hi.x; ++x) {
            for (int y = lo.y; y <= hi.y; ++y) applyBrush(brush, target, {x, y});
        }
        return;
    }
    std::optional<std::int32_t> horizontal, vertical;
    if (brush.glyph >= 179 && brush.glyph <= 218) {
        const bool single = singleFrame(brush.glyph);
        applyBrush(brush, target, lo, single ? 218 : 201);
        applyBrush(brush, target, {hi.x, lo.y}, single ? 191 : 187);
        applyBrush(brush, target, hi, single ? 217 : 188);
        applyBrush(brush, target, {lo.x, hi.y}, single ? 192 : 200);
        horizontal = single ? 196 : 205;
        vertical = single ? 179 : 186;
        // The corners are already written, so the edges run strictly between them; starting at
        // lo.x would replace a corner glyph with 196 or 205.
        for (int x = lo.x + 1; x <= hi.x - 1; ++x) {
            applyBrush(brush, target, {x, lo.y}, horizontal);
            applyBrush(brush, target, {x, hi.y}, horizontal);
        }
    } else {
        for (int x = lo.x; x <= hi.x; ++x) {
            applyBrush(brush, target, {x, lo.y});
            applyBrush(brush, target, {x, hi.y});
        }
    }
    for (int y = lo.y + 1; y <= hi.y - 1; ++y) {
        applyBrush(brush, target, {lo.x, y}, vertical);
        applyBrush(brush, target, {hi.x, y}, vertical);
    }
}

std::pair<XPoint, XPoint> ovalBox(XPoint s, XPoint e, bool fromCenter) {
    if (!fromCenter) return {s, e};
    // Mirrors e through s. Example: s (10, 5) and e (13, 7) give the box (7, 3) to (13, 7), which
    // drawOval later clamps.
    return {{2 * s.x - e.x, 2 * s.y - e.y}, e};
}

void drawOval(const Brush& brush, BrushTarget& target, XPoint p, XPoint q, bool filled) {
    // The box is clamped before the radii are taken, so an oval dragged past the edge is squeezed
    // into the grid, not cut off. Example: columns 70 to 90 on a grid 80 wide become 70 to 79, and
    // a is 4.5.
    const XPoint lo{std::max(0, std::min(p.x, q.x)), std::max(0, std::min(p.y, q.y))};
    const XPoint hi{std::min(target.width() - 1, std::max(p.x, q.x)),
                    std::min(target.height() - 1, std::max(p.y, q.y))};
    // A box wholly outside the grid ends up inverted by the clamping.
    if (hi.x < lo.x || hi.y < lo.y) return;
    const float a = static_cast<float>(hi.x - lo.x) / 2.0f;
    const float b = static_cast<float>(hi.y - lo.y) / 2.0f;
    const float cx = static_cast<float>(lo.x + hi.x) / 2.0f;
    const float cy = static_cast<float>(lo.y + hi.y) / 2.0f;
    // The ellipse equation multiplied by a * a * b * b, so each lambda needs one division.
    // Example: with a = 4 and b = 2 this is 64; the centre column gives sqrt(64) / 4 = 2, which is
    // b, and d = 4 gives 0.
    const float ab = a * a * b * b;
    // Half-heights per column and half-widths per row of the ellipse.
    const auto column = [&](int x) {
        const float d = static_cast<float>(x) - cx;
        return rootOf(ab - b * b * d * d) / a;
    };
    const auto row = [&](int y) {
        const float d = static_cast<float>(y) - cy;
        return rootOf(ab - a * a * d * d) / b;
    };
    if (filled) {
        // Stopping before hi.x also keeps a box one column wide out of column(), which would
        // divide by a = 0. The cells left out here, the last column and the upper end of each run,
        // are covered by the outline below.
        for (int x = lo.x; x < hi.x; ++x) {
            const float r = column(x);
            for (int y = nearest(r + cy); y > nearest(-r + cy); --y) applyBrush(brush, target, {x, y});
        }
        for (int y = lo.y; y < hi.y; ++y) {
            const float r = row(y);
            for (int x = nearest(r + cx); x > nearest(-r + cx); --x) applyBrush(brush, target, {x, y});
        }
    }
    // Columns alone leave gaps where the curve is steep, and rows alone where it is flat, so the
    // outline needs both passes. With a = 1 and b = 10 this loop reaches only three columns, and
    // the row loop closes the sides.
    for (int x = lo.x; x <= hi.x; ++x) {
        int y1 = static_cast<int>(cy), y2 = y1;
        // With a = 0 the division is skipped and only the middle cell is written; the row loop
        // then draws the full column.
        if (a != 0.0f) {
            const float r = column(x);
            y1 = nearest(r + cy);
            y2 = nearest(-r + cy);
        }
        applyBrush(brush, target, {x, y1});
        applyBrush(brush, target, {x, y2});
    }
    for (int y = lo.y; y <= hi.y; ++y) {
        int x1 = static_cast<int>(cx), x2 = x1;
        if (b != 0.0f) {
            const float r = row(y);
            x1 = nearest(r + cx);
            x2 = nearest(-r + cx);
        }
        applyBrush(brush, target, {x1, y});
        applyBrush(brush, target, {x2, y});
    }
}

void autoWall(const Brush& brush, BrushTarget& target, XPoint c, std::int32_t g) {
    const bool single = holds(kSingleWalls, g);
    if (!single && !holds(kDoubleWalls, g)) return;
    const auto& set = single ? kSingleWalls : kDoubleWalls;
    const auto wallAt = [&](int x, int y) {
        // Only walls of g's own family count, so single and double lines never join, and a
        // position outside the grid counts as no wall.
        return target.contains({x, y}) && holds(set, target.grid(x, y).glyph);
    };
    const int sum = (wallAt(c.x, c.y - 1) ? 1 : 0) + (wallAt(c.x, c.y + 1) ? 20 : 0) +
                    (wallAt(c.x - 1, c.y) ? 300 : 0) + (wallAt(c.x + 1, c.y) ? 4000 : 0);
    const std::int32_t chosen = wallFor(sum, single);
    if (chosen != 0) applyBrush(brush, target, c, chosen);
}

void drawCell(const Brush& brush, BrushTarget& target, XPoint c, bool autoWalls) {
    applyBrush(brush, target, c);
    // Half-cell pixels carry no glyph of their own to reshape.
    if (!autoWalls || !brush.applyGlyph || target.modes.halfBlocks || !target.contains(c)) return;
    // The cell takes its shape from its neighbours, then each neighbour is reshaped with the new
    // cell in place. Example: with single walls above and to the right the sum is 4001, so a
    // single-wall brush leaves 192. The four neighbours do not touch one another, so their order
    // does not matter.
    autoWall(brush, target, c, brush.glyph);
    for (const XPoint n :
         {XPoint{c.x, c.y - 1}, XPoint{c.x, c.y + 1}, XPoint{c.x - 1, c.y}, XPoint{c.x + 1, c.y}}) {
        if (target.contains(n)) autoWall(brush, target, n, target.grid(n.x, n.y).glyph);
    }
}

void dragCell(const Brush& brush, BrushTarget& target, XPoint last, XPoint mouse, bool autoWalls) {
    if (mouse == last) return;
    // A diagonal step counts as a neighbour: (3, 3) to (4, 4) writes only (4, 4).
    if (std::abs(mouse.x - last.x) <= 1 && std::abs(mouse.y - last.y) <= 1) {
        drawCell(brush, target, mouse, autoWalls);
        return;
    }
    std::vector<XPoint> cells;
    lineCells(last, mouse, cells);
    for (const XPoint& c : cells) drawCell(brush, target, c, autoWalls);
}

bool writeText(const Brush& brush, BrushTarget& target, XPoint s, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const XPoint c{s.x + static_cast<int>(i), s.y};
        if (!target.contains(c)) break;
        // The cast keeps character codes above 127 from turning negative where char is signed.
        applyBrush(brush, target, c, static_cast<unsigned char>(text[i]));
    }
    return !text.empty();
}

std::optional<XPoint> textRowBelow(XPoint s, int imageHeight, int offsetY, int canvasHeight) {
    const int below = s.y + 1;
    const int canvasRow = below + offsetY;
    if (below >= imageHeight || canvasRow < 0 || canvasRow >= canvasHeight) return std::nullopt;
    return XPoint{s.x, below};
}

std::optional<int> dimensionLabelX(bool copy, int loX, XPoint m, int len, int width) {
    const int gap = copy ? 1 : 0;  // the selection frame takes the column beside the box
    if (loX < m.x) {
        // The label would fill m.x + 1 + gap to m.x + gap + len, and that last column must be
        // inside the image. Example: width 80, len 5, no gap: m.x = 70 gives 71 to 75, while m.x =
        // 76 falls through to the left side, also 71.
        if (m.x + gap + len < width) return m.x + 1 + gap;
        if (m.x >= len) return m.x - len;
    } else {
        if (m.x - gap >= len) return m.x - gap - len;
        if (m.x + len < width) return m.x + 1;
    }
    return std::nullopt;
}

std::string dimensionText(XPoint s, XPoint m) {
    // Both end cells count, so (2, 3) to (5, 3) is "4x1".
    return std::to_string(std::abs(m.x - s.x) + 1) + "x" + std::to_string(std::abs(m.y - s.y) + 1);
}

std::string pixelCoordText(XPoint c, int glyphWidth, int glyphHeight) {
    return std::to_string(c.x * glyphWidth) + "," + std::to_string(c.y * glyphHeight + glyphHeight - 1);
}
