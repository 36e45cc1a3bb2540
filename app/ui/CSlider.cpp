/*
 * Turns pointer rows into the colour model's slider value and paints that model back as a column
 * of colours. input handles the first press and starts the drag, update follows the pointer while
 * the drag lasts, and both leave the row-to-value conversion to the model, as draw does for row
 * colours and the marker.
 */
#include "app/ui/CSlider.h"

#include "app/commands/CommandTable.h"
#include "app/ui/CPicker.h"
#include "app/ui/PanelContext.h"

CSlider::CSlider(CPicker& picker, int x, int height)
    : Console(&picker, kWidth, height, x, 0), picker_(picker) {
    keyTransparent = false;  // colour values, the key colour among them
}

bool CSlider::input(const XCommand& command) {
    if (isHidden() || command.id != Cmd::lmb || !command.isMouse()) return false;
    const XPoint cell = screenToLocal({command.x, command.y});
    if (!contains(cell.x, cell.y)) return false;
    picker_.model.setSliderFromRow(cell.y, getHeight());
    dragging = true;
    return true;
}

void CSlider::update() {
    if (!dragging) return;
    const XPoint pointer = picker_.context().pointer();
    if (pointer.x < 0) return;
    const XPoint cell = screenToLocal(pointer);
    // Outside the slider the value keeps its last setting but the drag goes on, so moving back in
    // resumes it.
    if (contains(cell.x, cell.y)) picker_.model.setSliderFromRow(cell.y, getHeight());
}

void CSlider::draw() {
    const int h = getHeight();
    fillBack(colorBlack);
    clearGlyphs();
    for (int y = 0; y < h; ++y) {
        const XColor c = picker_.model.sliderRowColor(y, h);
        setBack(2, y, c, BLEND_SET);
        setBack(3, y, c, BLEND_SET);
    }
    const int row = picker_.model.sliderMarker(h);
    for (int x : {1, 4})
        putGlyph(x, row, '-', picker_.context().skin(kSkinHighlightFore),
                 picker_.context().skin(kSkinHighlightBack), BLEND_SET);
}
