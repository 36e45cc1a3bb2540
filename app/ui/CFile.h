// CFile: the Image panel of the sidebar: "New", "Resize", "Save", "Export" and "Exit", each a button
// that hands its command to the program console as if the bound key had been pressed.
// Ownership: a child of the paint container; owns its five buttons.
// Coordinates: panel cells; 9 x 8 at (0, 40) of the sidebar.
// Errors: none; the commands report their own. Threading: main thread only.
#pragma once

#include <functional>

#include "app/ui/CActionButton.h"
#include "engine/Console.h"

class CFile;

// One button of the Image panel: 7 x 1 at column 1, not a toggle; a left click sends its command.
class CButtonFileOption : public CActionButton {
public:
    CButtonFileOption(CFile& panel, int index);
    int index() const { return index_; }

private:
    int index_;
};

class CFile : public Console {
public:
    static constexpr int kWidth = 9;
    static constexpr int kHeight = 8;
    static constexpr int kButtons = 5;
    using Send = std::function<void(int commandId)>;

    CFile(XConsole* sidebar, Send send);
    void draw() override;

    CButtonFileOption& button(int index) const { return *buttons_[index]; }
    // The command the button of that index sends.
    static int commandOf(int index);
    void send(int commandId) const {
        if (send_) send_(commandId);
    }

private:
    Send send_;
    CButtonFileOption* buttons_[kButtons] = {};
};
