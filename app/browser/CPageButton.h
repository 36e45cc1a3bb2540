// CPageButton: the arrow cell at the top (page up) or bottom (page down) of the image panel. A click,
// or the page key of its direction, pages the list; a hidden page button takes nothing, so paging
// stops at either end. Owned by the panel. Errors: none. Threading: main thread only.
#pragma once

#include "engine/CTextButton.h"

class CImages;

class CPageButton : public CTextButton {
public:
    CPageButton(CImages* panel, bool pageDown, int x, int y);

    bool input(const XCommand& command) override;
    void update() override {}

    bool pageDown;

private:
    CImages* panel_;
};
