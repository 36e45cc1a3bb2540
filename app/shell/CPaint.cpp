/*
 * Stacks the two panels: the palette starts at row CFont::kHeight, directly below the font panel.
 */
#include "app/shell/CPaint.h"

#include "app/ui/CFont.h"
#include "app/ui/CPalette.h"

CPaint::CPaint(XConsole* root, int height) : Console(root, kWidth, height, 0, 1) {
    font_ = new CFont(this, 0, 0);
    palette_ = new CPalette(this, 0, CFont::kHeight);
    palette_->colors().init();
}
