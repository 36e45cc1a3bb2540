// XCommandMgr: turns key and mouse-button events into numbered commands of the enabled domains and
// feeds typed characters, classified, to the one active text input.
// Owns its domains and command definitions (added once, never removed) and the saved-state stack.
// Borrows the active text input (the engine forgets a console as it dies), the command target (the
// root console's input), the cell geometry source and the keyboard state array.
// Coordinates: delivered mouse commands carry the base cell under the pointer; key commands carry
// XCommand::kKeyPosition.
// Key codes follow KeyMap.h; commands match them with the US shifted-character table whatever the
// keyboard layout. Typed characters come from SDL's text events, so they follow the user's layout: a
// key press hands the field only its editing keys (and, with Ctrl held, itself for the field's
// shortcuts); the text event after it hands the printable characters, unless Ctrl or Alt is held (a
// right Alt that types another character than its key's own is AltGr, which does type) or the press
// opened or closed a field. The engine repeats a held key itself (first after 500 ms, then
// every 30 ms of the clock passed to update()), its text included; repeats the operating system
// generates are ignored.
// Errors: a duplicate definition within a domain is logged and refused; nothing else fails.
// Threading: main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/XCellGeometry.h"
#include "engine/XCommand.h"

// One binding of a key or mouse button, with an exact modifier combination, to a command id.
struct XCommandDef {
    int id = 0;
    std::string name;    // shown in messages only
    bool isKey = true;   // false: mouse button
    int code = 0;        // key number (KeyMap.h) or mouse button 1..7
    bool shift = false;  // required modifier state; all three must match exactly
    bool ctrl = false;
    bool alt = false;
    bool onPress = true;  // false: fires on release
};

// Character classes handed to inputChar together with the code.
enum XCharClass : int {
    CHAR_LOWER = 0,    // a-z
    CHAR_UPPER = 1,    // A-Z
    CHAR_DIGIT = 2,    // 0-9
    CHAR_FILE = 3,     // / \ : * ? " < > ` |  (refused in file names)
    CHAR_OTHER = 4,    // every other printable character, space included
    CHAR_SPECIAL = 5,  // editing keys, codes below
};

// Codes of the editing keys delivered with CHAR_SPECIAL.
enum XSpecialChar : int {
    CHAR_BACKSPACE = 8,
    CHAR_ENTER = 13,
    CHAR_ESCAPE = 27,
    CHAR_DELETE = 127,
    CHAR_LEFT = 128,
    CHAR_RIGHT = 129,
    CHAR_UP = 130,
    CHAR_DOWN = 131,
    CHAR_HOME = 132,
    CHAR_END = 133,
    CHAR_CTRL_ENTER = 134,
    CHAR_TAB = 135,
};

class XConsole;

class XCommandMgr {
public:
    using CommandTarget = std::function<bool(const XCommand&)>;

    XCommandMgr();

    // The process-wide manager, or nullptr before the engine creates it.
    static XCommandMgr* instance();
    static void setInstance(XCommandMgr* mgr);

    // Number of the new, disabled, empty domain (0, 1, 2, ... in creation order).
    int addDomain();
    int domainCount() const { return static_cast<int>(domains_.size()); }
    // Appends the command unless its domain already binds the same key, modifiers and press.
    bool addCommand(int domain, const XCommandDef& command);
    const std::vector<XCommandDef>& commands(int domain) const { return domains_[domain].commands; }

    void enableDomain(int domain, bool on);
    bool isDomainEnabled(int domain) const { return domains_[domain].enabled; }
    // Switches every domain off, from domain 1 on when keepDomain0 is set.
    void disableAll(bool keepDomain0);
    // Saves / restores the enabled flags and the active text input. Callers pair them.
    void pushState();
    void popState();
    std::size_t stateDepth() const { return stack_.size(); }

    void setActiveTextInput(XConsole* input) { activeTextInput_ = input; }
    XConsole* activeTextInput() const { return activeTextInput_; }
    // A field going away: it stops being active and no saved state will bring it back.
    void forgetTextInput(const XConsole* input);
    void setTextInputMode(bool on) { textInputMode_ = on; }
    bool textInputMode() const { return textInputMode_; }

    // Current modifier state, shared by everything that looks at Shift, Ctrl or Alt.
    bool shift() const { return shift_; }
    bool ctrl() const { return ctrl_; }
    bool alt() const { return alt_; }

    // Wiring by the engine.
    void setCommandTarget(CommandTarget target) { target_ = std::move(target); }
    void setGeometrySource(XCellGeometrySource source) { geometry_ = std::move(source); }
    // The loop's clock, read after a key's commands have run: the repeat delay starts when they are
    // done. Without one the time handed to processEvent() is used.
    void setClock(std::function<std::uint32_t()> clock) { clock_ = std::move(clock); }
    // The array of SDL_GetKeyboardState(), indexed by scancode; taken at construction.
    void setKeyboardState(const Uint8* state) { keyState_ = state; }

    // Key presses and releases, text input, mouse button presses and releases, wheel motion (as
    // buttons 4 and 5, pressed and released) and pointer motion (remembered for the wheel). nowMs is
    // the loop's clock; it starts the repeat of a pressed key. Other events are ignored.
    void processEvent(const SDL_Event& event, std::uint32_t nowMs);
    // Called once per frame with the loop's clock, after the frame's events: fires the repeat of the
    // held key when due. A key whose release was among those events no longer repeats, and the delays
    // count from the end of the key's commands, so that a command that runs longer than the delay
    // (a library scan) is not run again for a key released while it ran.
    void update(std::uint32_t nowMs);
    // Whether update(nowMs) fires a repeat.
    bool repeatDue(std::uint32_t nowMs) const {
        return heldKey_ != SDLK_UNKNOWN && static_cast<std::int32_t>(nowMs - nextRepeat_) >= 0;
    }

    static constexpr std::uint32_t kRepeatDelay = 500;    // ms from press to first repeat
    static constexpr std::uint32_t kRepeatInterval = 30;  // ms between repeats

    // The (code, class) a key press hands to the text input, or false when it hands nothing.
    // code is the descriptor's code (shifted characters already applied).
    static bool charFor(int code, bool shift, bool ctrl, int& outCode, int& outClass);

private:
    struct Domain {
        std::vector<XCommandDef> commands;
        bool enabled = false;
        bool justEnabled = false;
    };
    struct SavedState {
        std::vector<bool> enabled;
        XConsole* textInput = nullptr;
    };
    struct Descriptor {
        bool isKey;
        int code;
        bool shift, ctrl, alt;
        bool press;
    };

    void keyEvent(SDL_Keycode key, bool press);
    // Printable ASCII of a text event (or the held key's repeat) to the active field.
    void typeText(const std::string& utf8);
    // Whether the Alt key held makes this text a shortcut rather than a character (AltGr does not).
    bool altBlocksText(const std::string& utf8) const;
    void buttonEvent(int button, bool press, int pixelX, int pixelY);
    void dispatch(const Descriptor& d, int pixelX, int pixelY);
    void correctModifiers();
    bool keyDown(SDL_Scancode code) const;
    void clearJustEnabled();

    std::vector<Domain> domains_;
    bool anyJustEnabled_ = false;
    std::vector<SavedState> stack_;
    XConsole* activeTextInput_ = nullptr;
    bool textInputMode_ = false;
    bool shift_ = false;
    bool ctrl_ = false;
    bool alt_ = false;

    CommandTarget target_;
    XCellGeometrySource geometry_;
    std::function<std::uint32_t()> clock_;
    const Uint8* keyState_ = nullptr;
    int pointerX_ = 0;  // pixels, last known pointer position
    int pointerY_ = 0;

    SDL_Keycode heldKey_ = SDLK_UNKNOWN;  // the key that repeats, SDLK_UNKNOWN for none
    std::uint32_t nextRepeat_ = 0;
    SDL_Keycode pressedKey_ = SDLK_UNKNOWN;  // the last key pressed other than a modifier
    std::string heldText_;                   // what the held key typed, typed again by its repeats
    bool textBlocked_ = false;               // the held key opened or closed a field: its text is dropped
    bool systemRepeat_ = false;              // the last press was the system's repeat: its text is dropped
};
