#include "app/ui/CPalette.h"

#include "app/ui/CPaletteButton.h"
#include "app/ui/PanelLinks.h"

CPalette::CPalette(XConsole* sidebar, int x, int y) : Console(sidebar, kWidth, kHeight, x, y) {
    colors_ = new CColors(this);
    for (int index = 0; index < CPaletteButton::kCount; ++index) new CPaletteButton(this, *colors_, index);
}

void CPalette::draw() {
    if (isHidden()) return;
    fillBack(PanelLinks::instance().skin(kSkinBack));
    clearGlyphs();
    // Columns 12-15 of the bottom row are left for the four buttons.
    PanelLinks::instance().frame(*this, colors_->list.currentPalette().title(), CPaletteButton::kCount);
    drawSubconsoles();
}
