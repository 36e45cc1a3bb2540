// CButtonSliderMode: one of the picker's three one-cell toggles choosing the slider's component (H, S or
// V); exactly the toggle of the current mode is on, and clicking one that is off selects its mode.
// Ownership: a child of the picker's controls column; borrows the picker.
// Coordinates: the column's cells. Errors: none. Threading: main thread only.
#pragma once

#include "engine/CTextButton.h"

class CPicker;

class CButtonSliderMode : public CTextButton {
public:
    CButtonSliderMode(XConsole* controls, CPicker& picker, int mode, int y);

    bool input(const XCommand& command) override;
    void draw() override;

    int mode;

private:
    CPicker& picker_;
};
