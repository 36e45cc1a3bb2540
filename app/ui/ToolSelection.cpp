/*
 * Remembers the current tool and one option per tool, and steps the option when the current tool
 * is picked again. A constant table indexed by tool number supplies names, state counts and
 * glyphs.
 */
#include "app/ui/ToolSelection.h"

namespace {

struct ToolInfo {
    const char* name;
    int states;
    std::array<int, 4> glyphs;  // indicator per option state; -1 = no indicator
};

// The tool number is the index, so the rows must keep the order of the Tool enum.
constexpr std::array<ToolInfo, ToolSelection::kToolCount> kTools{{
    {"Cell", 2, {196, 197, -1, -1}},
    {"Line", 1, {-1, -1, -1, -1}},
    {"Rect", 2, {255, 254, -1, -1}},
    {"Oval", 2, {255, 254, -1, -1}},
    {"Fill", 2, {43, 42, -1, -1}},
    {"Text", 1, {-1, -1, -1, -1}},
    {"Copy", 2, {99, 120, -1, -1}},
    {"Paste", 4, {32, 29, 18, 43}},
}};

}  // namespace

bool ToolSelection::select(int tool) {
    if (!valid(tool)) return false;
    if (tool != tool_) {
        // A tool comes back with the option it had when it was left.
        tool_ = tool;
        return false;
    }
    if (optionCount(tool) < 2) return false;
    // Paste, with four states, runs 0, 1, 2, 3 and back to 0.
    options_[tool] = (options_[tool] + 1) % optionCount(tool);
    return true;
}

void ToolSelection::setOption(int tool, int state) {
    if (valid(tool) && state >= 0 && state < optionCount(tool)) options_[tool] = state;
}

int ToolSelection::optionCount(int tool) { return valid(tool) ? kTools[tool].states : 1; }

const char* ToolSelection::name(int tool) { return valid(tool) ? kTools[tool].name : ""; }

int ToolSelection::indicatorGlyph(int tool, int state) {
    if (!valid(tool) || state < 0 || state >= kTools[tool].states) return -1;
    return kTools[tool].glyphs[state];
}
