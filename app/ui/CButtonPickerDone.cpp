/*
 * Turns a left click inside the button into the picker's confirm() or cancel(), depending on a
 * flag fixed at construction.
 */
#include "app/ui/CButtonPickerDone.h"

#include "app/commands/CommandTable.h"
#include "app/ui/CPicker.h"

CButtonPickerDone::CButtonPickerDone(XConsole* controls, CPicker& picker, bool isOk, int y)
    : CTextButton(controls, XPoint(1, y), 6, 0, isOk ? "OK" : "Cancel"), ok(isOk), picker_(picker) {}

bool CButtonPickerDone::input(const XCommand& command) {
    if (isHidden() || command.id != Cmd::lmb || !command.isMouse() ||
        !containsScreenPoint({command.x, command.y})) {
        return false;
    }
    // While a value field is being edited the click is swallowed, so the picker cannot close
    // during an entry.
    if (picker_.isEditing()) return true;
    if (ok) {
        picker_.confirm();
    } else {
        picker_.cancel();
    }
    return true;
}
