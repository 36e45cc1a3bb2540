// Console: the base of every interface console. An XConsole whose default colours are black on black
// and whose input, update and draw pass through to its subconsoles.
// Ownership, coordinates and threading as XConsole.
#pragma once

#include "engine/XConsole.h"

class Console : public XConsole {
public:
    Console(XConsole* parent, int width, int height, int x, int y, int fontSlot = 0, bool hidden = false,
            int zLevel = -1);

    bool input(const XCommand& command) override;
    void update() override;
    void draw() override;
};
