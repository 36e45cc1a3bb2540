// CButtonOptionBinary: a yes/no switch of the options menu; a click flips it and stores the setting.
// Ownership, coordinates, errors and threading as COptionRow.
#pragma once

#include "app/ui/COptionRow.h"

class CButtonOptionBinary : public COptionRow {
public:
    CButtonOptionBinary(COptions& menu, int key, int y, bool value);

    void draw() override;

    bool value;

protected:
    void clicked() override;
};
