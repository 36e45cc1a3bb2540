/*
 * Places each palette button by its index and maps a click or a palette key to one operation on
 * the colour grid. input() decides whether the command belongs to this button, and act() carries
 * it out.
 */
#include "app/ui/CPaletteButton.h"

#include "app/commands/CommandTable.h"
#include "app/ui/CColors.h"

namespace {

struct ButtonPlace {
    int x;
    int glyph;
};
// By index: ">" next, "<" previous, "+" new, "S" save, on the panel's bottom row.
constexpr ButtonPlace kPlaces[CPaletteButton::kCount] = {{15, '>'}, {14, '<'}, {13, '+'}, {12, 'S'}};
constexpr int kButtonRow = 13;

}  // namespace

// buttonIndex must lie between 0 and kCount - 1, as it selects the entry in kPlaces.
CPaletteButton::CPaletteButton(XConsole* panel, CColors& colors, int buttonIndex)
    : CTextButton(panel, XPoint(kPlaces[buttonIndex].x, kButtonRow), 1, 0, "", 0, false, false,
                  kPlaces[buttonIndex].glyph),
      index(buttonIndex),
      colors_(colors) {}

void CPaletteButton::act() {
    switch (index) {
        case NEXT:
            colors_.nextPalette();
            break;
        case PREVIOUS:
            colors_.previousPalette();
            break;
        case NEW:
            colors_.newPalette();
            break;
        // Covers SAVE.
        default:
            colors_.saveCurrentPalette();
            break;
    }
}

bool CPaletteButton::input(const XCommand& command) {
    if (isHidden()) return false;
    // The two keys work wherever the pointer is, while a click must hit the button.
    if ((command.id == Cmd::palette_next && index == NEXT) ||
        (command.id == Cmd::palette_less && index == PREVIOUS) ||
        (command.id == Cmd::lmb && command.isMouse() && containsScreenPoint({command.x, command.y}))) {
        act();
        return true;
    }
    return false;
}
