// CFontButton: the "<" and ">" buttons on the glyph panel's bottom row that switch the art font to the
// previous or next font set. The pointer is put back on the same spot of the button afterwards, since a
// font of another cell size moves everything on screen.
// Ownership: a child of the glyph panel. Coordinates: the panel's cells.
// Errors: none. Threading: main thread only.
#pragma once

#include "engine/CTextButton.h"

struct PanelContext;

class CFontButton : public CTextButton {
public:
    // next: ">" at x = 15, else "<" at x = 14, both on row y.
    CFontButton(XConsole* fontPanel, PanelContext& context, int y, bool next);

    bool input(const XCommand& command) override;

    // Switches the font set one step (next or previous), keeping the pointer on button when given.
    static void switchFont(bool next, const XConsole* button, const PanelContext& context);

    bool next;

private:
    PanelContext& context_;
};
