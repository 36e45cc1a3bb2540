// DrawModes: the two ways a tool's writes can be redirected — half-block drawing, in which every cell
// holds two square pixels (its upper and lower half, shown with the half-block glyphs and the fore and
// back colours), and symmetry, in which every write is repeated mirrored about the image's centre lines.
// Half-block coordinates: half cells, x as image cells and y = 2 * row + (0 upper, 1 lower), so an image
// of w x h cells is a grid of w x 2h pixels; halfCellAt() is the one place a pointer position inside a
// cell becomes a half.
// A cell is transparent only as a whole (its back colour is the key colour), so a cell whose one half is
// transparent and whose other is not shows its transparent half black, the same rule the brush follows
// for a glyph drawn on a transparent cell.
// Errors: none. Threading: main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "engine/XCell.h"
#include "engine/XColor.h"
#include "engine/XPoint.h"

class XFontSet;

enum class Symmetry : int { Off = 0, LeftRight = 1, TopBottom = 2, Both = 3 };
inline constexpr int kSymmetryCount = 4;
// "Off", "Left-right", "Top-bottom", "Both"; and the brief forms "", "LR", "TB", "Both".
const char* symmetryName(Symmetry s);
const char* symmetryBrief(Symmetry s);
// A stored number as a mode; out-of-range numbers are Off.
Symmetry symmetryFrom(int value);

// The glyphs that show the halves of a cell in the current font set.
struct HalfBlockGlyphs {
    std::int32_t upper = 223;  // upper half block
    std::int32_t lower = 220;  // lower half block
    std::int32_t full = 219;   // full block
    std::int32_t blank = 32;   // space
};
// Found through the font set's code point table (U+2580, U+2584, U+2588); a set without a table, or
// whose table lacks one of them, keeps the code page numbers above for that glyph.
HalfBlockGlyphs halfBlockGlyphs(const XFontSet* font);

struct DrawModes {
    bool halfBlocks = false;            // writes address half cells and draw half-cell pixels
    Symmetry symmetry = Symmetry::Off;  // writes repeated about the centre lines
    const XFontSet* mirrors = nullptr;  // glyph mirror pairs for mirrored writes; none: glyphs kept
    HalfBlockGlyphs glyphs;
};

// The half cell under a pointer at pixel row `rowInCell` (0 = top) of image cell `cell`, whose cells are
// `cellHeight` pixels high: the upper half holds the rows above the middle.
XPoint halfCellAt(XPoint cell, int rowInCell, int cellHeight);

// The colour a half of a cell shows: a transparent cell is the key colour in both halves; an upper- or
// lower-half glyph shows its fore colour in its half and its back in the other; a full block its fore in
// both; any other glyph its back colour in both.
XColor halfColor(const XCell& cell, bool lowerHalf, const HalfBlockGlyphs& glyphs);
// Gives one half the colour `color` and the other half the colour it showed: a space on the back colour
// when both halves are equal (the key colour leaves the cell transparent), a full block when they are
// equal and opaque, else the drawn half's glyph with the drawn colour as fore and the other as back.
void setHalf(XCell& cell, bool lowerHalf, const XColor& color, const HalfBlockGlyphs& glyphs);

// The points a write at p also goes to, for a grid of width x height: the left-right mirror
// (width - 1 - x), the top-bottom one (height - 1 - y) and, for Both, the two together, each with the
// mirror direction it needs; a point on a centre line is its own mirror and is left out.
struct MirroredPoint {
    XPoint at;
    bool horizontal = false;  // glyph mirrored left-right
    bool vertical = false;    // glyph mirrored top-bottom
};
// At most three, kept in place: every write of a stroke asks for them.
struct MirroredPoints {
    std::array<MirroredPoint, 3> points{};
    int count = 0;
    const MirroredPoint* begin() const { return points.data(); }
    const MirroredPoint* end() const { return points.data() + count; }
};
MirroredPoints mirroredPoints(XPoint p, int width, int height, Symmetry s);
// The glyph as drawn mirrored with the font set's pairs; a glyph without a pair, or no font set, stays.
std::int32_t mirroredGlyph(std::int32_t glyph, const MirroredPoint& m, const XFontSet* font);
