// PngExport: the PNG export of the edited image and the off-screen rendering every pixel export shares,
// with the current font set: every cell of the composed image covers its font's span of glyphs (a wide
// image font doubles the width). The PNG is stored as 8-bit RGBA.
// Borrows the console holding the composed cells; writes one file.
// Errors: a file that cannot be written is an ERROR with context "exportPng()" and is shown on the
// message line in place of the "Exported " message; the result says whether the file was written.
// A surface that cannot be made leaves the holder empty and SDL's error text set.
// Threading: main thread only, between frames.
#pragma once

#include <string>

#include "app/io/CellImage.h"
#include "app/io/ExportFile.h"

class XConsole;
class XSurface;

// Renders the console's own cells onto a new surface of `holder`: with alpha 32 bits R, G, B, A,
// without 24 bits R, G, B.
bool renderCells(const XConsole& cells, bool withAlpha, XSurface& holder);
// The same for a flattened image, drawn with the image font.
bool renderCellImage(const CellImage& image, bool withAlpha, XSurface& holder);

// Renders art's own cells to base + ".png".
bool exportPng(const XConsole& art, const std::string& base, const ExportMessage& message);
