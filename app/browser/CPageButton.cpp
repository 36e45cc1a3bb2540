/*
 * Scrolls the list by as many rows as the panel shows, towards the end or the start by the sign it
 * passes to scrollBy.
 */
#include "app/browser/CPageButton.h"

#include "app/browser/CImages.h"
#include "app/commands/CommandTable.h"

namespace {
constexpr int kUpGlyph = 24;
constexpr int kDownGlyph = 25;
}  // namespace

CPageButton::CPageButton(CImages* panel, bool down, int x, int y)
    : CTextButton(panel, XPoint{x, y}, 1, 0, "", 0, false, false, down ? kDownGlyph : kUpGlyph),
      pageDown(down),
      panel_(panel) {
    // Stays hidden until layoutEntries finds that there is something to page to.
    setHidden(true);
}

bool CPageButton::input(const XCommand& command) {
    if (!isVisible()) return false;
    const bool key = command.id == (pageDown ? Cmd::browse_pgdn : Cmd::browse_pgup);
    if (command.id != Cmd::lmb && !key) return false;
    const int page = panel_->listRows();
    panel_->scrollBy(pageDown ? page : -page);
    return true;
}
