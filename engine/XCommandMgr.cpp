#include "engine/XCommandMgr.h"

#include <cstring>

#include "engine/JLog.h"
#include "engine/KeyMap.h"
#include "engine/XConsole.h"

namespace {

XCommandMgr* gCommandMgr = nullptr;

// Shift plus one of these unshifted US-keyboard characters is the shifted character alone, so that a
// binding to "!" fires for Shift+1 whatever the binding's own Shift flag says. 0 when not in the table.
int shiftedChar(int code) {
    static const std::pair<char, char> table[] = {
        {'\'', '"'}, {',', '<'}, {'-', '_'}, {'.', '>'}, {'/', '?'},  {'0', ')'}, {'1', '!'},
        {'2', '@'},  {'3', '#'}, {'4', '$'}, {'5', '%'}, {'6', '^'},  {'7', '&'}, {'8', '*'},
        {'9', '('},  {';', ':'}, {'=', '+'}, {'[', '{'}, {'\\', '|'}, {']', '}'}, {'`', '~'},
    };
    for (const auto& [from, to] : table)
        if (code == from) return to;
    return 0;
}

bool sameBinding(const XCommandDef& c, bool isKey, int code, bool shift, bool ctrl, bool alt, bool press) {
    return c.isKey == isKey && c.code == code && c.shift == shift && c.ctrl == ctrl && c.alt == alt &&
           c.onPress == press;
}

bool isModifierOrLock(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_CAPSLOCK:
            return true;
        default:
            return false;
    }
}

}  // namespace

XCommandMgr::XCommandMgr() : keyState_(SDL_GetKeyboardState(nullptr)) {}

XCommandMgr* XCommandMgr::instance() { return gCommandMgr; }
void XCommandMgr::setInstance(XCommandMgr* mgr) { gCommandMgr = mgr; }

int XCommandMgr::addDomain() {
    domains_.emplace_back();
    return static_cast<int>(domains_.size()) - 1;
}

bool XCommandMgr::addCommand(int domain, const XCommandDef& command) {
    auto& list = domains_[domain].commands;
    for (const auto& existing : list) {
        if (sameBinding(existing, command.isKey, command.code, command.shift, command.ctrl, command.alt,
                        command.onPress)) {
            VOK::log().error("Existing command (\"" + existing.name + "\") has same definition as \"" +
                                 command.name + "\"",
                             "XCommandMgr::addCommand()");
            return false;
        }
    }
    list.push_back(command);
    return true;
}

void XCommandMgr::enableDomain(int domain, bool on) {
    Domain& d = domains_[domain];
    d.enabled = on;
    if (on) {
        d.justEnabled = true;
        anyJustEnabled_ = true;
    }
}

void XCommandMgr::disableAll(bool keepDomain0) {
    for (std::size_t i = keepDomain0 ? 1 : 0; i < domains_.size(); ++i) domains_[i].enabled = false;
}

void XCommandMgr::pushState() {
    SavedState s;
    s.enabled.reserve(domains_.size());
    for (const auto& d : domains_) s.enabled.push_back(d.enabled);
    s.textInput = activeTextInput_;
    stack_.push_back(std::move(s));
}

void XCommandMgr::popState() {
    const SavedState& s = stack_.back();
    for (std::size_t i = 0; i < domains_.size() && i < s.enabled.size(); ++i) {
        // A domain a dialog switches back on while closing counts as just enabled, so the key that
        // closed the dialog does not also fire in the restored domain.
        if (s.enabled[i] && !domains_[i].enabled) enableDomain(static_cast<int>(i), true);
        domains_[i].enabled = s.enabled[i];
    }
    if (s.textInput != nullptr) activeTextInput_ = s.textInput;
    stack_.pop_back();
}

void XCommandMgr::forgetTextInput(const XConsole* input) {
    if (activeTextInput_ == input) activeTextInput_ = nullptr;
    for (auto& s : stack_)
        if (s.textInput == input) s.textInput = nullptr;
}

void XCommandMgr::clearJustEnabled() {
    if (!anyJustEnabled_) return;
    for (auto& d : domains_) d.justEnabled = false;
    anyJustEnabled_ = false;
}

bool XCommandMgr::keyDown(SDL_Scancode code) const { return keyState_ != nullptr && keyState_[code] != 0; }

void XCommandMgr::processEvent(const SDL_Event& event, std::uint32_t nowMs) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            const SDL_Keycode sym = event.key.keysym.sym;
            // The held key repeats from our own clock; the system's repeats, and the text they type,
            // would double it.
            if (event.key.repeat != 0) {
                systemRepeat_ = true;
                return;
            }
            systemRepeat_ = false;
            if (!isModifierOrLock(sym)) {
                textBlocked_ = false;
                heldText_.clear();
                pressedKey_ = sym;
                // A new key ends the repeat of the one held before, as a keyboard's own repeat does.
                heldKey_ = mapKeyCode(sym) != VOKK_UNKNOWN ? sym : SDLK_UNKNOWN;
                nextRepeat_ = nowMs + kRepeatDelay;
            }
            keyEvent(sym, true);
            if (heldKey_ == sym && clock_) nextRepeat_ = clock_() + kRepeatDelay;
            break;
        }
        case SDL_KEYUP:
            if (event.key.keysym.sym == heldKey_) {
                heldKey_ = SDLK_UNKNOWN;
                heldText_.clear();
            }
            keyEvent(event.key.keysym.sym, false);
            break;
        case SDL_TEXTINPUT:
            // The text of the last key press, as the keyboard layout makes it.
            if (textBlocked_ || systemRepeat_) break;
            if (heldKey_ != SDLK_UNKNOWN) heldText_ += event.text.text;
            typeText(event.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            pointerX_ = event.button.x;
            pointerY_ = event.button.y;
            const int button = mapMouseButton(event.button.button);
            if (button != 0) buttonEvent(button, event.type == SDL_MOUSEBUTTONDOWN, pointerX_, pointerY_);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int y = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            if (y == 0) break;
            // A wheel notch is a press and a release of button 4 (up) or 5 (down).
            const int button = y > 0 ? VOKB_WHEELUP : VOKB_WHEELDOWN;
            buttonEvent(button, true, pointerX_, pointerY_);
            buttonEvent(button, false, pointerX_, pointerY_);
            break;
        }
        case SDL_MOUSEMOTION:
            pointerX_ = event.motion.x;
            pointerY_ = event.motion.y;
            break;
        default:
            break;
    }
}

void XCommandMgr::update(std::uint32_t nowMs) {
    if (!repeatDue(nowMs)) return;
    // One repeat per frame: after a stall the repeat resumes at its pace instead of firing a burst.
    nextRepeat_ += kRepeatInterval;
    if (static_cast<std::int32_t>(nowMs - nextRepeat_) >= 0) nextRepeat_ = nowMs + kRepeatInterval;
    keyEvent(heldKey_, true);
    if (!textBlocked_ && !heldText_.empty()) typeText(heldText_);
    if (clock_ && static_cast<std::int32_t>(clock_() - nextRepeat_) >= 0)
        nextRepeat_ = clock_() + kRepeatInterval;
}

void XCommandMgr::keyEvent(SDL_Keycode key, bool press) {
    clearJustEnabled();
    switch (key) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            shift_ = press;
            return;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            ctrl_ = press;
            return;
        case SDLK_LALT:
        case SDLK_RALT:
            alt_ = press;
            return;
        case SDLK_CAPSLOCK:
            return;
        default:
            break;
    }
    Descriptor d{true, mapKeyCode(key), shift_, ctrl_, alt_, press};
    if (shift_) {
        if (const int shifted = shiftedChar(d.code); shifted != 0) {
            d.code = shifted;
            d.shift = false;
        }
    }
    XConsole* const field = activeTextInput_;
    dispatch(d, pointerX_, pointerY_);
    correctModifiers();

    if (!press) return;
    // A field this key opened (or closed) gets nothing of it: Ctrl+S opening the name field must not
    // type an "s" into it, nor the text event that follows the press.
    if (activeTextInput_ != field) {
        textBlocked_ = true;
        return;
    }
    if (field == nullptr) return;
    int code = 0;
    int cls = 0;
    if (!charFor(d.code, shift_, ctrl_, code, cls)) return;
    // Printable characters come from the text events, which follow the keyboard layout. With Ctrl the
    // key itself goes to the field, which types nothing for it but knows its shortcuts (Ctrl+V).
    if (cls == CHAR_SPECIAL || ctrl_) field->inputChar(code, cls);
}

bool XCommandMgr::altBlocksText(const std::string& utf8) const {
    if (!alt_) return false;
    // Left Alt is always Alt. Right Alt is AltGr on many layouts (AltGr+Q is "@" on a German one): its
    // text is then another character than the key's own, and is typed; the key's own character, plain
    // or shifted, means Alt was meant.
    if (keyDown(SDL_SCANCODE_LALT) || !keyDown(SDL_SCANCODE_RALT)) return true;
    if (utf8.size() != 1 || pressedKey_ < 32 || pressedKey_ > 126) return false;
    const int c = static_cast<unsigned char>(utf8[0]);
    const int own = static_cast<int>(pressedKey_);
    return c == own || (own >= 'a' && own <= 'z' && c == own - 'a' + 'A') || c == shiftedChar(own);
}

void XCommandMgr::typeText(const std::string& utf8) {
    // Ctrl and Alt make shortcuts, never text.
    if (activeTextInput_ == nullptr || ctrl_ || altBlocksText(utf8)) return;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const int c = static_cast<unsigned char>(utf8[i]);
        // The fields hold printable ASCII; bytes of other characters (lead bytes 0xC0 and up and
        // their continuations) are skipped whole.
        if (c < 32 || c > 126) continue;
        int code = 0;
        int cls = 0;
        if (charFor(c, false, false, code, cls)) activeTextInput_->inputChar(code, cls);
        // A field may close on a character.
        if (activeTextInput_ == nullptr) return;
    }
}

void XCommandMgr::buttonEvent(int button, bool press, int pixelX, int pixelY) {
    clearJustEnabled();
    dispatch(Descriptor{false, button, shift_, ctrl_, alt_, press}, pixelX, pixelY);
    correctModifiers();
}

void XCommandMgr::dispatch(const Descriptor& d, int pixelX, int pixelY) {
    // Indexed loop: a handler may add domains or switch them while we walk.
    for (std::size_t i = 0; i < domains_.size(); ++i) {
        if (!domains_[i].enabled || domains_[i].justEnabled) continue;
        const XCommandDef* found = nullptr;
        for (const auto& c : domains_[i].commands) {
            if (sameBinding(c, d.isKey, d.code, d.shift, d.ctrl, d.alt, d.press)) {
                found = &c;
                break;
            }
        }
        if (found == nullptr) continue;
        XCommand command{found->id, XCommand::kKeyPosition, XCommand::kKeyPosition};
        if (!d.isKey) {
            if (textInputMode_) continue;
            const XCellGeometry g = geometry_ ? geometry_() : XCellGeometry{};
            command.x = g.cellX(pixelX);
            command.y = g.cellY(pixelY);
        }
        if (target_) target_(command);
    }
}

void XCommandMgr::correctModifiers() {
    if (shift_ && !keyDown(SDL_SCANCODE_LSHIFT) && !keyDown(SDL_SCANCODE_RSHIFT)) shift_ = false;
    if (ctrl_ && !keyDown(SDL_SCANCODE_LCTRL) && !keyDown(SDL_SCANCODE_RCTRL)) ctrl_ = false;
    if (alt_ && !keyDown(SDL_SCANCODE_LALT) && !keyDown(SDL_SCANCODE_RALT)) alt_ = false;
}

bool XCommandMgr::charFor(int code, bool shift, bool ctrl, int& outCode, int& outClass) {
    if (shift && code >= 'a' && code <= 'z') code = code - 'a' + 'A';
    if (code >= 'A' && code <= 'Z') {
        outCode = code, outClass = CHAR_UPPER;
    } else if (code >= 'a' && code <= 'z') {
        outCode = code, outClass = CHAR_LOWER;
    } else if (code >= '0' && code <= '9') {
        outCode = code, outClass = CHAR_DIGIT;
    } else if (code >= 32 && code <= 126) {
        outCode = code;
        outClass = std::strchr("/\\:*?\"<>`|", code) != nullptr ? CHAR_FILE : CHAR_OTHER;
    } else {
        outClass = CHAR_SPECIAL;
        switch (code) {
            case VOKK_LEFT:
                outCode = CHAR_LEFT;
                break;
            case VOKK_RIGHT:
                outCode = CHAR_RIGHT;
                break;
            case VOKK_UP:
                outCode = CHAR_UP;
                break;
            case VOKK_DOWN:
                outCode = CHAR_DOWN;
                break;
            case VOKK_HOME:
                outCode = CHAR_HOME;
                break;
            case VOKK_END:
                outCode = CHAR_END;
                break;
            case VOKK_BACKSPACE:
                outCode = CHAR_BACKSPACE;
                break;
            case VOKK_TAB:
                outCode = CHAR_TAB;
                break;
            case VOKK_RETURN:
                outCode = ctrl ? CHAR_CTRL_ENTER : CHAR_ENTER;
                break;
            case VOKK_ESCAPE:
                outCode = CHAR_ESCAPE;
                break;
            case VOKK_DELETE:
                outCode = CHAR_DELETE;
                break;
            default:
                return false;
        }
    }
    return true;
}
