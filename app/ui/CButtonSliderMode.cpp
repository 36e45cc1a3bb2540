/*
 * Reflects the picker model's slider mode in one toggle and asks the picker to change it on a
 * click.
 */
#include "app/ui/CButtonSliderMode.h"

#include "app/commands/CommandTable.h"
#include "app/ui/CPicker.h"

CButtonSliderMode::CButtonSliderMode(XConsole* controls, CPicker& picker, int sliderMode, int y)
    : CTextButton(controls, XPoint(1, y), 1, 0, "", 0, true, sliderMode == PickerModel::H, 254),
      mode(sliderMode),
      picker_(picker) {}

bool CButtonSliderMode::input(const XCommand& command) {
    if (isHidden() || command.id != Cmd::lmb || !command.isMouse() ||
        !containsScreenPoint({command.x, command.y})) {
        return false;
    }
    // A click on the current mode, or during an entry, is consumed without effect.
    if (!picker_.isEditing() && picker_.model.mode != mode) picker_.setSliderMode(mode);
    return true;
}

void CButtonSliderMode::draw() {
    // Read from the model at each draw, so the toggles need not switch each other off.
    setOn(picker_.model.mode == mode);
    CTextButton::draw();
}
