/*
 * Runs a one-line name entry on top of the other consoles. open() records what is being named,
 * fills the field and routes the keyboard to it; the field's callback then lands in finished(),
 * which passes the name to the palette or image action. Only the image action can refuse, and then
 * the dialog stays up.
 */
#include "app/ui/CFilename.h"

#include <algorithm>

#include "app/commands/CommandTable.h"
#include "app/ui/CSkinList.h"
#include "app/ui/PanelFrame.h"
#include "engine/XCommandMgr.h"
#include "engine/XCursor.h"

CFilename::CFilename(XConsole* root, int windowWidth, int windowHeight, Actions actions)
    : Console(root, kWidth, kHeight, (windowWidth - kWidth) / 2, (windowHeight - kHeight) / 2, 0, true, 20),
      actions_(std::move(actions)) {
    entry_ = new CTextInput(this, 1, 1, kWidth - 2, 0, true, true, [this](bool cancelled) { finished(cancelled); });
    entry_->setMaxLength(kMaxLength);
}

void CFilename::open(bool palette, bool byDuplication, const std::string& text) {
    palette_ = palette;
    byDuplication_ = byDuplication;
    entry_->reset();
    entry_->setText(text);
    entry_->activate();
    if (XCommandMgr* mgr = XCommandMgr::instance()) {
        mgr->setActiveTextInput(entry_);
        mgr->setTextInputMode(true);
    }
    if (XCursor* cursor = XCursor::instance()) cursor->setHidden(true);
    setHidden(false);
}

void CFilename::close() {
    if (actions_.close) {
        actions_.close();
    } else {
        setHidden(true);
    }
}

void CFilename::finished(bool cancelled) {
    // A callback that arrives while the dialog is hidden is dropped, because the closing action is
    // a toggle and could open it again.
    if (isHidden()) return;
    const std::string name = entry_->getText();
    if (cancelled || name.empty()) {
        close();
        return;
    }
    if (palette_) {
        if (actions_.namePalette) actions_.namePalette(name);
        close();
        return;
    }
    // Without a nameImage action the name counts as accepted.
    const bool mayClose = !actions_.nameImage || actions_.nameImage(name, byDuplication_);
    if (!mayClose) {
        // Refused: the name stays for correcting.
        entry_->activate();
        return;
    }
    // The naming action may have closed the dialog itself, and a second toggle would bring it
    // back.
    if (!isHidden()) close();
}

std::string CFilename::shownText(int& cursorColumn) const {
    const int cursor = entry_->getCursor();
    // Scrolls just far enough to keep the cursor in view: at cursor 30 the text starts at 8,
    // characters 8 to 29 are shown and cursorColumn is 22, right after the last one.
    const int start = std::max(0, cursor - kShown);
    cursorColumn = cursor - start;
    return entry_->getText().substr(static_cast<std::size_t>(start), kShown);
}

bool CFilename::input(const XCommand& command) {
    if (isHidden()) return false;
    if (Console::input(command)) return true;
    if (command.id == Cmd::esc) {
        close();
        return true;
    }
    // Modal: nothing reaches the consoles below while the dialog is open.
    return isPointerCommand(command.id);
}

void CFilename::draw() {
    if (isHidden()) return;
    fillBack(CSkinList::color(SKIN_BACK));
    clearGlyphs();
    drawPanelFrame(*this, "Enter Name", 0, SKIN_TITLE, SKIN_FRAME, PanelLines::Double);
    int column = 0;
    const std::string shown = shownText(column);
    setForeColor(CSkinList::color(SKIN_TEXT));
    print(1, 1, shown);
    const std::uint32_t now = actions_.now ? actions_.now() : 0;
    // The cursor is drawn in every second span of 300 clock units: hidden at 250, visible at 450.
    if ((now / 300) % 2 == 1) putGlyph(1 + column, 1, 95, CSkinList::color(SKIN_HIGHLIGHT_FORE));
    Console::draw();
}
