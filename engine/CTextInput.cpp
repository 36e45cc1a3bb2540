/*
 * Edits one line of text at a cursor while the field holds the keyboard. beginEntry() saves the
 * command state and registers the field; inputChar() then passes each character on to insertion,
 * paste() or special(). The finishing keys only change the state and call onFinish. No key here
 * calls endEntry(), so the user of the field has to, and only then can a new entry begin.
 */
#include "engine/CTextInput.h"

#include <cstring>

#include "engine/XCommandMgr.h"
#include "engine/XCursor.h"
#include "engine/XEngine.h"
#include "engine/XSystemClipboard.h"

namespace {

// strchr() also finds the terminating null, so without the first test code 0 would count as a file
// character.
bool isFileChar(int code) { return code != 0 && std::strchr("/\\:*?\"<>`|", code) != nullptr; }

}  // namespace

CTextInput::CTextInput(bool rejectFiles, OnFinish finish, OnUpDown upDown)
    : Console(XEngine::instance() != nullptr ? XEngine::instance()->root() : nullptr, 1, 1, 0, 0, 0, true,
              -1),
      rejectFileChars(rejectFiles),
      onFinish(std::move(finish)),
      onUpDown(std::move(upDown)) {}

CTextInput::CTextInput(XConsole* parentConsole, int x, int y, int width, int slot, bool isHidden,
                       bool rejectFiles, OnFinish finish, OnUpDown upDown)
    : Console(parentConsole, width, 1, x, y, slot, isHidden, -1),
      rejectFileChars(rejectFiles),
      onFinish(std::move(finish)),
      onUpDown(std::move(upDown)) {}

void CTextInput::reset() {
    text.clear();
    cursor = 0;
}

void CTextInput::setText(const std::string& t) {
    text = t;
    cursor = static_cast<std::int32_t>(text.size());
}

void CTextInput::beginEntry() {
    // A finished entry also stops here until endEntry() has run; otherwise the command state would
    // be pushed twice and popped once.
    if (state != STATE_IDLE) return;
    if (XCommandMgr* mgr = XCommandMgr::instance()) {
        // Pushed before the changes below, so that popState() in endEntry() brings back the state
        // from before the entry.
        mgr->pushState();
        mgr->setActiveTextInput(this);
        mgr->disableAll(true);
        mgr->setTextInputMode(true);
    }
    if (XCursor* mouse = XCursor::instance()) mouse->setHidden(true);
    reset();
    activate();
}

void CTextInput::endEntry() {
    if (XCommandMgr* mgr = XCommandMgr::instance()) {
        mgr->setActiveTextInput(nullptr);
        mgr->popState();
        mgr->setTextInputMode(false);
    }
    if (XCursor* mouse = XCursor::instance()) mouse->setHidden(false);
    // Only the state is cleared; the text stays readable until the next beginEntry() or reset().
    state = STATE_IDLE;
}

bool CTextInput::refused(int code, int charClass) const {
    // A backquote would start a colour code wherever the text is printed.
    if (code == '`') return true;
    if (rejectFileChars && charClass == CHAR_FILE) return true;
    if (digitsOnly && charClass != CHAR_DIGIT) return true;
    // With maxLength 3, a text of 3 characters refuses the fourth.
    return maxLength > 0 && static_cast<std::int32_t>(text.size()) >= maxLength;
}

void CTextInput::inputChar(int code, int charClass) {
    // The flag swallows one call of whatever class, so it is tested before the class is.
    if (skipNextChar) {
        skipNextChar = false;
        return;
    }
    if (charClass < CHAR_LOWER || charClass > CHAR_SPECIAL) return;
    const XCommandMgr* mgr = XCommandMgr::instance();
    const bool ctrl = mgr != nullptr && mgr->ctrl();
    if (charClass == CHAR_SPECIAL) {
        special(code, ctrl);
        return;
    }
    // Ctrl combinations are never inserted as text, whether or not they have a meaning here.
    if (ctrl) {
        if (code == 'v') paste();
        return;
    }
    if (refused(code, charClass)) return;
    text.insert(static_cast<std::size_t>(cursor), 1, static_cast<char>(code));
    ++cursor;
}

void CTextInput::paste() {
    XSystemClipboard* clipboard = XSystemClipboard::instance();
    std::string pasted;
    if (clipboard == nullptr || !clipboard->getText(pasted)) return;
    // Only what could have been typed: printable ASCII without the backquote, and the field's own
    // restrictions. Line breaks and other control bytes have no place in a one-line field.
    std::string kept;
    for (char ch : pasted) {
        const int c = static_cast<unsigned char>(ch);
        if (c < 32 || c > 126 || c == '`') continue;
        if (digitsOnly && (c < '0' || c > '9')) continue;
        if (rejectFileChars && isFileChar(c)) continue;
        kept += ch;
    }
    // Cut after filtering, so dropped characters do not use up the limit: with digitsOnly and
    // maxLength 3, "1-2-3-4" is kept as "1234" and cut to "123".
    if (maxLength > 0 && static_cast<std::int32_t>(kept.size()) > maxLength)
        kept.resize(static_cast<std::size_t>(maxLength));
    // The paste replaces the whole text instead of inserting at the cursor; if nothing was kept,
    // the field ends up empty.
    setText(kept);
}

void CTextInput::special(int code, bool ctrl) {
    const auto length = static_cast<std::int32_t>(text.size());
    switch (code) {
        case CHAR_BACKSPACE:
            if (cursor == 0) break;
            if (ctrl) {
                // Ctrl removes everything before the cursor: "abcd" with the cursor at 2 becomes
                // "cd" with the cursor at 0.
                text.erase(0, static_cast<std::size_t>(cursor));
                cursor = 0;
            } else {
                text.erase(static_cast<std::size_t>(cursor - 1), 1);
                --cursor;
            }
            break;
        case CHAR_DELETE:
            if (cursor >= length) break;
            if (ctrl) {
                // Erases through to the end, which leaves the cursor equal to the new length and
                // so still valid.
                text.erase(static_cast<std::size_t>(cursor));
            } else {
                text.erase(static_cast<std::size_t>(cursor), 1);
            }
            break;
        case CHAR_LEFT:
            if (ctrl)
                cursor = 0;
            else if (cursor > 0)
                --cursor;
            break;
        case CHAR_RIGHT:
            if (ctrl)
                cursor = length;
            else if (cursor < length)
                ++cursor;
            break;
        case CHAR_HOME:
            cursor = 0;
            break;
        case CHAR_END:
            cursor = length;
            break;
        case CHAR_UP:
        case CHAR_DOWN:
            if (onUpDown) onUpDown(code == CHAR_UP);
            break;
        case CHAR_ENTER:
            // The callback below runs even when the field is not active; only the state change
            // depends on it.
            if (state == STATE_ACTIVE) state = STATE_CONFIRMED;
            if (onFinish) onFinish(false);
            break;
        case CHAR_CTRL_ENTER:
            // Unlike Enter, this also confirms an idle field, but it does not overwrite an entry
            // that has already finished.
            if (state == STATE_IDLE || state == STATE_ACTIVE) state = STATE_CTRL_CONFIRMED;
            if (onFinish) onFinish(false);
            break;
        case CHAR_ESCAPE:
            if (state == STATE_ACTIVE) state = STATE_CANCELLED;
            if (onFinish) onFinish(true);
            break;
        default:  // Tab and anything else: nothing
            break;
    }
}
