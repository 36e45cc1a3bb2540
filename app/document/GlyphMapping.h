// The program's glyph mappings: which sheet image each glyph code of the two glyph layouts draws.
// The interface layout (slot 0) maps codes 0-255 in reading order from the sheet's first cell; the art
// layout (slot 1) maps 0 to 16 x rows - 1 the same way, or with "-kestrine" (a 32 x 10 sheet) only six
// code ranges, each from its own starting cell; its other codes keep the standard ASCII placement.
// Works on the engine's layouts, so it runs after the engine recorded them (VOK_Init); cells written
// afterwards pick up the new images. The art layout's row count comes from the font configuration,
// read before the fonts are loaded: the editor and the command-line converter share both steps.
// Errors: a missing configuration file or a line of the wrong field count is FATAL (context "main()").
// Threading: main thread.
#pragma once

#include <string>

// The art layout's rows: `rows`, raised to the largest sheet row count of the available font sets
// configured in `configPath` (read through the virtual file system).
int checkFontConfig(const std::string& configPath, int rows);

void mapFontGlyphs(bool kestrine);
