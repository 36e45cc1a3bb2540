/*
 * Builds the palette panel from a colour grid and the buttons that act on it, and draws background
 * and frame before the children so that these end up on top.
 */
#include "app/ui/CPalette.h"

#include "app/ui/CPaletteButton.h"
#include "app/ui/PanelContext.h"

CPalette::CPalette(XConsole* sidebar, PanelContext& context, int x, int y)
    : Console(sidebar, kWidth, kHeight, x, y), context_(context) {
    colors_ = new CColors(this, context);
    for (int index = 0; index < CPaletteButton::kCount; ++index) new CPaletteButton(this, *colors_, index);
}

void CPalette::draw() {
    if (isHidden()) return;
    fillBack(context_.skin(kSkinBack));
    clearGlyphs();
    // Columns 12-15 of the bottom row are left for the four buttons.
    context_.frame(*this, colors_->list.currentPalette().title(), CPaletteButton::kCount);
    drawSubconsoles();
}
