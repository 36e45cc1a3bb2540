/*
 * Paints each cell with the colour the picker's model gives for that position and turns presses
 * into changes of the same model. A press sets the colour and starts a drag, which update carries
 * on from the pointer; draw reads the model afresh, so no colour is kept here.
 */
#include "app/ui/CColorMatrix.h"

#include "app/commands/CommandTable.h"
#include "app/ui/CPicker.h"
#include "app/ui/PanelContext.h"

CColorMatrix::CColorMatrix(CPicker& picker, int width, int height)
    : Console(&picker, width, height, 0, 0), picker_(picker) {
    keyTransparent = false;  // colour values, the key colour among them
}

bool CColorMatrix::input(const XCommand& command) {
    if (isHidden() || command.id != Cmd::lmb || !command.isMouse()) return false;
    const XPoint cell = screenToLocal({command.x, command.y});
    if (!contains(cell.x, cell.y)) return false;
    // Tested before the colour is set: setting it first would move the marker towards the pressed
    // cell, and a plain choice could then count as a confirmation.
    if (cell == picker_.model.matrixMarker(getWidth(), getHeight())) {
        picker_.confirm();
        return true;
    }
    picker_.model.setMatrixFromCell(cell.x, cell.y, getWidth(), getHeight());
    dragging = true;
    return true;
}

void CColorMatrix::update() {
    if (!dragging) return;
    const XPoint pointer = picker_.context().pointer();
    if (pointer.x < 0) return;
    const XPoint cell = screenToLocal(pointer);
    // Off the matrix the last colour stays, and the drag resumes when the pointer returns.
    if (contains(cell.x, cell.y)) picker_.model.setMatrixFromCell(cell.x, cell.y, getWidth(), getHeight());
}

void CColorMatrix::draw() {
    const int w = getWidth();
    const int h = getHeight();
    const PickerModel& model = picker_.model;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            setBack(x, y, model.matrixCellColor(x, y, w, h), BLEND_SET);
            setGlyph(x, y, ' ');
        }
    }
    const XPoint at = model.matrixMarker(w, h);
    // Reads back the background painted above, so it must follow the fill.
    const XColor ink = getBack(at.x, at.y).brightness() > 127.0f ? colorBlack : colorWhite;
    auto mark = [&](int x, int y, int glyph) {
        // Drops glyphs beyond the edge: with the marker at (0, 0), only the one at (1, 1) is
        // drawn.
        if (contains(x, y)) putGlyph(x, y, glyph, ink);
    };
    mark(at.x, at.y - 1, '|');
    mark(at.x - 1, at.y + 1, '/');
    mark(at.x + 1, at.y + 1, '\\');
}
