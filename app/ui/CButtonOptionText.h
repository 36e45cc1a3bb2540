// CButtonOptionText: a row of the options menu that edits a number (a digits-only field), edits the
// image folder (a path, started from the current one and scrolled to its cursor), or shows a name
// (skin, font set, palette) and opens the list to choose another. A click starts the entry, or opens
// the list; the row's update applies the confirmed entry through the key's value rule, stores it and
// shows the stored value.
// Ownership: a child of the options menu, which it borrows (hovered key, host, lists).
// Coordinates: one row of the menu, at the widget column.
// Errors: a key without a value rule is logged as ERROR and changes nothing. Threading: main thread only.
#pragma once

#include <string>

#include "engine/CTextInput.h"

class COptions;

class CButtonOptionText : public CTextInput {
public:
    CButtonOptionText(COptions& menu, int key, int y, int width, const std::string& value);

    bool gainHoverFocus() override;
    void loseHoverFocus() override;
    bool input(const XCommand& command) override;
    void update() override;
    void draw() override;

    bool opensList() const;
    bool editsPath() const;
    bool editing() const { return state != STATE_IDLE; }
    // Ends an entry in progress without storing it (the menu is going away).
    void abandonEntry();

    int configKey;
    std::string valueText;  // shown while not editing
    bool hovered = false;

private:
    void confirmEntry();
    void confirmPath();

    COptions& menu_;
};
