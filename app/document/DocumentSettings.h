// DocumentSettings: the configuration values the image document reads. The program fills one object
// from its configuration and the font configuration and keeps it up to date; the document only reads
// it, so it never depends on the configuration code above it.
// Threading: main thread only.
#pragma once

#include "engine/XColor.h"

struct DocumentSettings {
    int defaultImageWidth = 0;   // cells; 0 = the canvas view's width
    int defaultImageHeight = 0;  // cells; 0 = the canvas view's height
    XColor defaultImageBackground{255, 0,
                                  255};      // back colour of layer 1 of new images; the key = transparent
    int undoHistory = 10000;                 // undo records kept per image; at least 1
    int autosaveFrequency = 0;               // minutes between autosaves; 0 = never
    bool noSaveForOutOfBoundsGlyphs = true;  // refuse to save an image whose glyphs exceeded every font
    int glyphCount = 256;                    // 16 x the largest glyph-row count of any configured font
};
