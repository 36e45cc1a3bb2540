/*
 * A text button on row 0 that switches the program between its two modes when clicked.
 */
#include "app/shell/CModeButton.h"

#include "app/commands/CommandTable.h"
#include "app/shell/CProgram.h"

CModeButton::CModeButton(XConsole* program, int x, int width, const char* label, bool selected)
    : CTextButton(program, {x, 0}, width, 0, label, 0, true, selected) {}

bool CModeButton::input(const XCommand& command) {
    if (isHidden() || command.id != Cmd::lmb || !containsScreenPoint({command.x, command.y})) return false;
    // A click on the button already on is consumed without toggling, which would leave its own
    // mode.
    if (!isOn() && CProgram::instance() != nullptr) CProgram::instance()->toggleMode();
    return true;
}
