// PngExport: the PNG export of a flattened cell image and the off-screen rendering every pixel export
// shares, with the current font set: every cell covers its font's span of glyphs (a wide image font
// doubles the width). The PNG is stored as 8-bit RGBA.
// The one setting it needs beside the cells is the glyph layout of the image font (the art slot); the
// font set, which gives the glyph size, is the engine's current one. Writes one file.
// Errors: a file that cannot be written is an ERROR with context "exportPng()" and is shown on the
// message line in place of the "Exported " message; the result says whether the file was written.
// A surface that cannot be made leaves the holder empty and SDL's error text set.
// Threading: main thread only, between frames.
#pragma once

#include <string>

#include "app/document/ImageCells.h"
#include "app/io/CellImage.h"
#include "app/io/ExportFile.h"

class XConsole;
class XSurface;

// Renders the console's own cells onto a new surface of `holder`: with alpha 32 bits R, G, B, A,
// without 24 bits R, G, B.
bool renderCells(const XConsole& cells, bool withAlpha, XSurface& holder);
// The same for a flattened image, drawn with glyphs of the layout fontSlot.
bool renderCellImage(const CellImage& image, bool withAlpha, XSurface& holder, int fontSlot = kArtFontSlot);

// The PNG file of a flattened image, as the PNG export writes it, in memory: false with SDL's error
// text as `failure` when the picture cannot be rendered or encoded.
bool pngOf(const CellImage& image, std::string& bytes, std::string& failure);

// One PNG export prepared on the main thread and finished anywhere: the composed cells and the file.
struct PngJob {
    CellImage image;
    std::string base;  // file name without ".png"
    int fontSlot = kArtFontSlot;
};

// Renders image's cells, glyphs of the layout fontSlot, to base + ".png". Any thread, once the font
// sets are loaded (they are only read); pass no message from a worker thread.
bool exportPng(const CellImage& image, const std::string& base, const ExportMessage& message,
               int fontSlot = kArtFontSlot);
