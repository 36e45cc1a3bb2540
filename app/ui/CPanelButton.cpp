/*
 * Runs a stored action when a visible button is clicked, and supplies a plain frame drawer for
 * panels given none. A click without a matching action is declined.
 */
#include "app/ui/CPanelButton.h"

#include "app/ui/PanelContext.h"

PanelFrameDrawer panelFrameOr(PanelFrameDrawer given) {
    if (given) return given;
    // Ignores title and gap, and looks up the colours on every call, so a later skin change is
    // picked up.
    return [](XConsole& panel, const std::string&, int) {
        drawPlainPanelFrame(panel, CTextButton::skinColor(kSkinFrame), CTextButton::skinColor(kSkinBack));
    };
}

CPanelButton::CPanelButton(XConsole* owner, XPoint at, int width, const std::string& label, bool toggle,
                           int symbol, int lmbId, Action onClick, int rmbId, Action onRight)
    : CTextButton(owner, at, width, 0, label, 0, toggle, false, symbol),
      lmbId_(lmbId),
      rmbId_(rmbId),
      onClick_(std::move(onClick)),
      onRight_(std::move(onRight)) {}

bool CPanelButton::input(const XCommand& command) {
    if (isHidden() || !containsScreenPoint({command.x, command.y})) return false;
    if (command.id == lmbId_ && onClick_) {
        onClick_();
        return true;
    }
    // The default id of -1 means no right click, so it must never match a command.
    if (command.id == rmbId_ && rmbId_ >= 0 && onRight_) {
        onRight_();
        return true;
    }
    return false;
}
