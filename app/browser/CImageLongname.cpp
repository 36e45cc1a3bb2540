/*
 * Keeps a borrowed entry and the text to show for it: showFor sets both, update places the row
 * beside the entry, and draw paints it in the entry's colours. A null entry_ is the idle state, in
 * which update and draw return at once.
 */
#include "app/browser/CImageLongname.h"

#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "engine/CTextButton.h"

CImageLongname::CImageLongname(CImages* panel) : Console(panel, 1, 1, 0, 0, 0, true, kZLevel), panel_(panel) {}

void CImageLongname::showFor(CPathButton* entry, const std::string& text) {
    entry_ = entry;
    text_ = text;
    // An empty text still gives a console one cell wide.
    resize(std::max<int>(1, static_cast<int>(text.size())), 1);
    update();
}

void CImageLongname::hide() {
    entry_ = nullptr;
    text_.clear();
    setHidden(true);
}

void CImageLongname::update() {
    if (entry_ == nullptr) return;
    const XPoint at = entry_->getOffset();
    if (at != XPoint{getOffset().x - CPathButton::kWidth, getOffset().y}) moveTo(at.x + CPathButton::kWidth, at.y);
    // A row scrolled out of the list takes its long name along.
    setHidden(entry_->isHidden());
}

void CImageLongname::draw() {
    if (entry_ == nullptr || isHidden()) return;
    fillBack(CTextButton::skinColor(6));
    clearGlyphs();
    setForeColor(CTextButton::skinColor(entry_->isFolder() ? 21 : (entry_->selected ? 4 : 5)));
    print(0, 0, text_);
}
