// CImagesReloadButton: the "R" cell in the bottom frame of the image panel; a click asks the panel to
// reload the library (browse_reload). Owned by the panel. Errors: none. Threading: main thread only.
#pragma once

#include "engine/Console.h"

class CImages;

class CImagesReloadButton : public Console {
public:
    CImagesReloadButton(CImages* panel, int x, int y);

    bool input(const XCommand& command) override;
    void update() override {}
    void draw() override;

private:
    CImages* panel_;
};
