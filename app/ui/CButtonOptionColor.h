// CButtonOptionColor: the options menu's swatch of the default image background, "[ ]" around a cell
// of that colour. A click opens the colour picker on it; the picker's confirmation stores the setting
// and sets this row's colour.
// Ownership, coordinates, errors and threading as COptionRow.
#pragma once

#include "app/ui/COptionRow.h"
#include "engine/XColor.h"

class CButtonOptionColor : public COptionRow {
public:
    CButtonOptionColor(COptions& menu, int key, int y, const XColor& value);

    void draw() override;

    XColor color;

protected:
    void clicked() override;
};
