/*
 * Builds a column of buttons from one table and turns each click into a command id. A button keeps
 * its index; on a click it looks up the id with commandOf() and hands it to the panel's send(),
 * which drops it when no receiver was given.
 */
#include "app/ui/CFile.h"

#include "app/commands/CommandTable.h"
#include "app/ui/CSkinList.h"
#include "app/ui/PanelFrame.h"

namespace {
struct FileOption {
    int row;
    const char* label;
    int command;
};
// Exit sits one row below the others, apart from the harmless buttons.
constexpr FileOption kOptions[CFile::kButtons] = {{1, "New", Cmd::new_image},
                                                   {2, "Resize", Cmd::resize},
                                                   {3, "Save", Cmd::save},
                                                   {4, "Export", Cmd::export_PNG},
                                                   {6, "Exit", Cmd::quit}};
}  // namespace

CButtonFileOption::CButtonFileOption(CFile& panel, int index)
    : CActionButton(&panel, {1, kOptions[index].row}, 7, 1, kOptions[index].label,
                    [&panel, index] { panel.send(CFile::commandOf(index)); }),
      index_(index) {}

CFile::CFile(XConsole* sidebar, Send send) : Console(sidebar, kWidth, kHeight, 0, 40), send_(std::move(send)) {
    for (int i = 0; i < kButtons; ++i) buttons_[i] = new CButtonFileOption(*this, i);
}

// The index must be 0 to kButtons - 1 and follows the order of kOptions, so 3 gives
// Cmd::export_PNG.
int CFile::commandOf(int index) { return kOptions[index].command; }

void CFile::draw() {
    if (isHidden()) return;
    fillBack(CSkinList::color(SKIN_BACK));
    clearGlyphs();
    drawPanelFrame(*this, "Image");
    Console::draw();
}
