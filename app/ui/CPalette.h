// CPalette: the framed palette panel of the paint sidebar, 18 x 14 cells: the title (the current
// palette's name), the grid of entries (CColors) and four one-cell buttons on the bottom row.
// Ownership: owns its grid and buttons; a child of the paint sidebar.
// Coordinates: the sidebar's cells for its position; its own cells inside.
// Errors: none of its own. Threading: main thread only.
#pragma once

#include "app/ui/CColors.h"
#include "engine/Console.h"

struct PanelContext;

class CPalette : public Console {
public:
    static constexpr int kWidth = 18;
    static constexpr int kHeight = 14;

    // Builds the grid and the buttons; the caller runs colors().init().
    CPalette(XConsole* sidebar, PanelContext& context, int x, int y);

    CColors& colors() { return *colors_; }

    void draw() override;

private:
    PanelContext& context_;
    CColors* colors_;  // child
};
