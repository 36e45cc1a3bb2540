/*
 * Steps the font set on a left click and keeps the pointer on the button even when the new font
 * changes the cell size. input() checks that the click hit this button, then switchFont() measures
 * the pointer, changes the font, informs an open options menu and moves the pointer back. Given no
 * button, it leaves the pointer alone.
 */
#include "app/ui/CFontButton.h"

#include <SDL.h>

#include <algorithm>

#include "app/commands/CommandTable.h"
#include "app/ui/PanelContext.h"
#include "engine/XEngine.h"

CFontButton::CFontButton(XConsole* fontPanel, PanelContext& context, int y, bool isNext)
    : CTextButton(fontPanel, XPoint(isNext ? 15 : 14, y), 1, 0, "", 0, false, false, isNext ? '>' : '<'),
      next(isNext),
      context_(context) {}

void CFontButton::switchFont(bool toNext, const XConsole* button, const PanelContext& context) {
    XEngine* engine = XEngine::instance();
    if (engine == nullptr) return;
    // Where the pointer is inside the button's cell, as a share of the cell, so the spot survives a
    // change of cell size.
    int px = 0, py = 0;
    // Pointer and cell size are read before the switch, since the old size is gone afterwards.
    // With 16-pixel cells, px = 37 is 5 pixels into its cell, a share of 0.3125.
    SDL_GetMouseState(&px, &py);
    const int oldW = std::max(1, engine->glyphWidth());
    const int oldH = std::max(1, engine->glyphHeight());
    const float shareX = static_cast<float>(px % oldW) / static_cast<float>(oldW);
    const float shareY = static_cast<float>(py % oldH) / static_cast<float>(oldH);
    if (toNext) {
        engine->nextFontSet();
    } else {
        engine->prevFontSet();
    }
    if (context.isOptionsOpen() && context.optionsShowFont && engine->fonts().currentSet() != nullptr) {
        context.optionsShowFont(engine->fonts().currentSet()->name);
    }
    if (button != nullptr && engine->window() != nullptr) {
        const XPoint at = button->getPosition();
        const int w = engine->glyphWidth();
        const int h = engine->glyphHeight();
        // The button's position counts cells, so it is scaled by the new size; a share of 0.3125
        // in a 24-pixel cell lands 7 pixels in.
        SDL_WarpMouseInWindow(engine->window(), at.x * w + static_cast<int>(shareX * static_cast<float>(w)),
                              at.y * h + static_cast<int>(shareY * static_cast<float>(h)));
    }
}

bool CFontButton::input(const XCommand& command) {
    if (isHidden()) return false;
    if (command.id == Cmd::lmb && command.isMouse() && containsScreenPoint({command.x, command.y})) {
        switchFont(next, this, context_);
        return true;
    }
    return false;
}
