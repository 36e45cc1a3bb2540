// CActionButton: a program button that runs one action when the left button is pressed over it;
// the Image panel's buttons, the Info panel's "O" and "?" and the resize dialog's "OK" and "Cancel".
// Owned by its parent console. Coordinates: the parent's cells; one row.
// Errors: none. Threading: main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/CTextButton.h"

class CActionButton : public CTextButton {
public:
    // symbol 32 shows the label at labelX; any other glyph number is drawn alone.
    CActionButton(XConsole* owner, XPoint at, int columns, int labelX, const std::string& label,
                  std::function<void()> action, int symbol = 32);
    bool input(const XCommand& command) override;

private:
    std::function<void()> action_;
};
