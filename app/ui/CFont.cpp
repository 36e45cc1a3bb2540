#include "app/ui/CFont.h"

#include "app/ui/CFontButton.h"
#include "app/ui/CGlyphID.h"
#include "app/ui/CGlyphs.h"
#include "app/ui/PanelLinks.h"
#include "engine/XEngine.h"

CFont::CFont(XConsole* sidebar, int x, int y) : Console(sidebar, kWidth, kHeight, x, y) {
    glyphs_ = new CGlyphs(this);
    new CFontButton(this, kHeight - 1, false);
    new CFontButton(this, kHeight - 1, true);
    glyphId_ = new CGlyphID(this, *glyphs_);
}

void CFont::update() {
    if (isHidden()) return;
    // Another font may have fewer glyph rows.
    glyphs_->clampScroll();
    const XEngine* engine = XEngine::instance();
    glyphId_->refresh(engine != nullptr ? engine->now() : 0);
    updateSubconsoles();
}

void CFont::draw() {
    if (isHidden()) return;
    fillBack(PanelLinks::instance().skin(kSkinBack));
    clearGlyphs();
    PanelLinks::instance().frame(*this, "Font", 2);
    const int rows = CGlyphs::glyphRows();
    if (rows > CGlyphs::kSize) {
        const std::string below = std::to_string(rows - glyphs_->scroll - CGlyphs::kSize);
        const std::string above = std::to_string(glyphs_->scroll);
        const int belowX = kWidth - 2 - static_cast<int>(below.size());
        setForeColor(PanelLinks::instance().skin(kSkinOutOfRange));
        print(belowX, 0, below);
        print(belowX - 1 - static_cast<int>(above.size()), 0, above);
    }
    drawSubconsoles();
}
