// CConfirm: the "Are you sure?" dialog, asked before exiting or reloading the image files while
// images have unsaved changes (and confirmUnsavedChanges is on), and before an export replaces a file
// the program did not write.
// Owned by the root console; the program controller opens and closes it (toggleConfirmDialog), which
// also switches the command domains so that only Enter and Escape act while it is open.
// Its "OK" and "Cancel" buttons (children) act as Enter and Escape do.
// Coordinates: base cells; 33 by 6, centred over the canvas view across and in the window down.
// Errors: none. Threading: main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/Console.h"

class CConfirm : public Console {
public:
    enum Mode : int { EXIT = 0, RELOAD = 1, REPLACE = 2 };
    static constexpr int kWidth = 33;
    static constexpr int kHeight = 6;

    // confirm carries out the dialog's mode once the user agrees; cancel closes it.
    CConfirm(XConsole* owner, int canvasX, int canvasWidth, int windowHeight);

    // Sets the mode and the number of unsaved images the text names (shown as at most 9).
    void start(Mode mode, int unsavedImages);
    // REPLACE: the question names the file (its last part, when the whole path does not fit).
    void startReplace(const std::string& file);
    Mode mode() const { return mode_; }
    // The question as drawn, e.g. "Exit with 3 unsaved images?" or "Replace images/art.ans?".
    std::string text() const;

    void setActions(std::function<void(Mode)> confirm, std::function<void()> cancel) {
        confirm_ = std::move(confirm);
        cancel_ = std::move(cancel);
    }

    bool input(const XCommand& command) override;
    void draw() override;

private:
    Mode mode_ = EXIT;
    int unsaved_ = 0;
    std::string file_;
    std::function<void(Mode)> confirm_;
    std::function<void()> cancel_;
};
