/*
 * Runs the stored action on a left press inside the visible button. The press counts as handled
 * even when no action is set; anything else returns false.
 */
#include "app/ui/CActionButton.h"

#include "app/commands/CommandTable.h"

CActionButton::CActionButton(XConsole* owner, XPoint at, int columns, int labelX, const std::string& label,
                             std::function<void()> action, int symbol)
    : CTextButton(owner, at, columns, labelX, label, 0, false, false, symbol), action_(std::move(action)) {}

bool CActionButton::input(const XCommand& command) {
    if (isHidden() || command.id != Cmd::lmb || !containsScreenPoint({command.x, command.y})) return false;
    if (action_) action_();
    return true;
}
