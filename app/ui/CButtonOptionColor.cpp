/*
 * Draws a colour between brackets and leaves the choice to the host's background picker; a click
 * changes nothing here, since color is public and set from outside.
 */
#include "app/ui/CButtonOptionColor.h"

#include "app/ui/OptionsHost.h"

CButtonOptionColor::CButtonOptionColor(COptions& menu, int key, int y, const XColor& value)
    : COptionRow(menu, key, y), color(value) {}

void CButtonOptionColor::clicked() { host().openBackgroundPicker(); }

void CButtonOptionColor::draw() {
    if (isHidden()) return;
    drawBackground();
    setBack(1, 0, color, BLEND_SET);
    putGlyph(0, 0, '[');
    putGlyph(2, 0, ']');
    Console::draw();
}
