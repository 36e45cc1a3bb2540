// PngExport: the PNG export of a flattened cell image, rendered with the current font set: every cell
// covers its font's span of glyphs (a wide image font doubles the width), stored as 8-bit RGBA.
// The one setting it needs beside the cells is the glyph layout of the image font (the art slot); the
// font set, which gives the glyph size, is the engine's current one.
// Writes one file.
// Errors: a file that cannot be written is an ERROR with context "exportPng()" and is shown on the
// message line in place of the "Exported " message; the result says whether the file was written.
// Threading: main thread only, between frames.
#pragma once

#include <string>

#include "app/document/ImageCells.h"
#include "app/io/CellImage.h"
#include "app/io/ExportFile.h"

// Renders image's cells, glyphs of the layout fontSlot, to base + ".png".
bool exportPng(const CellImage& image, const std::string& base, const ExportMessage& message,
               int fontSlot = kArtFontSlot);
