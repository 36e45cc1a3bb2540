/*
 * Answers skin and frame requests through the context's callbacks, or with text button colours and
 * an untitled box when they are unset, and binds those callbacks to the program's own skin,
 * messages and frame.
 */
#include "app/ui/PanelContext.h"

#include "app/ui/CMessage.h"
#include "app/ui/CSkinList.h"
#include "app/ui/PanelFrame.h"
#include "engine/CTextButton.h"
#include "engine/XConsole.h"

XColor PanelContext::skin(int slot) const {
    return skinColor ? skinColor(slot) : CTextButton::skinColor(slot);
}

void PanelContext::frame(XConsole& console, const std::string& title, int bottomGap) const {
    if (drawFrame) {
        drawFrame(console, title, bottomGap);
        return;
    }
    drawPlainPanelFrame(console, skin(kSkinFrame), skin(kSkinBack));
}

void bindProgramFrame(PanelContext& context) {
    // The colour is looked up at each call and not stored, so a skin change needs no new binding.
    context.skinColor = [](int slot) { return CSkinList::color(slot); };
    context.message = [](const std::string& text) { CMessage::post(text); };
    context.drawFrame = [](XConsole& console, const std::string& title, int gap) {
        drawPanelFrame(console, title, gap);
    };
}

void drawPlainPanelFrame(XConsole& console, const XColor& frame, const XColor& back) {
    console.drawFrame(frame, back, 218, 191, 192, 217, 179, 179, 196, 196);
}
