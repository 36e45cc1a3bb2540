// CCommands: the help overlay, a full-window table of the main keys opened with F1, "?" or the info
// panel's "?" button, and closed by the same keys, a click or Escape.
// Owned by the root console; the program controller shows and hides it (toggleHelpOverlay).
// Coordinates: base cells, the whole window.
// Errors: none. Threading: main thread only.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/ui/HelpTable.h"
#include "engine/Console.h"

class CCommands : public Console {
public:
    struct Row {
        std::string keys;    // key hint; a section name when action is empty
        std::string action;  // empty: a section heading, or a spacer when keys is empty too
    };
    static constexpr const char* kManualHint = "(see MANUAL.txt for advanced commands)";
    static constexpr int kTableTop = 2;  // first row of the table

    // Starts hidden; close is what a closing command calls (the controller's toggle).
    CCommands(XConsole* owner, int width, int height, std::function<void()> close);

    void setRows(std::span<const HelpRow> rows);
    const std::vector<Row>& rows() const { return rows_; }

    bool input(const XCommand& command) override;
    void draw() override;

private:
    std::vector<Row> rows_;
    std::function<void()> close_;
};
