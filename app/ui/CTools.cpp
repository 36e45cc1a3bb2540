/*
 * Builds the six tool buttons and shows the canvas's state in them. A click changes only the
 * image, the paint settings or the grid; draw() then reads the toggles and the shift mode back, so
 * a change made elsewhere shows as well.
 */
#include "app/ui/CTools.h"

#include "app/ui/CMessage.h"

namespace {
constexpr int kButtonWidth = 7;
constexpr int kShiftGlyphs[4] = {80, 72, 83, 86};  // P H S V
}  // namespace

CTools::CTools(XConsole* sidebar, CCanvas& canvas, int lmbId, FrameDrawer frame)
    : Console(sidebar, 9, 8, 0, 32), canvas_(canvas), frame_(panelFrameOr(std::move(frame))) {
    // Three actions hold this reference instead of asking the canvas again, so the same image must
    // stay valid while the buttons exist.
    CArt& art = canvas.art();
    undo = new CPanelButton(this, {1, 1}, kButtonWidth, "Undo", false, 32, lmbId,
                            [&art] { art.history().undo(art); });
    redo = new CPanelButton(this, {1, 2}, kButtonWidth, "Redo", false, 32, lmbId,
                            [&art] { art.history().redo(art); });
    halfBlock = new CPanelButton(this, {1, 3}, kButtonWidth, "Half", true, 32, lmbId, [this] {
        bool& on = canvas_.settings().paint.halfBlockMode.ref();
        on = !on;
        CMessage::post(on ? "Half-block mode on" : "Half-block mode off");
    });
    // Steps 0, 1, 2, 3 and back to 0, the order of kShiftGlyphs.
    shift = new CPanelButton(this, {1, 4}, kButtonWidth, "Shft", false, 32, lmbId,
                             [&art] { art.colorShiftMode = (art.colorShiftMode + 1) % 4; });
    rectDimensions = new CPanelButton(this, {1, 5}, kButtonWidth, "RDim", true, 32, lmbId, [this] {
        bool& shown = canvas_.settings().paint.showRectDimensions.ref();
        shown = !shown;
    });
    grid = new CPanelButton(this, {1, 6}, kButtonWidth, "Grid", true, 32, lmbId,
                            [this] { canvas_.setGridShown(!canvas_.gridShown()); });
}

void CTools::draw() {
    if (isHidden()) return;
    fillBack(CTextButton::skinColor(0));
    clearGlyphs();
    frame_(*this, "Tools", 0);
    halfBlock->setOn(canvas_.settings().paint.halfBlockMode);
    rectDimensions->setOn(canvas_.settings().paint.showRectDimensions);
    grid->setOn(canvas_.gridShown());
    // The letter goes into the last of the button's seven columns after the children are drawn, so
    // that drawing the label cannot cover it; the mask keeps the index within the four glyphs.
    Console::draw();
    // The mode letter in the label's skin colour.
    shift->putGlyph(6, 0, kShiftGlyphs[canvas_.art().colorShiftMode & 3], shift->getFore(0, 0));
}
