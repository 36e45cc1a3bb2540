/*
 * Holds the hover and click handling that option rows share: hover changes set the row's own flag
 * and the menu's hoveredKey together, and COptions::draw() picks the help text by that key. The
 * flag selects the background, while clicked() leaves the effect to the subclass.
 */
#include "app/ui/COptionRow.h"

#include "app/commands/CommandTable.h"
#include "app/ui/COptions.h"
#include "app/ui/CSkinList.h"
#include "app/ui/OptionRows.h"

COptionRow::COptionRow(COptions& menu, int key, int y)
    : Console(&menu, kWidth, 1, OptionRows::kWidgetColumn, y), configKey(key), menu_(menu) {}

bool COptionRow::gainHoverFocus() {
    hovered = true;
    menu_.hoveredKey = configKey;
    return true;
}

void COptionRow::loseHoverFocus() {
    hovered = false;
    menu_.hoveredKey = OptionRows::kNoKey;
}

bool COptionRow::input(const XCommand& command) {
    if (isHidden()) return false;
    if (Console::input(command)) return true;
    if (command.id != Cmd::lmb) return false;
    clicked();
    return true;
}

OptionsHost& COptionRow::host() const { return menu_.host(); }

void COptionRow::drawBackground() {
    fillBack(CSkinList::color(hovered ? SKIN_FIELD_BACK : SKIN_BACK));
    setForeColor(CSkinList::color(SKIN_VALUE));
}
