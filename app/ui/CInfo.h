// CInfo: the Info panel of the sidebar: the size of the edited image (or of the box being dragged
// with Rect, Oval or Copy), the image cell under the mouse, and the fore and back colour values of
// what the mouse points at (palette entry, brush colour button or image cell) in RGB or HSV. Its
// bottom row shows the draw modes ("Half" for half-block drawing, "Sym:LR", "Sym:TB" or "Sym:Both") and
// holds the "O" (options menu) and "?" (help overlay) buttons.
// Ownership: a child of the paint container; owns its two buttons; borrows the canvas, the palette
// colours and the apply panel, which the paint container owns or outlive it.
// Coordinates: panel cells; 18 x 5 at (0, 54) of the sidebar.
// Errors: none. Threading: main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/ui/CActionButton.h"
#include "app/ui/DrawModes.h"
#include "engine/Console.h"
#include "engine/XColor.h"

class CApply;
class CCanvas;
class CColors;

// The one-cell buttons of the Info panel's bottom row: "O" opens the options menu, "?" the help.
class COptionsButton : public CActionButton {
public:
    COptionsButton(XConsole* panel, std::function<void()> action)
        : CActionButton(panel, {14, 4}, 1, 0, "", std::move(action), 79) {}
};

class CCommandsButton : public CActionButton {
public:
    CCommandsButton(XConsole* panel, std::function<void()> action)
        : CActionButton(panel, {15, 4}, 1, 0, "", std::move(action), 63) {}
};

class CInfo : public Console {
public:
    static constexpr int kWidth = 18;
    static constexpr int kHeight = 5;

    struct Actions {
        std::function<void()> toggleOptions;  // none: the options command is passed on
        std::function<void()> toggleHelp;
    };

    CInfo(XConsole* sidebar, CCanvas& canvas, CColors& colors, CApply& apply, Actions actions);

    bool input(const XCommand& command) override;
    void draw() override;

    bool rgbMode() const { return rgb_; }
    // Row 1's left text: the image size, or the dragged box while Rect, Oval or Copy is dragged (in
    // half cells for a half-block Rect or Oval).
    std::string sizeText() const;
    // Row 1's right text: "x,y" of the image cell under the mouse, or "-,-".
    std::string cellText() const;
    // The fore and back colours shown; either may be absent ("-").
    struct Pair {
        std::optional<XColor> fore, back;
    };
    Pair shownColors() const;
    // The three values of a colour as the current mode shows them (R G B, or H S*100 V*100).
    std::string valueText(const XColor& color, int channel) const;

private:
    CCanvas& canvas_;
    CColors& colors_;
    CApply& apply_;
    Actions actions_;
    bool rgb_ = true;  // true: RGB, false: HSV
};
