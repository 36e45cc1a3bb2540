// CImagesReloadButton: the "R" button in the bottom frame of the image panel; a click asks the panel to
// reload the library (browse_reload). Owned by the panel. Errors: none. Threading: main thread only.
#pragma once

#include "engine/CTextButton.h"

class CImages;

class CImagesReloadButton : public CTextButton {
public:
    CImagesReloadButton(CImages* panel, int x, int y);

    bool input(const XCommand& command) override;
    void update() override {}

private:
    CImages* panel_;
};
