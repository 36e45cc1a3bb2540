#include "app/ui/CDraw.h"

namespace {
constexpr int kButtonWidth = 7;
constexpr int kIndicatorColumn = 6;
}  // namespace

CDraw::CDraw(XConsole* sidebar, CCanvas& canvas, int lmbId, FrameDrawer frame)
    : Console(sidebar, 9, 10, 9, 38), canvas_(canvas), frame_(panelFrameOr(std::move(frame))) {
    for (int tool = 0; tool < ToolSelection::kToolCount; ++tool) {
        buttons_[static_cast<std::size_t>(tool)] = new CPanelButton(
            this, {1, 1 + tool}, kButtonWidth, ToolSelection::name(tool), true, 32, lmbId,
            [this, tool] { canvas_.tools().selectTool(canvas_.art(), tool, canvas_.settings().paint); });
    }
}

void CDraw::draw() {
    if (isHidden()) return;
    fillBack(CTextButton::skinColor(0));
    clearGlyphs();
    frame_(*this, "Draw", 0);
    const ToolSelection& selection = canvas_.tools().selection();
    for (int tool = 0; tool < ToolSelection::kToolCount; ++tool)
        buttons_[static_cast<std::size_t>(tool)]->setOn(tool == selection.tool());
    Console::draw();
    // The option indicators go right of the buttons' labels, in the labels' own skin colours (the
    // label starts in column 0), so a selected tool's indicator is as bright as its name.
    for (int tool = 0; tool < ToolSelection::kToolCount; ++tool) {
        const int glyph = ToolSelection::indicatorGlyph(tool, selection.option(tool));
        CPanelButton& button = *buttons_[static_cast<std::size_t>(tool)];
        if (glyph >= 0) button.putGlyph(kIndicatorColumn, 0, glyph, button.getFore(0, 0));
    }
}
