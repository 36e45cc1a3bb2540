/*
 * Prints a shortened name once at construction and then repaints just the background as the hover
 * changes; a modal click hands the entry itself to the list, which reads both its label and its
 * full name.
 */
#include "app/ui/CButtonListOption.h"

#include "app/commands/CommandTable.h"
#include "app/ui/CButtonList.h"
#include "app/ui/CSkinList.h"
#include "engine/TextData.h"

CButtonListOption::CButtonListOption(CButtonList& list, int y, const std::string& fullName, bool current)
    : Console(&list, kWidth, 1, 1, y),
      name(fullName),
      label(truncateWithDots(fullName, kWidth)),
      list_(list) {
    setForeColor(CSkinList::color(current ? SKIN_HEADING : SKIN_LABEL));
    print(0, 0, label);
}

bool CButtonListOption::gainHoverFocus() {
    hovered = true;
    return true;
}

void CButtonListOption::loseHoverFocus() { hovered = false; }

bool CButtonListOption::input(const XCommand& command) {
    if (isHidden() || command.id != Cmd::lmb_modal) return false;
    list_.choose(*this);
    return true;
}

void CButtonListOption::draw() {
    if (isHidden()) return;
    // Changes backgrounds alone, so the label printed by the constructor stays and need not be
    // printed again.
    fillBack(CSkinList::color(hovered ? SKIN_FIELD_BACK : SKIN_BACK));
    Console::draw();
}
