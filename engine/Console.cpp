/*
 * Gives derived consoles black colours and forwarding to their subconsoles; an override replaces
 * that forwarding and must call it to keep it.
 */
#include "engine/Console.h"

Console::Console(XConsole* parentConsole, int width, int height, int x, int y, int slot, bool isHidden,
                 int level)
    : XConsole(parentConsole, width, height, x, y, slot, isHidden, level) {
    foreColor = colorBlack;
    backColor = colorBlack;
}

bool Console::input(const XCommand& command) { return offerToSubconsoles(command); }
void Console::update() { updateSubconsoles(); }
void Console::draw() { drawSubconsoles(); }
