#include "app/ui/CButtonListOption.h"

#include "app/commands/CommandTable.h"
#include "app/ui/CButtonList.h"
#include "app/ui/OptionsHost.h"
#include "engine/TextData.h"

CButtonListOption::CButtonListOption(CButtonList& list, const OptionsHost& host, int y,
                                     const std::string& fullName, bool current)
    : Console(&list, kWidth, 1, 1, y), name(fullName), label(truncateWithDots(fullName, kWidth)), list_(list),
      host_(host) {
    setForeColor(host.skin(current ? OptionsSlot::kTitle : OptionsSlot::kLabel));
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
    fillBack(host_.skin(hovered ? OptionsSlot::kLine : OptionsSlot::kBack));
    Console::draw();
}
