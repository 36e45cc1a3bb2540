// CanvasView: where the edited image sits in the canvas — the offset arithmetic of scrolling, dragging,
// resetting and centring, and the movement of each navigation command. The canvas console applies the
// results to the image console's position.
// Coordinates: canvas cells; the offset is the canvas cell of the image's top-left cell.
// Errors: none. Threading: any; pure functions.
#pragma once

#include <optional>
#include <string_view>

#include "engine/XPoint.h"

// The offset after moving the image by delta, clamped so that at least one column and one row of the
// image stay inside the canvas.
XPoint movedOffset(XPoint offset, XPoint delta, XPoint imageSize, XPoint canvasSize);
// Centred in the canvas, each half truncated toward zero (not clamped).
XPoint centredOffset(XPoint imageSize, XPoint canvasSize);
// The image movement of canvas_n ... canvas_nw (the view travels in the named direction) and of
// canvas_image+ / canvas_image- (scrollRate rows); none for other command names.
std::optional<XPoint> navigationDelta(std::string_view command, int scrollRate);
