// CFilename: the "Enter Name" dialog that names the edited image (first save, rename, after a
// duplication) or the current palette. Enter with a name hands it to the naming action; an empty
// name, Escape or a successful naming closes the dialog.
// Ownership: a child of the root console; owns its entry field. The program controller opens and
// closes it (with the command-domain changes); the naming actions are the controller's.
// Coordinates: base cells; 25 x 3, centred in the window.
// Errors: refusals come from the naming action (on the message line); the dialog then stays open.
// Threading: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/CTextInput.h"
#include "engine/Console.h"

class CFilename : public Console {
public:
    static constexpr int kWidth = 25;
    static constexpr int kHeight = 3;
    static constexpr int kMaxLength = 200;
    static constexpr int kShown = 22;  // characters shown around the cursor

    struct Actions {
        // Names the edited image; true when the dialog may close (it may already have been closed).
        std::function<bool(const std::string& name, bool byDuplication)> nameImage;
        std::function<void(const std::string& name)> namePalette;
        std::function<void()> close;  // the controller's closing toggle
        std::function<std::uint32_t()> now;  // the engine clock, for the blinking cursor
    };

    CFilename(XConsole* root, int windowWidth, int windowHeight, Actions actions);

    // Starts the dialog: the entry holds text (empty for a first name) and takes the keyboard.
    void open(bool palette, bool byDuplication, const std::string& text);
    bool paletteMode() const { return palette_; }
    bool byDuplication() const { return byDuplication_; }
    CTextInput& entry() const { return *entry_; }
    // The part of the entry text drawn, and the column of the cursor within it.
    std::string shownText(int& cursorColumn) const;

    bool input(const XCommand& command) override;
    void draw() override;

private:
    void finished(bool cancelled);
    void close();

    Actions actions_;
    CTextInput* entry_ = nullptr;
    bool palette_ = false;
    bool byDuplication_ = false;
};
