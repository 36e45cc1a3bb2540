/*
 * Turns a left click inside a visible mode button into a call of switchMode_; the click is
 * consumed even when the button is already on and nothing is switched.
 */
#include "app/ui/CModeButton.h"

#include <utility>

#include "app/commands/CommandTable.h"

CModeButton::CModeButton(XConsole* program, int x, int width, const char* label, bool selected,
                         std::function<void()> switchMode)
    : CTextButton(program, {x, 0}, width, 0, label, 0, true, selected), switchMode_(std::move(switchMode)) {}

bool CModeButton::input(const XCommand& command) {
    if (isHidden() || command.id != Cmd::lmb || !containsScreenPoint({command.x, command.y})) return false;
    if (!isOn() && switchMode_) switchMode_();
    return true;
}
