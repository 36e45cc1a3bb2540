/*
 * Draws a glyph between brackets and answers a click with a hint; the glyph itself is changed from
 * outside through the public member.
 */
#include "app/ui/CButtonOptionGlyph.h"

#include "app/ui/OptionsHost.h"

CButtonOptionGlyph::CButtonOptionGlyph(COptions& menu, int key, int y, int value)
    : COptionRow(menu, key, y), glyph(value) {}

void CButtonOptionGlyph::clicked() { host().message(kHint); }

void CButtonOptionGlyph::draw() {
    if (isHidden()) return;
    drawBackground();
    putGlyph(0, 0, '[');
    putGlyph(1, 0, glyph);
    putGlyph(2, 0, ']');
    Console::draw();
}
