/*
 * Puts a yes-or-no question to the user and reports the answer through two callbacks; it does not
 * hide itself. start or startReplace stores the state from which text builds the question anew at
 * each draw, so one of them should run before the dialog is shown.
 */
#include "app/ui/CConfirm.h"

#include <algorithm>

#include "app/commands/CommandTable.h"
#include "app/ui/CActionButton.h"
#include "app/ui/CSkinList.h"
#include "app/ui/PanelFrame.h"

CConfirm::CConfirm(XConsole* owner, int canvasX, int canvasWidth, int windowHeight)
    : Console(owner, kWidth, kHeight, canvasX + (canvasWidth - kWidth) / 2, (windowHeight - kHeight) / 2, 0,
              true, 20) {
    // "OK" carries out the mode as Enter does; "Cancel" is Escape.
    new CActionButton(this, {11, 4}, 2, 0, "OK", [this] {
        if (confirm_) confirm_(mode_);
    });
    new CActionButton(this, {14, 4}, 6, 0, "Cancel", [this] {
        if (cancel_) cancel_();
    });
}

void CConfirm::start(Mode mode, int unsavedImages) {
    mode_ = mode;
    // The cap keeps the count to one digit: "Reload with 9 unsaved images?" fills exactly the 29
    // cells inside the frame.
    unsaved_ = std::min(9, unsavedImages);
}

void CConfirm::startReplace(const std::string& file) {
    mode_ = REPLACE;
    file_ = file;
}

std::string CConfirm::text() const {
    if (mode_ == REPLACE) {
        // The frame leaves kWidth - 4 cells for the line.
        const std::size_t room = kWidth - 4 - std::string("Replace ?").size();
        // Room is 33 - 4 - 9 = 20 characters, so a 30-character path becomes "..." plus its last
        // 17.
        const std::string shown =
            file_.size() <= room ? file_ : "..." + file_.substr(file_.size() - (room - 3));
        return "Replace " + shown + "?";
    }
    return std::string(mode_ == EXIT ? "Exit with " : "Reload with ") + std::to_string(unsaved_) +
           " unsaved image" + (unsaved_ == 1 ? "?" : "s?");
}

bool CConfirm::input(const XCommand& command) {
    if (isHidden()) return false;
    if (Console::input(command)) return true;
    if (command.id == Cmd::confirm_ok) {
        // An unset callback is skipped, yet the command still counts as handled.
        if (confirm_) confirm_(mode_);
        return true;
    }
    if (command.id == Cmd::esc) {
        if (cancel_) cancel_();
        return true;
    }
    return false;
}

void CConfirm::draw() {
    if (isHidden()) return;
    fillBack(CSkinList::color(SKIN_BACK));
    clearGlyphs();
    drawPanelFrame(*this, "Are you sure?", 0, SKIN_TITLE, SKIN_FRAME, PanelLines::Double);
    setForeColor(CSkinList::color(SKIN_TEXT));
    print(2, 2, text());
    Console::draw();
}
