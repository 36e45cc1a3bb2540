// CTextInput: the text, cursor and editing rules of a one-line entry field. The command manager hands
// it typed characters (with their class) while it is the active text input; the dialogs deriving it
// draw it and react to its state or its finish callback.
// Owned by its parent console (a free field hangs hidden under the root). Reads the command manager
// (Ctrl state, domains), the clipboard (paste) and the cursor (hidden while typing) through their
// process-wide instances; each may be absent, which only disables what needs it.
// Errors: none; refused characters are dropped silently. Threading: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Console.h"

class CTextInput : public Console {
public:
    enum State : std::int32_t {
        STATE_IDLE = 0,
        STATE_ACTIVE = 1,
        STATE_CONFIRMED = 2,       // Enter
        STATE_CTRL_CONFIRMED = 3,  // Ctrl+Enter
        STATE_CANCELLED = 4,       // Escape
    };
    using OnFinish = std::function<void(bool cancelled)>;
    using OnUpDown = std::function<void(bool up)>;

    // A free field: hidden, 1 x 1, at (0, 0) under the engine's root console, font slot 0.
    explicit CTextInput(bool rejectFileChars, OnFinish onFinish = {}, OnUpDown onUpDown = {});
    // A visible field of width x 1 cells.
    CTextInput(XConsole* parent, int x, int y, int width, int fontSlot, bool hidden, bool rejectFileChars,
               OnFinish onFinish = {}, OnUpDown onUpDown = {});

    void inputChar(int code, int charClass) override;

    void reset();
    void activate() { state = STATE_ACTIVE; }
    void setMaxLength(int n) { maxLength = n; }
    void setDigitsOnly(bool b) { digitsOnly = b; }
    void setText(const std::string& t);
    void dropNextChar() { skipNextChar = true; }
    // Takes the keyboard: saves the command state, keeps only domain 0, hides the mouse cursor and
    // starts from an empty text. Does nothing unless idle.
    void beginEntry();
    // Gives the keyboard back and restores the saved command state.
    void endEntry();

    const std::string& getText() const { return text; }
    int getCursor() const { return cursor; }
    int getState() const { return state; }

    std::string text;
    std::int32_t cursor = 0;     // insertion index, 0..length
    bool rejectFileChars;        // refuse / \ : * ? " < > ` |
    std::int32_t maxLength = 0;  // characters; 0 = unlimited
    bool digitsOnly = false;
    OnFinish onFinish;
    std::int32_t state = STATE_IDLE;
    OnUpDown onUpDown;
    bool skipNextChar = false;

private:
    void paste();
    void special(int code, bool ctrl);
    bool refused(int code, int charClass) const;
};
