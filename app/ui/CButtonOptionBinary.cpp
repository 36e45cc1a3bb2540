/*
 * Keeps a yes/no value for one menu row, flips it on a click and passes it to the host if its key
 * is in a fixed set.
 */
#include "app/ui/CButtonOptionBinary.h"

#include "app/ui/OptionsHost.h"

namespace {
// The switches the menu shows; each stores into its own setting.
bool storesSetting(int key) {
    // A key outside this set still flips on screen, but nothing is stored.
    return key == 11 || key == 15 || key == 16 || key == 19 || key == 22 || key == 24;
}
}  // namespace

CButtonOptionBinary::CButtonOptionBinary(COptions& menu, int key, int y, bool initial)
    : COptionRow(menu, key, y), value(initial) {}

void CButtonOptionBinary::clicked() {
    value = !value;
    if (storesSetting(configKey)) host().setFlag(configKey, value);
}

void CButtonOptionBinary::draw() {
    if (isHidden()) return;
    drawBackground();
    clearGlyphs();
    print(0, 0, value ? "Yes" : "No");
    Console::draw();
}
