// CDraw: the Draw panel of the sidebar — one button per tool, in tool order, the selected one lit,
// each showing its option's indicator glyph in column 6. A click selects the tool; a click on the
// selected tool advances its option. The selection itself lives in the canvas's paint tools, so the
// tool keys (handled by the canvas) and the buttons always agree.
// Owns its buttons; borrows the canvas. Coordinates: panel cells, 9 x 10 at (9, 38) of the sidebar.
// Errors: none. Threading: main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "app/ui/CCanvas.h"
#include "app/ui/CPanelButton.h"
#include "app/ui/ToolSelection.h"
#include "engine/Console.h"

class CDraw : public Console {
public:
    using FrameDrawer = PanelFrameDrawer;  // none: the plain panel frame

    CDraw(XConsole* sidebar, CCanvas& canvas, int lmbId, FrameDrawer frame);
    void draw() override;

    CPanelButton& button(int tool) { return *buttons_[static_cast<std::size_t>(tool)]; }

private:
    CCanvas& canvas_;
    FrameDrawer frame_;
    std::array<CPanelButton*, ToolSelection::kToolCount> buttons_{};
};
