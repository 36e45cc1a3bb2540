// CApply: the Apply panel of the sidebar — the Glyph, Fore and Back toggles of the brush with the
// selected glyph shown beside them, the two brush colour buttons, and the apply and channel commands
// (the channel commands report the chosen components on the message line).
// The brush itself is the canvas's; the panel shows and changes it.
// Owns its buttons; borrows the canvas. Coordinates: panel cells, 9 x 6 at (9, 32) of the sidebar.
// Errors: none. Threading: main thread only.
#pragma once

#include <functional>
#include <string>

#include "app/ui/CCanvas.h"
#include "app/ui/CPanelButton.h"
#include "engine/Console.h"

struct ApplyServices {
    std::function<void(const std::string&)> message;
    std::function<void(bool fore)> openPicker;    // the colour picker on a brush colour
    std::function<void(bool fore)> addToPalette;  // right click: the brush colour into the palette
    std::function<void()> brushSwapped;           // the palette moves its fore / back marks
    std::function<bool()> ansiMode;               // brush buttons are inert in ANSI mode
    std::function<bool()> selectedGlyphId;        // show "G" + number instead of "Glyph"
};

class CApply : public Console {
public:
    using FrameDrawer = PanelFrameDrawer;  // none: the plain panel frame

    CApply(XConsole* sidebar, CCanvas& canvas, ApplyServices services, FrameDrawer frame);
    bool input(const XCommand& command) override;
    void draw() override;

    // "Glyph", or "G" + the selected glyph right-aligned in 3 + " " when the glyph number is shown.
    std::string glyphLabel() const;

    CPanelButton* glyph;
    CPanelButton* fore;
    CPanelButton* back;
    CPanelButton* brushFore;
    CPanelButton* brushBack;

private:
    void brushButton(bool foreColour, bool right);

    CCanvas& canvas_;
    ApplyServices services_;
    FrameDrawer frame_;
};
