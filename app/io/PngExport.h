// PngExport: the PNG export of the edited image, rendered with the current font set: every cell of
// the composed image covers its font's span of glyphs (a wide image font doubles the width), stored
// as 8-bit RGBA.
// Borrows the console holding the composed cells; writes one file.
// Errors: a picture too large to allocate (XSurface::refusal) is refused before rendering, and a file
// that cannot be written is reported after; both are an ERROR with context "exportPng()" and are shown
// on the message line in place of the "Exported " message. The result says whether the file was written.
// Threading: main thread only, between frames.
#pragma once

#include <string>

#include "app/io/ExportFile.h"

class XConsole;

// Renders art's own cells to base + ".png".
bool exportPng(const XConsole& art, const std::string& base, const ExportMessage& message);
