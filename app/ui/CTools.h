// CTools: the Tools panel of the sidebar — "Undo", "Redo", the half-block toggle "Half", the colour
// shift mode "Shft" (P, H, S, V), the rectangle-dimension toggle "RDim" and the grid toggle "Grid" —
// acting on the canvas's image, paint settings and grid.
// Owns its buttons; borrows the canvas. Coordinates: panel cells, 9 x 8 at (0, 32) of the sidebar.
// Errors: none. Threading: main thread only.
#pragma once

#include <functional>
#include <string>

#include "app/ui/CCanvas.h"
#include "app/ui/CPanelButton.h"
#include "engine/Console.h"

class CTools : public Console {
public:
    using FrameDrawer = PanelFrameDrawer;  // none: the plain panel frame

    CTools(XConsole* sidebar, CCanvas& canvas, int lmbId, FrameDrawer frame);
    void draw() override;

    CPanelButton* undo;
    CPanelButton* redo;
    CPanelButton* halfBlock;
    CPanelButton* shift;
    CPanelButton* rectDimensions;
    CPanelButton* grid;

private:
    CCanvas& canvas_;
    FrameDrawer frame_;
};
