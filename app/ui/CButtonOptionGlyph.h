// CButtonOptionGlyph: the options menu's swatch of the grid glyph, "[g]". The glyph is chosen in the
// glyph panel's matrix while the menu is open; a click on the swatch says so on the message line.
// Ownership, coordinates, errors and threading as COptionRow.
#pragma once

#include "app/ui/COptionRow.h"

class CButtonOptionGlyph : public COptionRow {
public:
    static constexpr const char* kHint = "Select a glyph from the matrix on the left";

    CButtonOptionGlyph(COptions& menu, int key, int y, int value);

    void draw() override;

    int glyph;

protected:
    void clicked() override;
};
