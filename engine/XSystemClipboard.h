// XSystemClipboard: plain text on the operating system's clipboard, through SDL2's clipboard.
// The program's own texts separate lines with a single carriage return; the system's plain text uses
// carriage return + line feed on the way out, and any of CR, LF, CR LF is read back as one CR.
// Borrows the window that owns the clipboard (the engine's window, alive until exit).
// Errors: without a window at construction the clipboard stays uninitialised (ERROR logged) and every
// call returns false; a failed put is logged and returns false.
// Threading: main thread only (the clipboard is served from the event loop).
#pragma once

#include <SDL.h>

#include <string>

class XSystemClipboard {
public:
    explicit XSystemClipboard(SDL_Window* owner);

    // The process-wide clipboard, or nullptr before the engine creates it.
    static XSystemClipboard* instance();
    static void setInstance(XSystemClipboard* clipboard);

    bool initialised() const { return initialised_; }
    // Puts the text up to its first zero byte; every CR becomes CR LF.
    bool putText(const std::string& text);
    // Takes the clipboard's plain text with CRs dropped and LFs turned into CRs. False, and out left
    // untouched, when there is no text.
    bool getText(std::string& out);

    // The two conversions, on their own.
    static std::string toSystem(const std::string& text);
    static std::string fromSystem(const std::string& text);

private:
    bool initialised_ = false;
};
