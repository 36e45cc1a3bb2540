#include "app/ui/CCommands.h"

#include <algorithm>
#include <utility>

#include "app/commands/CommandTable.h"
#include "app/ui/CSkinList.h"
#include "app/ui/Version.h"

CCommands::CCommands(XConsole* owner, int width, int height, std::function<void()> close)
    : Console(owner, width, height, 0, 0, 0, true, 15), close_(std::move(close)) {}

void CCommands::setRows(std::span<const HelpRow> rows) {
    rows_.clear();
    for (const HelpRow& row : rows) rows_.push_back({row.keys, row.action});
}

bool CCommands::input(const XCommand& command) {
    if (isHidden()) return false;
    switch (command.id) {
        case Cmd::lmb:
        case Cmd::esc:
        case Cmd::rmb:
        case Cmd::close_help1:
            if (close_) close_();
            return true;
        default:
            return false;
    }
}

void CCommands::draw() {
    if (isHidden()) return;
    const int w = getWidth();
    const int h = getHeight();
    const int middle = w / 2;
    // The divider sits in the middle column, or as far left as the longest description needs to show
    // whole right of it (the key hints are short enough for the narrower left side).
    int divider = middle;
    for (const Row& row : rows_) {
        if (!row.action.empty()) divider = std::min(divider, w - 2 - static_cast<int>(row.action.size()));
    }
    divider = std::max(divider, 0);
    const XColor& text = CSkinList::color(SKIN_LABEL);
    fillBack(CSkinList::color(SKIN_BACK));
    clearGlyphs();
    setForeColor(text);
    print(middle, 0, ALIGN_CENTER, std::string(kProductName) + " " + kVersionText);
    print(middle, 1, ALIGN_CENTER, kCreditsText);
    for (int y = 3; y <= h - 4; ++y) putGlyph(divider, y, 179, CSkinList::color(SKIN_FIELD_BACK));

    // The table runs from row 2 to just above the manual hint on the bottom row; when the window is
    // too short for all of it, the leading spacer rows give way first so no entry is lost.
    int first = 0;
    while (first < static_cast<int>(rows_.size()) &&
           kTableTop + static_cast<int>(rows_.size()) - first > h - 1 &&
           rows_[static_cast<std::size_t>(first)].keys.empty() &&
           rows_[static_cast<std::size_t>(first)].action.empty()) {
        ++first;
    }
    for (int i = first, y = kTableTop; i < static_cast<int>(rows_.size()) && y < h - 1; ++i, ++y) {
        const Row& row = rows_[static_cast<std::size_t>(i)];
        if (row.keys.empty()) continue;
        if (row.action.empty()) {
            setForeColor(CSkinList::color(SKIN_HEADING));
            print(divider + 2, y, row.keys);
        } else {
            setForeColor(text);
            print(divider - 2, y, ALIGN_RIGHT, row.keys);
            print(divider + 2, y, row.action);
        }
    }
    setForeColor(text);
    print(middle, h - 1, ALIGN_CENTER, kManualHint);
}
