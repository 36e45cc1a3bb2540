// COptionRow: what the swatch and switch rows of the options menu share: the key they edit, their
// hover state (which also names the key whose help the menu shows) and the background they draw on.
// Ownership: a child of the options menu, which it borrows. Coordinates: one row of the menu, at the
// widget column, 3 cells wide. Errors: none. Threading: main thread only.
#pragma once

#include "engine/Console.h"

class COptions;
class OptionsHost;

class COptionRow : public Console {
public:
    static constexpr int kWidth = 3;

    COptionRow(COptions& menu, int key, int y);

    bool gainHoverFocus() override;
    void loseHoverFocus() override;
    // Offered commands: a hidden row declines, children come first, and only a click acts (clicked).
    bool input(const XCommand& command) override;

    int configKey;
    bool hovered = false;

protected:
    virtual void clicked() = 0;
    // The row's background (hovered or not) and the value colour as the fore colour.
    void drawBackground();
    OptionsHost& host() const;
    COptions& menu() const { return menu_; }

private:
    COptions& menu_;
};
