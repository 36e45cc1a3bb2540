/*
 * Redirects a tool's writes, either into the upper or lower half of a cell or onto mirrored
 * positions about the centre lines. For half cells, halfCellAt picks the half from a pointer row,
 * and setHalf writes it after reading the opposite half through halfColor, so both must be given
 * the same glyph set. For symmetry, mirroredPoints lists the additional positions with direction
 * flags, and mirroredGlyph follows those flags to choose the glyph. The functions keep no state
 * between calls.
 */
#include "app/ui/DrawModes.h"

#include "engine/XFontSet.h"

namespace {

struct SymmetryNames {
    const char* name;   // message line
    const char* brief;  // Info panel
};
// Indexed by the enum's number, so the order must follow Symmetry.
constexpr SymmetryNames kSymmetryNames[kSymmetryCount] = {
    {"Off", ""}, {"Left-right", "LR"}, {"Top-bottom", "TB"}, {"Both", "Both"}};

}  // namespace

// Passing through symmetryFrom keeps an out-of-range value from indexing past the table; it reads
// as Off.
const char* symmetryName(Symmetry s) {
    return kSymmetryNames[static_cast<int>(symmetryFrom(static_cast<int>(s)))].name;
}
const char* symmetryBrief(Symmetry s) {
    return kSymmetryNames[static_cast<int>(symmetryFrom(static_cast<int>(s)))].brief;
}

Symmetry symmetryFrom(int value) {
    return value >= 0 && value < kSymmetryCount ? static_cast<Symmetry>(value) : Symmetry::Off;
}

// Scans the whole table by glyph index. The blank glyph is not looked up and stays 32.
HalfBlockGlyphs halfBlockGlyphs(const XFontSet* font) {
    HalfBlockGlyphs glyphs;
    if (font == nullptr) return glyphs;
    bool upper = false, lower = false, full = false;
    for (std::size_t g = 0; g < font->utf8.size(); ++g) {
        const auto glyph = static_cast<std::int32_t>(g);
        // The first glyph of each code point wins, so a table that lists a block twice stays stable.
        if (font->utf8[g] == 0x2580 && !upper) {
            glyphs.upper = glyph;
            upper = true;
        } else if (font->utf8[g] == 0x2584 && !lower) {
            glyphs.lower = glyph;
            lower = true;
        } else if (font->utf8[g] == 0x2588 && !full) {
            glyphs.full = glyph;
            full = true;
        }
    }
    return glyphs;
}

XPoint halfCellAt(XPoint cell, int rowInCell, int cellHeight) {
    // Doubling the row avoids rounding half of an odd height: at height 15, row 7 gives 14 and is
    // upper, row 8 gives 16 and is lower. A height of zero gives the upper half.
    const bool lower = cellHeight > 0 && 2 * rowInCell >= cellHeight;
    return {cell.x, 2 * cell.y + (lower ? 1 : 0)};
}

XColor halfColor(const XCell& cell, bool lowerHalf, const HalfBlockGlyphs& glyphs) {
    // Tested before the glyph, so a block glyph left on a transparent cell does not show its fore
    // colour.
    if (cell.back == colorKey) return colorKey;
    if (cell.glyph == glyphs.full) return cell.fore;
    if (cell.glyph == glyphs.upper) return lowerHalf ? cell.back : cell.fore;
    if (cell.glyph == glyphs.lower) return lowerHalf ? cell.fore : cell.back;
    return cell.back;
}

void setHalf(XCell& cell, bool lowerHalf, const XColor& color, const HalfBlockGlyphs& glyphs) {
    // Must be read before the cell is changed, because it depends on the glyph and both colours
    // that are overwritten below.
    XColor other = halfColor(cell, !lowerHalf, glyphs);
    XColor drawn = color;
    if (drawn == other) {
        cell.setGlyph(drawn == colorKey ? glyphs.blank : glyphs.full);
        if (drawn != colorKey) cell.fore = drawn;
        cell.back = drawn;
        return;
    }
    // A cell cannot be half transparent: its transparent half turns black.
    if (drawn == colorKey) drawn = colorBlack;
    // Drawing red in the upper half of a transparent cell thus gives the upper glyph with red fore
    // and black back.
    if (other == colorKey) other = colorBlack;
    // The colours can become equal only now: erasing one half of an all-black cell turns the key
    // colour into black, which matches the other half.
    if (drawn == other) {
        cell.setGlyph(glyphs.full);
        cell.fore = drawn;
        cell.back = drawn;
        return;
    }
    cell.setGlyph(lowerHalf ? glyphs.lower : glyphs.upper);
    cell.fore = drawn;
    cell.back = other;
}

MirroredPoints mirroredPoints(XPoint p, int width, int height, Symmetry s) {
    MirroredPoints out;
    const bool h = s == Symmetry::LeftRight || s == Symmetry::Both;
    const bool v = s == Symmetry::TopBottom || s == Symmetry::Both;
    const XPoint m{width - 1 - p.x, height - 1 - p.y};
    const auto add = [&](XPoint at, bool mh, bool mv) {
        if (at == p) return;
        for (const MirroredPoint& o : out) {
            // With Both on a 4 x 3 grid, (0,1) gives (3,1) from left-right; the double mirror is
            // (3,1) again and is dropped, keeping the horizontal flag alone.
            if (o.at == at) return;
        }
        out.points[static_cast<std::size_t>(out.count++)] = {at, mh, mv};
    };
    if (h) add({m.x, p.y}, true, false);
    if (v) add({p.x, m.y}, false, true);
    if (h && v) add(m, true, true);
    return out;
}

std::int32_t mirroredGlyph(std::int32_t glyph, const MirroredPoint& m, const XFontSet* font) {
    if (font == nullptr) return glyph;
    std::int32_t g = glyph;
    // For a double mirror the vertical lookup starts from the horizontal result.
    if (m.horizontal) g = font->mirrorH(g);
    if (m.vertical) g = font->mirrorV(g);
    return g;
}
