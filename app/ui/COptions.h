// COptions: the options menu, shown in place of the canvas view while it is open. Ten titled sections
// list the first 26 settings, one row each with its widget (number field, name chooser, colour swatch,
// yes/no switch, glyph swatch); the help box at the bottom shows the help text of the hovered setting.
// Changes go straight into the settings through the host; nothing is written until the program exits.
// The program creates the menu when it is opened and destroys it when it is closed; while it exists
// it is the process-wide open menu (instance()).
// Ownership: owns its rows and an open list; borrows the host, which outlives it. Its parent is the
// root console, in the z-level just above the program console's: a console of level 0 (the sidebar
// containers are) takes the hover wherever the pointer is, so the menu must be searched before them
// and hit-test by its own rectangle to get the pointer over its rows. The program puts it in the
// canvas's place among the root's children, below the dialogs.
// Coordinates: the menu's cells; it stands at (18, 0) of the window, as wide as the canvas view and as
// high as the window.
// Errors: keys without a rule are logged by the rows and lists. Threading: main thread only.
#pragma once

#include <string>
#include <vector>

#include "app/ui/OptionRows.h"
#include "app/ui/OptionsHost.h"
#include "engine/Console.h"

class CButtonList;
class CButtonOptionBinary;
class CButtonOptionColor;
class CButtonOptionGlyph;
class CButtonOptionText;

class COptions : public Console {
public:
    static constexpr int kColumn = 18;
    static constexpr int kZLevel = 11;  // above the program console (10), below the dialogs (20)

    COptions(XConsole* root, int width, int height, OptionsHost& host);
    ~COptions() override;
    COptions(const COptions&) = delete;
    COptions& operator=(const COptions&) = delete;

    // The open menu, or nullptr while none is open.
    static COptions* instance();

    // Draws the titles, labels and section brackets in the current skin's colours; with createRows
    // also makes the widget rows from the current settings (once, when the menu is opened).
    void build(bool createRows);

    bool input(const XCommand& command) override;
    void draw() override;

    // The list of names for a name row, at the row's place.
    void openList(CButtonOptionText& row);
    CButtonList* openListConsole() const { return list_; }
    // A name chosen in a list: stored and made current (skin, font set or palette).
    void chooseName(int key, const std::string& name);
    // Ends an entry in progress and closes an open list, each restoring the command state it saved;
    // the program calls it before it closes the menu.
    void finishModal();

    OptionsHost& host() const { return host_; }
    // The bounds of the canvas size: the desktop in cells of the current font.
    OptionRows::Limits limits() const;
    // The widget row of a key, or nullptr.
    XConsole* row(int key) const;

    int hoveredKey = OptionRows::kNoKey;  // the setting under the mouse; kNoKey: none
    CButtonOptionColor* backgroundButton = nullptr;
    CButtonOptionText* skinEntry = nullptr;
    CButtonOptionText* fontEntry = nullptr;
    CButtonOptionText* paletteEntry = nullptr;
    CButtonOptionGlyph* gridGlyphButton = nullptr;

private:
    void drawHeading(int x, int y, int labelRows, const char* title);
    void createRow(const OptionRows::Row& row, int y);
    void dropClosedList();

    OptionsHost& host_;
    std::vector<XConsole*> rows_;  // child consoles in menu order
    std::vector<CButtonOptionText*> textRows_;
    CButtonList* list_ = nullptr;  // child console while a list exists
};
