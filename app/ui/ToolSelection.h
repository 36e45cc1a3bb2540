// ToolSelection: the Draw panel's state — the selected tool and one option state per tool — with the
// rule that selecting the tool that is already selected advances its option. Names and option
// indicator glyphs are the panel's button texts.
// Errors: tool numbers outside 0..7 are ignored (select returns false). Threading: main thread only.
#pragma once

#include <array>

class ToolSelection {
public:
    enum Tool : int { CELL = 0, LINE = 1, RECT = 2, OVAL = 3, FILL = 4, TEXT = 5, COPY = 6, PASTE = 7 };
    static constexpr int kToolCount = 8;

    int tool() const { return tool_; }
    int option(int tool) const { return valid(tool) ? options_[tool] : 0; }
    int option() const { return options_[tool_]; }
    // Selects a tool; the selected one instead advances its option (wrapping). True when an option
    // advanced (Line and Text have a single state and never advance).
    bool select(int tool);
    void setOption(int tool, int state);

    static int optionCount(int tool);
    static const char* name(int tool);
    // The glyph in column 6 of the tool's button for an option state; -1 for tools without options.
    static int indicatorGlyph(int tool, int state);

private:
    static bool valid(int tool) { return tool >= 0 && tool < kToolCount; }

    int tool_ = CELL;
    std::array<int, kToolCount> options_{};
};
