/*
 * Runs the colour picker, a full-window console whose matrix, slider and controls share one colour
 * model. open() records what is being edited and loads its colour, the children then change the
 * model, and update() copies the result to newColor. confirm() writes that colour to the target
 * chosen by origin, whereas cancel() writes nothing; both end in close(). Text entry in a field
 * takes precedence over the picker's own keys and clicks.
 */
#include "app/ui/CPicker.h"

#include <algorithm>

#include "app/commands/CommandTable.h"
#include "app/document/ImageOps.h"
#include "app/ui/CButtonHsvRgbHex.h"
#include "app/ui/CColorMatrix.h"
#include "app/ui/CPickerControls.h"
#include "app/ui/CSlider.h"
#include "app/ui/PanelContext.h"

namespace {

constexpr int kRows = 60;  // every child is this many rows high; the window clips the rest

}  // namespace

CPicker::CPicker(XConsole* root, PanelContext& context)
    : Console(root, root->getWidth(), root->getHeight(), 0, 0, 0, true), context_(context) {
    const int w = getWidth();
    matrix_ = new CColorMatrix(*this, std::max(1, w - kMatrixMargin), kRows);
    slider_ = new CSlider(*this, w - kMatrixMargin, kRows);
    controls_ = new CPickerControls(*this, w - CPickerControls::kWidth, kRows);
    model.setFromColor(newColor);
}

void CPicker::resize(int width, int height) {
    Console::resize(width, height);
    // Keeps the matrix at least one column wide when the window is narrower than the margin.
    matrix_->resize(std::max(1, width - kMatrixMargin), kRows);
    slider_->moveTo(width - kMatrixMargin, 0);
    controls_->moveTo(width - CPickerControls::kWidth, 0);
}

void CPicker::open(const XPoint& cell, bool isFore, bool recolourImage, int caller) {
    paletteCell = cell;
    fore = isFore;
    recolour = recolourImage;
    origin = caller;
    const PanelContext& links = context_;
    if (origin == kOriginBrushOrPalette) {
        // A negative x means that the brush colour is edited; otherwise cell names a palette
        // entry. confirm() makes the same distinction.
        if (cell.x >= 0) {
            oldColor = links.paletteColor ? links.paletteColor(cell) : colorBlack;
        } else {
            oldColor = links.brush(fore);
        }
        newColor = oldColor;
    } else if (origin == kOriginBackground) {
        oldColor = newColor = *context_.settings.defaultImageBackground;
    }
    // Ends a drag left over from an earlier session.
    matrix_->dragging = slider_->dragging = false;
    setControlsFromColor(newColor);
    setHidden(false);
}

void CPicker::setControlsFromColor(const XColor& color) {
    model.setFromColor(color);
    // Read back from the model, so newColor matches what the controls stand for.
    newColor = model.color();
}

void CPicker::setSliderMode(int mode) {
    model.setMode(mode);
    newColor = model.color();
}

bool CPicker::isEditing() const {
    for (int kind = 0; kind < CPickerControls::kFieldCount; ++kind) {
        if (controls_->field(kind).isEditing()) return true;
    }
    return false;
}

void CPicker::confirm() {
    newColor = model.color();
    const PanelContext& links = context_;
    if (origin == kOriginBrushOrPalette) {
        if (paletteCell.x < 0) {
            links.setBrush(fore, newColor);
        } else {
            CArt* art = links.editedArt();
            // Recolouring looks for oldColor, the entry's colour when the picker was opened, so
            // that value must stay unchanged while the user edits.
            if (recolour && art != nullptr) {
                ImageOps::replaceColor(*art, true, true, links.applies(true), links.applies(false), oldColor,
                                       newColor);
            }
            if (links.setPaletteColor) links.setPaletteColor(paletteCell, newColor);
        }
    } else if (origin == kOriginBackground) {
        *context_.settings.defaultImageBackground = newColor;
        if (links.optionsShowBackground) links.optionsShowBackground();
    }
    close();
}

void CPicker::cancel() { close(); }

void CPicker::close() {
    matrix_->dragging = slider_->dragging = false;
    setHidden(true);
    // Called last, when the picker is already hidden.
    if (onClose_) onClose_();
}

bool CPicker::input(const XCommand& command) {
    if (isHidden()) return false;
    const bool editing = isEditing();
    switch (command.id) {
        case Cmd::picker_h:
        case Cmd::picker_s:
        case Cmd::picker_v:
        case Cmd::picker_r:
        case Cmd::picker_g:
        case Cmd::picker_b:
        case Cmd::picker_hash:
            // The subtraction turns a command id into a field index, so the ids from picker_h to
            // picker_hash must be consecutive and in field order: picker_r is the fourth and gives
            // 3.
            if (!editing) controls_->field(command.id - Cmd::picker_h).startEditing(true);
            return true;
        case Cmd::picker_ok:
            if (!editing) confirm();
            return true;
        case Cmd::esc:
            // An edited field takes the Escape itself and only ends its editing.
            if (!editing) cancel();
            return true;
        case Cmd::lmb_released:
            // Handled here for both children, so a drag also ends when the button is released
            // outside them.
            matrix_->dragging = slider_->dragging = false;
            return true;
        default:
            break;
    }
    // While a field is typed into, clicks on the buttons and the other fields do nothing.
    if (editing) return command.isMouse();
    return offerToSubconsoles(command);
}

void CPicker::update() {
    if (isHidden()) return;
    updateSubconsoles();
    // Follows the children's update so that a change they make to the model shows in the same
    // step.
    newColor = model.color();
}

void CPicker::draw() {
    if (isHidden()) return;
    fillBack(colorBlack);
    clearGlyphs();
    drawSubconsoles();
}
