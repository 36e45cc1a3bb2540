// CSlider: the picker's slider, six columns wide, showing the slider mode's HSV component from the bottom
// row (lowest) upwards in its two middle columns, with "-" marks beside the current value. A click sets
// the value from the row; a held button follows the pointer.
// Ownership: a child of the picker, which it borrows for the colour model.
// Coordinates: the slider's own cells; row 0 is the top (highest value).
// Errors: none. Threading: main thread only.
#pragma once

#include "engine/Console.h"

class CPicker;

class CSlider : public Console {
public:
    static constexpr int kWidth = 6;

    CSlider(CPicker& picker, int x, int height);

    bool input(const XCommand& command) override;
    void update() override;
    void draw() override;

    bool dragging = false;

private:
    CPicker& picker_;
};
