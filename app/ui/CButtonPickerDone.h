// CButtonPickerDone: the picker's "OK" (confirm) and "Cancel" (close unchanged) buttons.
// Ownership: a child of the picker's controls column; borrows the picker.
// Coordinates: the column's cells. Errors: none. Threading: main thread only.
#pragma once

#include "engine/CTextButton.h"

class CPicker;

class CButtonPickerDone : public CTextButton {
public:
    CButtonPickerDone(XConsole* controls, CPicker& picker, bool ok, int y);

    bool input(const XCommand& command) override;

    bool ok;

private:
    CPicker& picker_;
};
