/*
 * Lays out the glyph panel and keeps its parts in step with the current font. update() brings the
 * scroll back into range before the number readout is refreshed and the children are updated;
 * draw() paints background and frame first so that the children land on top.
 */
#include "app/ui/CFont.h"

#include "app/ui/CFontButton.h"
#include "app/ui/CGlyphID.h"
#include "app/ui/CGlyphs.h"
#include "app/ui/PanelContext.h"
#include "engine/XEngine.h"

CFont::CFont(XConsole* sidebar, PanelContext& context, int x, int y)
    : Console(sidebar, kWidth, kHeight, x, y), context_(context) {
    glyphs_ = new CGlyphs(this, context);
    new CFontButton(this, context, kHeight - 1, false);
    new CFontButton(this, context, kHeight - 1, true);
    // The readout takes the matrix by reference, so glyphs_ has to exist by now.
    glyphId_ = new CGlyphID(this, context, *glyphs_);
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
    fillBack(context_.skin(kSkinBack));
    clearGlyphs();
    context_.frame(*this, "Font", 2);
    const int rows = glyphs_->glyphRows();
    if (rows > CGlyphs::kSize) {
        const std::string below = std::to_string(rows - glyphs_->scroll - CGlyphs::kSize);
        const std::string above = std::to_string(glyphs_->scroll);
        // Both counts are right-aligned with a blank between: 40 rows scrolled by 10 put "14" at
        // column 14 and "10" at column 11.
        const int belowX = kWidth - 2 - static_cast<int>(below.size());
        setForeColor(context_.skin(kSkinOutOfRange));
        print(belowX, 0, below);
        print(belowX - 1 - static_cast<int>(above.size()), 0, above);
    }
    drawSubconsoles();
}
