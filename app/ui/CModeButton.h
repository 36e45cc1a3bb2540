// CModeButton: one of the two mode buttons in row 0 of the left panel, PAINT and BROWSE. The button of
// the current mode is shown selected; a click on the other one switches the mode, a click on the
// selected one does nothing: it calls the mode switch the program console hands over.
// Owned by the program console (CProgram). Coordinates: the program console's cells, row 0.
// Errors: none. Threading: main thread only.
#pragma once

#include <functional>
#include <utility>

#include "engine/CTextButton.h"

class CModeButton : public CTextButton {
public:
    bool input(const XCommand& command) override;

protected:
    CModeButton(XConsole* program, int x, int width, const char* label, bool selected,
                std::function<void()> switchMode);

private:
    std::function<void()> switchMode_;
};

class CButtonPaint : public CModeButton {
public:
    CButtonPaint(XConsole* program, std::function<void()> switchMode)
        : CModeButton(program, 5, 5, "PAINT", true, std::move(switchMode)) {}
};

class CButtonBrowse : public CModeButton {
public:
    CButtonBrowse(XConsole* program, std::function<void()> switchMode)
        : CModeButton(program, 11, 6, "BROWSE", false, std::move(switchMode)) {}
};
