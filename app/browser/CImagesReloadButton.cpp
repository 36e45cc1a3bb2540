#include "app/browser/CImagesReloadButton.h"

#include "app/browser/CImages.h"
#include "app/shell/CommandTable.h"

CImagesReloadButton::CImagesReloadButton(CImages* panel, int x, int y)
    : Console(panel, 1, 1, x, y), panel_(panel) {}

bool CImagesReloadButton::input(const XCommand& command) {
    if (!isVisible() || command.id != Cmd::lmb) return false;
    return panel_->input(XCommand{Cmd::browse_reload, XCommand::kKeyPosition, XCommand::kKeyPosition});
}

void CImagesReloadButton::draw() {
    const BrowserHost& host = panel_->host();
    putGlyph(0, 0, 'R', host.skin(3), host.skin(0), BLEND_SET);
}
