// CResize: the "Dimensions" dialog that resizes the edited image: a width and a height field (digits
// only, at most 2500) and the "OK" and "Cancel" buttons.
// Ownership: a child of the root console; owns its fields and buttons. The program controller opens
// and closes it (with the command-domain changes) and supplies the resize itself.
// Coordinates: base cells; 15 x 8, centred in the window.
// Errors: none; a 0 in either field leaves the image as it is. Threading: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/ui/CActionButton.h"
#include "engine/CTextInput.h"
#include "engine/Console.h"

// A number field of the dialog: shows its number, or while edited the typed text and a blinking "_".
class CButtonWidthHeight : public CTextInput {
public:
    static constexpr int kMaxNumber = 2500;

    CButtonWidthHeight(XConsole* dialog, int y, std::function<std::uint32_t()> now);

    int number() const { return number_; }
    void setNumber(int n) { number_ = n; }
    bool editing() const { return getState() != STATE_IDLE; }
    // Takes the keyboard with an empty text.
    void startEditing() { beginEntry(); }

    bool input(const XCommand& command) override;
    bool gainHoverFocus() override;
    void loseHoverFocus() override;
    void draw() override;

private:
    void finished(bool cancelled);

    std::function<std::uint32_t()> now_;
    int number_ = 0;
    bool hovered_ = false;
};

// "OK" or "Cancel" on the dialog's bottom row.
class CButtonResizeDone : public CActionButton {
public:
    CButtonResizeDone(XConsole* dialog, int x, const std::string& label, std::function<void()> action)
        : CActionButton(dialog, {x, 6}, static_cast<int>(label.size()), 0, label, std::move(action)) {}
};

class CResize : public Console {
public:
    static constexpr int kWidth = 15;
    static constexpr int kHeight = 8;

    struct Actions {
        std::function<void(int width, int height)> resize;  // the image resize with its undo record
        std::function<void()> close;                        // the controller's closing toggle
        std::function<std::uint32_t()> now;                 // the engine clock, for the blinking cursor
    };

    CResize(XConsole* root, int windowWidth, int windowHeight, Actions actions);

    // Fills the fields with the image's size.
    void start(int width, int height);
    CButtonWidthHeight& widthField() const { return *width_; }
    CButtonWidthHeight& heightField() const { return *height_; }
    // resize_ok and "OK": resizes to the fields' numbers and closes.
    void confirm();

    bool input(const XCommand& command) override;
    void draw() override;

private:
    void close();

    Actions actions_;
    CButtonWidthHeight* width_ = nullptr;
    CButtonWidthHeight* height_ = nullptr;
};
