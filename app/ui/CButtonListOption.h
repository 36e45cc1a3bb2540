// CButtonListOption: one name of an options list; a click with the list open chooses it.
// Its label (the name cut to the entry's width) is printed once, in the current-name colour or the
// other one; only its background follows the hover.
// Ownership: a child of its list, which it borrows. Coordinates: one row of the list, 15 cells.
// Errors: none. Threading: main thread only.
#pragma once

#include <string>

#include "engine/Console.h"

class CButtonList;

class CButtonListOption : public Console {
public:
    static constexpr int kWidth = 15;

    CButtonListOption(CButtonList& list, int y, const std::string& fullName, bool current);

    bool gainHoverFocus() override;
    void loseHoverFocus() override;
    bool input(const XCommand& command) override;
    void draw() override;

    std::string name;   // the full name
    std::string label;  // the name cut to the width
    bool hovered = false;

private:
    CButtonList& list_;
};
