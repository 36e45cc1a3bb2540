// ToolShapes: the cell geometry of the drawing tools, written through applyBrush so that the apply
// choices, previews and undo recording behave the same for every tool: Line, Rect (with line-glyph
// frames), Oval (box or centre rule), the Cell tool's auto-walls and drag interpolation, the Text
// tool's row write, and the placement of the rectangle-dimension label.
// Coordinates: image cells of the target grid; cells outside it are skipped by applyBrush.
// Errors: none. Threading: main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/ui/Brush.h"
#include "engine/XPoint.h"

void drawLine(const Brush& brush, BrushTarget& target, XPoint from, XPoint to);
void drawRect(const Brush& brush, BrushTarget& target, XPoint s, XPoint e, bool filled);
// The oval fitted into the box p..q (clamped to the grid).
void drawOval(const Brush& brush, BrushTarget& target, XPoint p, XPoint q, bool filled);
// The box of an oval dragged from s to e: s..e, or centred on s ((2s - e)..e) with the centre rule.
std::pair<XPoint, XPoint> ovalBox(XPoint s, XPoint e, bool fromCenter);

// Reshapes a line glyph g at c after its wall neighbours; other glyphs and lone walls are left alone.
void autoWall(const Brush& brush, BrushTarget& target, XPoint c, std::int32_t g);
// The Cell tool's write at c: the brush, then (auto-walls on and glyphs applied) c and its four
// neighbours reshaped.
void drawCell(const Brush& brush, BrushTarget& target, XPoint c, bool autoWalls);
// One drag step of the Cell tool from the last handled cell to the mouse cell: a neighbour is written
// alone, a farther cell with the whole line between them, so quick drags leave no gaps.
void dragCell(const Brush& brush, BrushTarget& target, XPoint last, XPoint mouse, bool autoWalls);

// Writes text from s to the right as glyph codes, stopping at the grid's right edge. Returns whether
// the text was not empty.
bool writeText(const Brush& brush, BrushTarget& target, XPoint s, const std::string& text);
// Ctrl+Enter of the Text tool: the start one row down when that row is inside the image and inside
// the canvas view (image row y shows at canvas row y + offsetY), else none (text entry ends).
std::optional<XPoint> textRowBelow(XPoint s, int imageHeight, int offsetY, int canvasHeight);

// The column of the dimension label of a Rect (copy = false) or Copy drag, for label length len,
// mouse cell m, box left edge loX and image width W; none when no placement fits.
std::optional<int> dimensionLabelX(bool copy, int loX, XPoint m, int len, int width);
// "w" + "x" + "h" of the box dragged from s to m.
std::string dimensionText(XPoint s, XPoint m);
// The pixel coordinate text of a cell: its left pixel column and bottom pixel row.
std::string pixelCoordText(XPoint c, int glyphWidth, int glyphHeight);
