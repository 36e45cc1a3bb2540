// CColorMatrix: the picker's two-dimensional colour field: the two HSV components the slider does not
// show, x to the right and y upwards, with a three-glyph marker under the current colour. A click sets
// both components, a click on the marked cell confirms the picker, and a held button follows the pointer.
// Ownership: a child of the picker, which it borrows for the colour model.
// Coordinates: the matrix's own cells; row 0 is the top (highest value).
// Errors: none. Threading: main thread only.
#pragma once

#include "engine/Console.h"

class CPicker;

class CColorMatrix : public Console {
public:
    CColorMatrix(CPicker& picker, int width, int height);

    bool input(const XCommand& command) override;
    void update() override;
    void draw() override;

    bool dragging = false;  // the left button went down here and is still held

private:
    CPicker& picker_;
};
