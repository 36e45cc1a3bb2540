// PngCells: checks a decoded picture of cells against the fixture font (EngineFixture::glyphPixel):
// each cell must show its glyph image in its fore colour on its back colour, pixel for pixel.
#pragma once

#include "engine/XColor.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/PngImage.h"

// Pixels of cell (cx, cy), cw x ch pixels at scale 1, that differ from glyph image `image` drawn in
// fore on back; a blank cell (the space) is back only.
inline int wrongCellPixels(const PngImage& png, int cx, int cy, int cw, int ch, int image, bool blank,
                           const XColor& fore, const XColor& back) {
    int wrong = 0;
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            const bool ink = !blank && EngineFixture::glyphPixel(image, x, y);
            const XColor& want = ink ? fore : back;
            if (!png.isColor(cx * cw + x, cy * ch + y, want.r, want.g, want.b)) ++wrong;
        }
    }
    return wrong;
}
