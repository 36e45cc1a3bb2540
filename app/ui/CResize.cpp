/*
 * Runs the size dialog: start loads the image's size into two number fields, the user edits them,
 * and confirm hands both numbers to the resize action before closing. Each field keeps a committed
 * number apart from the text being typed, and only a finished entry turns text into number. The
 * dialog offers a command to its children first and handles what they leave, swallowing pointer
 * commands so that it stays modal.
 */
#include "app/ui/CResize.h"

#include <algorithm>

#include "app/commands/CommandTable.h"
#include "app/ui/CSkinList.h"
#include "app/ui/PanelFrame.h"

namespace {
constexpr int kFieldX = 9;
constexpr int kFieldWidth = 4;
}  // namespace

CButtonWidthHeight::CButtonWidthHeight(XConsole* dialog, int y, std::function<std::uint32_t()> now)
    : CTextInput(dialog, kFieldX, y, kFieldWidth, 0, false, true, [this](bool cancelled) { finished(cancelled); }),
      now_(std::move(now)) {
    setMaxLength(kFieldWidth);
    setDigitsOnly(true);
}

void CButtonWidthHeight::finished(bool cancelled) {
    // A cancelled or empty entry keeps the earlier number; "9999" becomes 2500 and "0" stays 0.
    // std::stoi throws on text without a leading number, so this relies on the digits-only setting
    // made in the constructor.
    if (!cancelled && !getText().empty()) {
        // At most four digits, so the number always fits before the clamp.
        number_ = std::clamp(std::stoi(getText()), 0, kMaxNumber);
    }
    endEntry();
}

bool CButtonWidthHeight::input(const XCommand& command) {
    if (isHidden() || command.id != Cmd::lmb || !containsScreenPoint({command.x, command.y})) return false;
    startEditing();
    return true;
}

bool CButtonWidthHeight::gainHoverFocus() {
    hovered_ = true;
    return true;
}

void CButtonWidthHeight::loseHoverFocus() { hovered_ = false; }

void CButtonWidthHeight::draw() {
    if (isHidden()) return;
    fillBack(CSkinList::color(hovered_ ? SKIN_FIELD_BACK : SKIN_BACK));
    clearGlyphs();
    setForeColor(CSkinList::color(SKIN_VALUE));
    if (!editing()) {
        print(0, 0, std::to_string(number_));
        return;
    }
    print(0, 0, getText());
    const std::uint32_t now = now_ ? now_() : 0;
    // The cursor is off for clock values 0 to 299, on for 300 to 599, and so on; without a clock
    // it stays off. After four digits it would stand at column 4, outside the field, so it is not
    // drawn.
    if ((now / 300) % 2 == 1 && getCursor() < getWidth()) {
        putGlyph(getCursor(), 0, 95, CSkinList::color(SKIN_HIGHLIGHT_FORE));
    }
}

CResize::CResize(XConsole* root, int windowWidth, int windowHeight, Actions actions)
    : Console(root, kWidth, kHeight, (windowWidth - kWidth) / 2, (windowHeight - kHeight) / 2, 0, true, 20),
      actions_(std::move(actions)) {
    width_ = new CButtonWidthHeight(this, 2, actions_.now);
    height_ = new CButtonWidthHeight(this, 4, actions_.now);
    new CButtonResizeDone(this, 3, "OK", [this] { confirm(); });
    new CButtonResizeDone(this, 6, "Cancel", [this] { close(); });
}

void CResize::start(int width, int height) {
    width_->setNumber(width);
    height_->setNumber(height);
}

// With a close action set, hiding is left to the controller, so that its own state changes along
// with the dialog; the dialog hides itself only when there is none.
void CResize::close() {
    if (actions_.close) {
        actions_.close();
    } else {
        setHidden(true);
    }
}

void CResize::confirm() {
    // The numbers are read and applied before close, whose handler may change the dialog's state.
    if (actions_.resize) actions_.resize(width_->number(), height_->number());
    close();
}

bool CResize::input(const XCommand& command) {
    if (isHidden()) return false;
    if (Console::input(command)) return true;
    // Covers both fields, because an Escape meant for either one must not also close the dialog.
    const bool editing = width_->editing() || height_->editing();
    switch (command.id) {
        case Cmd::resize_ok:
            confirm();
            return true;
        case Cmd::resize_w:
            width_->startEditing();
            return true;
        case Cmd::resize_h:
            height_->startEditing();
            return true;
        case Cmd::esc:
            // An edited field takes the Escape itself, as a typed character.
            if (!editing) close();
            return true;
        default:
            // Modal: clicks beside the fields do not reach the consoles below.
            return isPointerCommand(command.id);
    }
}

void CResize::draw() {
    if (isHidden()) return;
    fillBack(CSkinList::color(SKIN_BACK));
    clearGlyphs();
    drawPanelFrame(*this, "Dimensions", 0, SKIN_TITLE, SKIN_FRAME, PanelLines::Double);
    setForeColor(CSkinList::color(SKIN_TEXT));
    print(3, 2, "Width");
    print(2, 4, "Height");
    Console::draw();
}
