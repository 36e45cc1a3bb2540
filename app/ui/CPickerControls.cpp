/*
 * Builds the picker's column of buttons and fields once, in the constructor, and repaints its
 * labels and colour swatches on each draw. The children get the picker itself, so the column
 * relays nothing between them; the pointers it keeps serve lookup by kind or mode.
 */
#include "app/ui/CPickerControls.h"

#include "app/ui/CButtonHsvRgbHex.h"
#include "app/ui/CButtonPickerDone.h"
#include "app/ui/CButtonSliderMode.h"
#include "app/ui/CPicker.h"
#include "app/ui/PanelContext.h"

namespace {

// Rows of the H, S, V toggles and fields, then of the R, G, B fields.
constexpr int kHsvRows[3] = {11, 13, 15};
constexpr int kRgbRows[3] = {18, 20, 22};
constexpr int kHexRow = 25;
constexpr int kFieldX = 4;

}  // namespace

CPickerControls::CPickerControls(CPicker& picker, int x, int height)
    : Console(&picker, kWidth, height, x, 0), picker_(picker) {
    keyTransparent = false;  // the new and old colour swatches show the key colour as it is
    new CButtonPickerDone(this, picker, true, 1);
    new CButtonPickerDone(this, picker, false, 2);
    // One pass builds a mode toggle with its H, S or V field on the same row, and the matching R,
    // G or B field three kinds later: c = 0 gives kind 0 on row 11 and kind 3 on row 18.
    for (int c = 0; c < 3; ++c) {
        modes_[static_cast<std::size_t>(c)] = new CButtonSliderMode(this, picker, c, kHsvRows[c]);
        fields_[static_cast<std::size_t>(c)] = new CButtonHsvRgbHex(this, picker, c, kFieldX, kHsvRows[c]);
        fields_[static_cast<std::size_t>(c + 3)] =
            new CButtonHsvRgbHex(this, picker, c + 3, kFieldX, kRgbRows[c]);
    }
    fields_[CButtonHsvRgbHex::HEX] = new CButtonHsvRgbHex(this, picker, CButtonHsvRgbHex::HEX, 1, kHexRow);
}

void CPickerControls::draw() {
    fillBack(picker_.context().skin(kSkinBack));
    clearGlyphs();
    setForeColor(picker_.context().skin(kSkinTitle));
    print(1, 4, "New");
    print(1, 9, "Old");
    static const char* const kHsv[3] = {"H", "S", "V"};
    static const char* const kRgb[3] = {"R", "G", "B"};
    for (int c = 0; c < 3; ++c) {
        print(2, kHsvRows[c], kHsv[c]);
        print(2, kRgbRows[c], kRgb[c]);
    }
    // The two swatches touch at rows 6 and 7, so the colours can be compared edge to edge.
    for (int x = 1; x <= 6; ++x) {
        for (int y : {5, 6}) setBack(x, y, picker_.newColor, BLEND_SET);
        for (int y : {7, 8}) setBack(x, y, picker_.oldColor, BLEND_SET);
    }
    drawSubconsoles();
}
