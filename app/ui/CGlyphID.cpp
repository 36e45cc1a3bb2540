/*
 * Refresh decides from the pointer whether a label is due, places it when the hovered number
 * changes and hides it when its time is up; draw only prints the number that refresh left behind,
 * so refresh has to run first.
 */
#include "app/ui/CGlyphID.h"

#include <string>

#include "app/ui/CGlyphs.h"
#include "app/ui/PanelContext.h"

CGlyphID::CGlyphID(XConsole* fontPanel, PanelContext& context, const CGlyphs& glyphs)
    : Console(fontPanel, 1, 1, 0, 0, 0, true), context_(context), glyphs_(glyphs) {}

void CGlyphID::refresh(std::uint32_t now) {
    const unsigned duration = *context_.settings.glyphHoverIdDuration;
    const PanelContext& links = context_;
    const XPoint pointer = links.pointer();
    const XPoint onMatrix = pointer.x >= 0 ? glyphs_.screenToLocal(pointer) : XPoint(-1, -1);
    const bool over = pointer.x >= 0 && glyphs_.isVisible() && glyphs_.contains(onMatrix.x, onMatrix.y);
    if (links.isOptionsOpen() || duration == 0 || !over) {
        setHidden(true);
        // Forgetting the glyph makes a return to the same cell count as a change, which starts the
        // time again.
        shownGlyph = -1;
        return;
    }
    const int glyph = glyphs_.hoveredGlyph();
    if (glyph != shownGlyph) {
        const std::string number = std::to_string(glyph);
        const XConsole* panel = getParent();
        moveTo(panel->getWidth(), pointer.y - panel->getPosition().y - 1);
        resize(static_cast<int>(number.size()), 1);
        shownGlyph = glyph;
        shownTime = now;
    }
    // Unsigned subtraction keeps the age right across a clock wrap.
    setHidden(now - shownTime >= duration);
}

void CGlyphID::draw() {
    if (isHidden()) return;
    fillBack(context_.skin(kSkinFieldBack));
    setForeColor(context_.skin(kSkinHeading));
    clearGlyphs();
    print(0, 0, std::to_string(shownGlyph));
}
