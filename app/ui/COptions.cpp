/*
 * Builds the options menu from the section table in OptionRows and passes edits on to the host,
 * the skin list and the engine. The constructor creates no rows: build(true) prints the headings
 * and labels and creates the row widgets, filled with the current values. draw() repaints only the
 * background and the help area, so the printed headings and labels stay from the last build, and a
 * skin change has to print them again. A name list closes first and is deleted later, by
 * dropClosedList(), because it may still be running its own code.
 */
#include "app/ui/COptions.h"

#include <algorithm>

#include "app/commands/CommandTable.h"
#include "app/ui/CButtonList.h"
#include "app/ui/CButtonOptionBinary.h"
#include "app/ui/CButtonOptionColor.h"
#include "app/ui/CButtonOptionGlyph.h"
#include "app/ui/CButtonOptionText.h"
#include "app/ui/CSkinList.h"
#include "engine/JLog.h"
#include "engine/TextData.h"
#include "engine/XCommandMgr.h"
#include "engine/XEngine.h"
#include "engine/XFonts.h"

namespace {

COptions* gOpenMenu = nullptr;

// Code page 437 box corners and lines of the section brackets.
constexpr int kTopCorner = 218;
constexpr int kBottomCorner = 192;
constexpr int kVertical = 179;
constexpr int kHorizontal = 196;

// Gives an empty name when there are no fonts yet or no set is current.
std::string currentFontName() {
    const XFonts* fonts = XFonts::instance();
    return fonts != nullptr && fonts->currentSet() != nullptr ? fonts->currentSet()->name : std::string();
}

}  // namespace

COptions::COptions(XConsole* root, int width, int height, OptionsHost& host)
    : Console(root, width, height, kColumn, 0, 0, false, kZLevel), host_(host) {
    gOpenMenu = this;
}

COptions::~COptions() {
    finishModal();
    // Cleared only if it still points here, so a menu created later stays registered.
    if (gOpenMenu == this) gOpenMenu = nullptr;
}

COptions* COptions::instance() { return gOpenMenu; }

OptionRows::Limits COptions::limits() const {
    OptionRows::Limits l;
    if (const XEngine* engine = XEngine::instance()) {
        // The window is the canvas and the sidebar left of it (the menu's column): the window must fit
        // the desktop, or the next start drops the current font as too large.
        if (engine->glyphWidth() > 0)
            l.maxCanvasWidth = std::max(1, engine->desktopWidth() / engine->glyphWidth() - kColumn);
        if (engine->glyphHeight() > 0) l.maxCanvasHeight = engine->desktopHeight() / engine->glyphHeight();
    }
    return l;
}

// With createRows false only the headings and labels are printed again; the existing row widgets
// and their contents stay.
void COptions::build(bool createRows) {
    clear();
    int x = 1;
    int y = OptionRows::kFirstTitleRow;
    for (const OptionRows::Section& section : OptionRows::sections()) {
        const int n = section.labelRows();
        // The heading goes first because its bottom line shares a row with the last label, which
        // must print over it. With 3 label rows and the title on row 1, the labels take rows 3 to
        // 5, the line is on row 5 and the next title on row 7.
        drawHeading(x, y, n, section.title);
        setForeColor(CSkinList::color(SKIN_LABEL));
        int labelY = y + 2;
        for (const OptionRows::Row& r : section.rows) {
            if (section.named()) {
                // A named section has no labels of its own; its widget sits on the title row.
                if (createRows) createRow(r, y);
                continue;
            }
            if (createRows) createRow(r, labelY);
            print(x + 2, labelY, r.label);
            ++labelY;
        }
        y += n > 0 ? n + 3 : 2;
    }
}

void COptions::drawHeading(int x, int y, int labelRows, const char* title) {
    setForeColor(CSkinList::color(SKIN_HEADING));
    print(x + 1, y, title);
    const XColor line = CSkinList::color(SKIN_FIELD_BACK);
    const int end = labelRows > 0 ? y + labelRows + 1 : y + 1;
    const auto put = [&](int cx, int cy, int glyph) {
        // Cells outside the menu are skipped, so a bracket is cut off where a small menu ends.
        if (contains(cx, cy)) putGlyph(cx, cy, glyph, line);
    };
    put(x, y, kTopCorner);
    for (int row = y + 1; row < end; ++row) put(x, row, kVertical);
    put(x, end, kBottomCorner);
    for (int col = x + 1; col <= x + OptionRows::kSectionWidth; ++col) put(col, end, kHorizontal);
}

// Each widget is given its value here, at creation. Text entries are also listed in textRows_, so
// that finishModal() can reach them without sorting through the other widgets.
void COptions::createRow(const OptionRows::Row& r, int y) {
    XConsole* made = nullptr;
    switch (r.widget) {
        case OptionRows::Widget::Text: {
            auto* text = new CButtonOptionText(*this, r.key, y, r.width, toText(host_.number(r.key)));
            textRows_.push_back(text);
            made = text;
            break;
        }
        case OptionRows::Widget::Name: {
            // Any key other than skin or font counts as the palette, both here and in the choice
            // of the entry field below, so a new name key needs a case in both places.
            const std::string name = r.key == OptionRows::kSkin   ? CSkinList::instance().current().name
                                     : r.key == OptionRows::kFont ? currentFontName()
                                                                  : host_.currentPaletteName();
            auto* text = new CButtonOptionText(*this, r.key, y, r.width, name);
            textRows_.push_back(text);
            (r.key == OptionRows::kSkin   ? skinEntry
             : r.key == OptionRows::kFont ? fontEntry
                                          : paletteEntry) = text;
            made = text;
            break;
        }
        case OptionRows::Widget::Path: {
            auto* text = new CButtonOptionText(*this, r.key, y, r.width, host_.name(r.key));
            textRows_.push_back(text);
            made = text;
            break;
        }
        case OptionRows::Widget::Color:
            made = backgroundButton = new CButtonOptionColor(*this, r.key, y, host_.color(r.key));
            break;
        case OptionRows::Widget::YesNo:
            made = new CButtonOptionBinary(*this, r.key, y, host_.flag(r.key));
            break;
        case OptionRows::Widget::Glyph:
            made = gridGlyphButton = new CButtonOptionGlyph(*this, r.key, y, host_.number(r.key));
            break;
    }
    rows_.push_back(made);
}

XConsole* COptions::row(int key) const {
    for (XConsole* r : rows_) {
        // Text rows and the other rows have no common base that holds the key, so each kind is
        // tried in turn. An unknown key gives nullptr.
        if (auto* text = dynamic_cast<CButtonOptionText*>(r); text != nullptr && text->configKey == key)
            return r;
        if (auto* other = dynamic_cast<COptionRow*>(r); other != nullptr && other->configKey == key) return r;
    }
    return nullptr;
}

bool COptions::input(const XCommand& command) {
    if (isHidden()) return false;
    // The base console comes first, so a row or an open list can take Escape or a right click
    // before it closes the menu.
    if (Console::input(command)) return true;
    if (command.id != Cmd::esc && command.id != Cmd::rmb && command.id != Cmd::options) return false;
    // While a row is being typed into, these keys belong to the entry.
    const XCommandMgr* mgr = XCommandMgr::instance();
    if (mgr != nullptr && mgr->textInputMode()) return false;
    // No member may be touched after this call.
    host_.closeMenu();  // destroys this menu
    return true;
}

void COptions::openList(CButtonOptionText& r) {
    // A list that has closed but not yet been deleted would otherwise block the new one. A list
    // that is still open does block it, so there is at most one.
    dropClosedList();
    if (list_ != nullptr) return;
    const XPoint at = r.getOffset();
    list_ = new CButtonList(*this, r, at.x, at.y);
}

void COptions::chooseName(int key, const std::string& name) {
    switch (key) {
        case OptionRows::kSkin:
            if (const std::optional<int> index = CSkinList::instance().find(name)) {
                // The skin must be current before build(false) below, which reads its colours. An
                // unknown name changes neither skin nor setting.
                CSkinList::instance().setCurrent(*index);
                host_.setName(key, name);
            }
            build(false);
            break;
        case OptionRows::kFont:
            host_.setName(key, name);
            if (XEngine* engine = XEngine::instance()) engine->selectFontSet(name, true);
            break;
        case OptionRows::kPalette:
            host_.setName(key, name);
            host_.selectPalette(name);
            break;
        default:
            VOK::log().error("Unknown configType: " + toText(key), "CButtonListOption::input()");
            break;
    }
}

// Also run by the destructor, while the rows and the list still exist. The list is only closed
// here, not deleted.
void COptions::finishModal() {
    if (list_ != nullptr) list_->close();
    for (CButtonOptionText* text : textRows_) text->abandonEntry();
}

void COptions::dropClosedList() {
    if (list_ == nullptr || !list_->closed()) return;
    // Destroyed here, between frames' events, never from inside its own input or update.
    CButtonList* closed = list_;
    // Cleared before the delete, so list_ never points at a destroyed list.
    list_ = nullptr;
    delete closed;
}

void COptions::draw() {
    if (isHidden()) return;
    dropClosedList();
    fillBack(CSkinList::color(SKIN_BACK));
    const int width = std::max(0, getWidth() - 4);
    const int helpRow = OptionRows::helpRow();
    // Cut to what fits below helpRow. If the menu ends above that row the count is zero or
    // negative, and both the clearing loop and the help text are skipped.
    const int rows = std::min(OptionRows::kHelpRows, getHeight() - helpRow);
    for (int i = 0; i < rows; ++i) clearSpan(OptionRows::kHelpColumn, helpRow + i, width);
    if (hoveredKey != OptionRows::kNoKey && rows > 0) {
        setForeColor(CSkinList::color(SKIN_LABEL));
        printWrapped(OptionRows::kHelpColumn, helpRow, width, rows, ALIGN_LEFT, host_.helpText(hoveredKey));
    }
    Console::draw();
}
