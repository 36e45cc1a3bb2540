#include "app/ui/PanelContext.h"

#include "engine/CTextButton.h"
#include "engine/XConsole.h"

XColor PanelContext::skin(int slot) const { return skinColor ? skinColor(slot) : CTextButton::skinColor(slot); }

void PanelContext::frame(XConsole& console, const std::string& title, int bottomGap) const {
    if (drawFrame) {
        drawFrame(console, title, bottomGap);
        return;
    }
    drawPlainPanelFrame(console, skin(kSkinFrame), skin(kSkinBack));
}

void drawPlainPanelFrame(XConsole& console, const XColor& frame, const XColor& back) {
    console.drawFrame(frame, back, 218, 191, 192, 217, 179, 179, 196, 196);
}
