/*
 * Turns a click into browse_reload and sends it through the panel's own input, so the button and
 * the command take the same path.
 */
#include "app/browser/CImagesReloadButton.h"

#include "app/browser/CImages.h"
#include "app/commands/CommandTable.h"

CImagesReloadButton::CImagesReloadButton(CImages* panel, int x, int y)
    : CTextButton(panel, XPoint{x, y}, 1, 0, "R"), panel_(panel) {}

bool CImagesReloadButton::input(const XCommand& command) {
    if (!isVisible() || command.id != Cmd::lmb) return false;
    return panel_->input(XCommand{Cmd::browse_reload, XCommand::kKeyPosition, XCommand::kKeyPosition});
}
