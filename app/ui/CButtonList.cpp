/*
 * Builds a framed list from the names belonging to the opening row's key, one child console per
 * name, and shows a scrolling window of them. Construction saves the command state and leaves just
 * the modal domain enabled; close() restores it. A click reaches an entry, which calls choose() to
 * update the row, pass the name to the menu and close. The list hides itself on closing, and
 * closed() tells the menu that it is finished.
 */
#include "app/ui/CButtonList.h"

#include <algorithm>

#include "app/commands/CommandTable.h"
#include "app/ui/CButtonListOption.h"
#include "app/ui/CButtonOptionText.h"
#include "app/ui/COptions.h"
#include "app/ui/CSkinList.h"
#include "app/ui/OptionRows.h"
#include "app/ui/PanelFrame.h"
#include "engine/JLog.h"
#include "engine/TextData.h"
#include "engine/XCommandMgr.h"
#include "engine/XCursor.h"
#include "engine/XFonts.h"

namespace {

constexpr int kMoreAbove = 30;  // code page 437 triangles
constexpr int kMoreBelow = 31;
constexpr int kFrameSide = 179;

struct Names {
    std::vector<std::string> names;
    std::string current;
    std::string title;
};

// Gathers the names, the current name and the title for one key. An unknown key logs an error and
// returns empty fields, which the constructor turns into a list of the minimum height.
Names namesFor(int key, const OptionsHost& host) {
    Names n;
    switch (key) {
        case OptionRows::kSkin:
            n.title = "Skin";
            for (int i = 0; i < CSkinList::instance().count(); ++i)
                n.names.push_back(CSkinList::instance().at(i).name);
            n.current = CSkinList::instance().current().name;
            break;
        case OptionRows::kFont:
            n.title = "Font";
            if (const XFonts* fonts = XFonts::instance()) {
                for (const auto& set : fonts->sets) {
                    // Font sets marked unavailable are left out, so the index of an entry need not
                    // match the index in the font's sets.
                    if (!set->unavailable) n.names.push_back(set->name);
                }
                if (fonts->currentSet() != nullptr) n.current = fonts->currentSet()->name;
            }
            break;
        case OptionRows::kPalette:
            n = {host.paletteNames(), host.currentPaletteName(), "Palette"};
            break;
        default:
            VOK::log().error("Unknown configType: " + toText(key), "CButtonList()");
            break;
    }
    return n;
}

}  // namespace

CButtonList::CButtonList(COptions& menu, CButtonOptionText& row, int x, int y)
    : Console(&menu, kWidth, 1, x, y), configKey(row.configKey), owner(row), menu_(menu) {
    const OptionsHost& host = menu.host();
    const Names n = namesFor(configKey, host);
    const int count = static_cast<int>(n.names.size());
    // Two rows go to the frame, and the height never falls below them. With 40 names at y 10 of a
    // 30-row menu the height is 20 and 18 names show; a current index of 25 then scrolls to 25 -
    // 18 + 1 = 8, putting that name on the last visible row.
    const int height = std::max(2, std::min(count + 2, menu.getHeight() - y));
    resize(kWidth, height);
    fillBack(CSkinList::color(SKIN_BACK));
    drawPanelFrame(*this, n.title, 0, SKIN_TITLE, SKIN_FRAME);
    int current = -1;
    for (int i = 0; i < count; ++i) {
        const std::string& name = n.names[static_cast<std::size_t>(i)];
        // The first match decides where the list opens, while each entry equal to the current name
        // gets the current colour.
        if (current < 0 && name == n.current) current = i;
        entries_.push_back(new CButtonListOption(*this, 1 + i, name, name == n.current));
    }
    // Without the room for every name the list scrolls; it opens with the current name in view.
    scrollTo(current < 0 ? 0 : current - visibleRows() + 1);

    if (XCommandMgr* mgr = XCommandMgr::instance()) {
        // This push is matched by the single pop in close(); the state must be saved before the
        // domains are disabled.
        mgr->pushState();
        mgr->disableAll(false);
        if (mgr->domainCount() > DOMAIN_MODAL) mgr->enableDomain(DOMAIN_MODAL, true);
    }
}

// Restores the command state even if the list is destroyed while still open.
CButtonList::~CButtonList() { close(); }

void CButtonList::scrollTo(int first) {
    const int count = static_cast<int>(entries_.size());
    // The inner max keeps the upper bound at 0 when all names fit, as std::clamp needs bounds in
    // order. With 40 names and 18 rows the last position is 22.
    scroll_ = std::clamp(first, 0, std::max(0, count - visibleRows()));
    for (int i = 0; i < count; ++i) {
        CButtonListOption* entry = entries_[static_cast<std::size_t>(i)];
        const int row = i - scroll_;
        entry->setHidden(row < 0 || row >= visibleRows());
        entry->moveTo(1, 1 + row);
    }
    // Arrows on the right side of the frame tell that more names lie above or below.
    if (visibleRows() < 1) return;
    const XColor frame = CSkinList::color(SKIN_FRAME);
    putGlyph(kWidth - 1, 1, scroll_ > 0 ? kMoreAbove : kFrameSide, frame);
    putGlyph(kWidth - 1, visibleRows(), scroll_ + visibleRows() < count ? kMoreBelow : kFrameSide, frame);
}

bool CButtonList::input(const XCommand& command) {
    if (isHidden()) return false;
    // Entries see the command first, so a click on a name is handled before the list's own closing
    // and scrolling commands.
    if (Console::input(command)) return true;
    switch (command.id) {
        case Cmd::rmb_modal:
        case Cmd::close_modal:
            close();
            return true;
        case Cmd::scroll_modal_up:
            scrollTo(scroll_ - 1);
            return true;
        case Cmd::scroll_modal_down:
            scrollTo(scroll_ + 1);
            return true;
        default:
            return false;
    }
}

void CButtonList::update() {
    if (isHidden()) return;
    const XCursor* cursor = XCursor::instance();
    // Checked on every update while the list is shown; without a cursor the list closes too.
    if (cursor == nullptr || !containsScreenPoint(cursor->cellPosition())) {
        close();
        return;
    }
    Console::update();
}

void CButtonList::choose(const CButtonListOption& entry) {
    // The row receives the shortened label for display, but the menu receives the full name, which
    // identifies the choice.
    owner.valueText = entry.label;
    menu_.chooseName(configKey, entry.name);
    close();
}

void CButtonList::close() {
    // Closing can be asked for several times, by a choice and again by the destructor; the flag
    // keeps the command state from being popped twice.
    if (closed_) return;
    closed_ = true;
    setHidden(true);
    if (XCommandMgr* mgr = XCommandMgr::instance()) mgr->popState();
}
