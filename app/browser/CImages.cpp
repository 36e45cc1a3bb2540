/*
 * Scans the image folders into a list of entries and turns browse commands into scrolling,
 * selecting and opening. loadConfig has to run first: it creates the buttons, the long-name
 * consoles and entry 0, which the other methods use without a check. The vector `entries` and
 * list_ run in parallel, so insertEntry and removeEntry change both at the same index. list_ works
 * out where a command leads, and layoutEntries turns its state into shown and hidden rows. Opening
 * an image swaps it in through the host before its row is selected.
 */
#include "app/browser/CImages.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/browser/CImageLongname.h"
#include "app/browser/CImagesReloadButton.h"
#include "app/browser/CPageButton.h"
#include "app/browser/CPathButton.h"
#include "app/browser/ImageList.h"
#include "app/browser/LibraryNames.h"
#include "app/commands/CommandTable.h"
#include "engine/CTextButton.h"
#include "engine/JLog.h"
#include "engine/TextData.h"
#include "engine/XCursor.h"

namespace {

void sortWithoutCase(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), lessWithoutCase);
}

const char* const kDefaultRoot = "images";

// Code page 437 box pieces of the panel frame.
enum FrameGlyph : int {
    kTopLeft = 218,
    kHorizontal = 196,
    kTopRight = 191,
    kVertical = 179,
    kBottomLeft = 192,
    kBottomRight = 217,
    kOpenLeft = 180,
    kOpenRight = 195,
};

}  // namespace

CImages::CImages(XConsole* parentConsole, BrowserSettings& settings, const DocumentSettings& documentSettings,
                 BrowserHost& host)
    : Console(parentConsole, kWidth, settings.panelHeight, 0, 0),
      settings_(&settings),
      documentSettings_(&documentSettings),
      host_(&host) {}

bool CImages::loadConfig() {
    XResourceMgr* resources = XResourceMgr::instance();
    if (settings_->baseImagePath.empty()) settings_->baseImagePath = kDefaultRoot;
    // The default library folder is made on a first start, before it is checked: without it the first
    // save of the blank image would fail. A configured folder that is missing is the user's to fix.
    std::error_code madeError;
    // The error_code overloads report failure without throwing. create_directory returns true only
    // when it made the folder, so a failure skips the log line and is caught by the directory
    // check below.
    if (settings_->baseImagePath == kDefaultRoot && !std::filesystem::exists(kDefaultRoot, madeError) &&
        std::filesystem::create_directory(kDefaultRoot, madeError)) {
        VOK::log().info(std::string("Created image folder ") + kDefaultRoot, "loadConfig()");
    }
    if (resources == nullptr || !resources->isDirectory(settings_->baseImagePath)) {
        VOK::log().error(std::string("[baseImagePath] specifies an invalid directory, using default (") +
                             kDefaultRoot + ")",
                         "loadConfig()");
        // The default is stored rather than an empty text, so the value saved at exit names the folder
        // actually used and reads back without a message.
        settings_->baseImagePath = kDefaultRoot;
    }
    const int h = getHeight();
    // The page buttons must exist before layoutEntries runs at the end, since it shows or hides
    // both.
    pageUp_ = new CPageButton(this, false, 15, 0);
    pageDown_ = new CPageButton(this, true, 15, h - 1);
    reload_ = new CImagesReloadButton(this, 2, h - 1);
    rootPath = settings_->baseImagePath;

    std::vector<XResourceMgr::FolderNode> nodes;
    if (resources != nullptr) resources->listTree(rootPath, kImageExtension, nodes);
    for (const auto& node : nodes) addFolderNode(node, 1, false);
    // Taken between the two passes: failed imports are removed again, so a larger count afterwards
    // means that at least one import succeeded. The start-up entry is inserted only after that
    // comparison, or it would count as an import.
    const std::size_t listed = entries.size();

    if (resources != nullptr) {
        // Pictures of other programs become images of their own on this scan, .vl twins on the next.
        std::vector<XResourceMgr::FolderNode> imports;
        for (const char* extension : {"ans", "ANS", "xb", "XB", "bin", "BIN"}) {
            resources->listTree(rootPath, extension, imports);
        }
        for (const auto& node : imports) addFolderNode(node, 1, true);
    }
    // The list is always complete, start-up entry and long names included, even when imports were
    // made: an import whose twin cannot be written is imported again by the next scan, and that list
    // is the one the program keeps.
    const bool imported = entries.size() > listed;

    // Inserted at 0 after the scan, which moves the scanned entries down by one. It is made
    // without a history of its own, as hasUnsavedChanges takes an image entry with no parkedUndo
    // for the edited one.
    CPathButton* startup = insertEntry(0, rootPath + "/" + kUnnamedImage + "." + kImageExtension, 0, false);
    startup->selected = true;
    list_.firstShown = 0;
    list_.currentEntry = 0;
    list_.previousEntry = -1;
    hoverLongName_ = new CImageLongname(this);
    currentLongName_ = new CImageLongname(this);
    layoutEntries();
    return imported;
}

void CImages::addFolderNode(const XResourceMgr::FolderNode& listed, int depth, bool importPass) {
    // Depth starts at 1 and grows by one per level, so a node at depth 5 is dropped together with
    // everything below it.
    if (depth > kMaxDepth) return;
    // The file system lists capitals before small letters; people look for "apple" beside "Apricot".
    XResourceMgr::FolderNode node = listed;
    sortWithoutCase(node.files);
    std::sort(node.subfolders.begin(), node.subfolders.end(),
              [](const XResourceMgr::FolderNode& a, const XResourceMgr::FolderNode& b) {
                  return lessWithoutCase(a.path, b.path);
              });
    for (const std::string& file : node.files) {
        const std::string path = node.path + "/" + file;
        if (importPass) {
            // For "images/a.ans" this looks for "images/a.vl". The image pass has already run, so
            // a picture whose twin is listed is not imported again.
            std::string imported = path;
            replaceExtension(imported, std::string(".") + kImageExtension);
            if (findEntryByPath(imported)) continue;
        }
        CPathButton* entry = insertEntry(entryCount(), path, depth);
        const bool ok = importPass ? entry->initImport() : entry->init();
        if (!ok) {
            // The entry was appended just above, so the last index is the one that failed to load.
            removeEntry(entryCount() - 1);
        } else {
            entry->onDisk = !importPass;
        }
    }
    for (const auto& sub : node.subfolders) {
        // Whole paths are compared: with "old" in ignorePath, "images/old" and "images/x/old" are
        // left out with all they contain, while "images/older" stays.
        const bool ignored =
            std::any_of(settings_->ignorePath.begin(), settings_->ignorePath.end(),
                        [&](const std::string& v) { return sub.path == node.path + "/" + v; });
        if (ignored) continue;
        // The image pass has already listed the folders. Adding them again here would also make
        // loadConfig report imports where there were none.
        if (!importPass) insertEntry(entryCount(), sub.path + "/", depth);
        addFolderNode(sub, depth + 1, importPass);
    }
}

CPathButton* CImages::insertEntry(int index, const std::string& path, int depth, bool withHistory) {
    auto* entry = new CPathButton(this, path, depth, *documentSettings_, withHistory);
    // An index equal to entryCount() appends; anything beyond that is out of range.
    entries.insert(entries.begin() + index, entry);
    list_.insert(index, entry->row);
    return entry;
}

void CImages::removeEntry(int index) {
    CPathButton* entry = entries[static_cast<std::size_t>(index)];
    // The entry leaves the list before it is deleted, so `entries` never holds a pointer to a
    // destroyed button.
    entries.erase(entries.begin() + index);
    list_.erase(index);
    delete entry;  // takes itself out of the subconsoles
}

bool CImages::findEntryByPath(const std::string& path) const {
    // Compares the text of the paths, so another spelling of the same file does not match.
    return std::any_of(entries.begin(), entries.end(),
                       [&](const CPathButton* e) { return e->imagePath() == path; });
}

const std::string& CImages::currentPath() const { return current()->imagePath(); }
bool CImages::currentIsUnnamed() const { return current()->entry.isUnnamed(); }
bool CImages::currentHasUnsavedChanges() const { return hasUnsavedChanges(current()); }

bool CImages::hasUnsavedChanges(const CPathButton* entry) const {
    if (entry->isFolder()) return false;
    // A parked image carries its own history. An image without one is taken for the edited image,
    // whose history is fetched from the canvas through the host; with no hook or no canvas the
    // answer is false.
    if (entry->entry.parkedUndo) return entry->entry.parkedUndo->hasUnsavedProgress();
    const UndoHistory* edited = host_->editedHistory ? host_->editedHistory() : nullptr;
    return edited != nullptr && edited->hasUnsavedProgress();
}

int CImages::imageCount() const { return list_.imageCount(); }

int CImages::unsavedCount() const {
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [this](const CPathButton* e) { return hasUnsavedChanges(e); }));
}

int CImages::indexOf(const CPathButton* entry) const {
    const auto it = std::find(entries.begin(), entries.end(), entry);
    return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

int CImages::lastShown() const {
    for (int i = entryCount() - 1; i >= 0; --i) {
        if (!entries[static_cast<std::size_t>(i)]->isHidden()) return i;
    }
    return -1;
}

// ---- Layout and scrolling ----

void CImages::layoutEntries() {
    // Rows 0 and H-1 belong to the frame. With a height of 57, entries fill rows 1 to 55, and with
    // firstShown at 10, entry 10 lands on row 1 unless it is collapsed away.
    int row = 1;
    const int lastRow = getHeight() - 2;
    for (int i = 0; i < entryCount(); ++i) {
        CPathButton* e = entryAt(i);
        if (i < list_.firstShown || e->row.hiddenByCollapse || row > lastRow) {
            e->setHidden(true);
            // The loop goes on past the last row, because entries further down may still be shown
            // from an earlier layout and must be hidden.
            continue;
        }
        e->moveTo(1, row++);
        e->setHidden(false);
    }
    // Hover follows the entries that moved under the pointer.
    if (XCursor* cursor = XCursor::instance()) cursor->updateHoverFocus();
    pageUp_->setHidden(list_.firstShown == 0);
    // Asks where a scroll by one row would lead; if the list would stay put, there is nothing more
    // below and the button goes.
    pageDown_->setHidden(list_.scrollTarget(1, listRows()) == list_.firstShown);
}

void CImages::scrollBy(int n) {
    if (n == 0) return;
    const int first = list_.scrollTarget(n, listRows());
    if (first == list_.firstShown) return;
    list_.firstShown = first;
    layoutEntries();
}

// ---- Selecting and opening ----

void CImages::selectEntry(int index) {
    list_.previousEntry = list_.currentEntry;
    currentLongName_->hide();
    // current() indexes without a check, so the old index is tested first.
    if (list_.currentEntry >= 0 && list_.currentEntry < entryCount()) current()->selected = false;
    list_.currentEntry = index;
    CPathButton* e = current();
    e->selected = true;
    // The row is brought into view before the long name is shown, as that name sits directly right
    // of its entry.
    ensureVisible(index);
    if (!e->nameFits()) currentLongName_->showFor(e, e->longNameRest());
}

bool CImages::openEntry(CPathButton* entry) {
    if (entry == nullptr || entry->isFolder()) return false;
    // A file that was never opened is read now; if it has since become unreadable the edited image
    // stays, and the log says why, as the scan would have.
    if (!entry->entry.loadParkedCells()) {
        host_->message("Unable to read " + entry->imageName() + ", see the log");
        return false;
    }
    // The outgoing entry is fetched while currentEntry still names it, and its offset is read
    // before moveArt puts the canvas at the new image's offset.
    CPathButton* old = current();
    if (host_->artOffset) {
        const XPoint at = host_->artOffset();
        old->entry.parkedOffset = {at.x, at.y};
    }
    if (host_->swapImages) host_->swapImages(old->entry, entry->entry);
    selectEntry(indexOf(entry));
    if (host_->moveArt) host_->moveArt(XPoint{entry->entry.parkedOffset.x, entry->entry.parkedOffset.y});
    return true;
}

void CImages::ensureVisible(int index) {
    list_.bringIntoView(index, listRows());
    layoutEntries();
}

void CImages::openOrShow(int index) {
    // A negative index stands for no target and is ignored.
    if (index < 0) return;
    // The current entry is only brought into view; openEntry makes no such test and would swap the
    // image with itself.
    if (index == list_.currentEntry) {
        ensureVisible(index);
    } else {
        openEntry(entryAt(index));
    }
}

bool CImages::input(const XCommand& command) {
    if (!isVisible()) return false;
    // The subconsoles get the command first, and the panel handles only what they leave.
    if (Console::input(command)) return true;
    if (ImageList::isNavigation(command.id)) {
        openOrShow(list_.navigationTarget(command.id));
        return true;
    }
    switch (command.id) {
        case Cmd::browse_scrolu:
            // A positive count moves toward the end of the list. The lower bound of 1 keeps a rate
            // of 0 from stopping the wheel and a negative one from reversing it.
            scrollBy(std::max(1, settings_->browserScrollRate));
            return true;
        case Cmd::browse_scrold:
            scrollBy(-std::max(1, settings_->browserScrollRate));
            return true;
        case Cmd::browse_ren_kb:
            // The key press is passed on as a rename of the current entry, with kKeyPosition in
            // place of a pointer cell.
            return current()->input(
                XCommand{Cmd::browse_rename, XCommand::kKeyPosition, XCommand::kKeyPosition});
        case Cmd::browse_dircol:
        case Cmd::browse_direxp: {
            // collapseAll takes true for collapse and false for expand; its result decides whether
            // the rows are laid out again.
            if (list_.collapseAll(command.id == Cmd::browse_dircol)) layoutEntries();
            return true;
        }
        case Cmd::browse_reload:
            files_.requestReload();
            return true;
        default:
            break;
    }
    if (command.id >= Cmd::layer_act1 && command.id <= Cmd::layer_act9) {
        // The subtraction makes the layer 0-based: layer_act1 gives 0 and layer_act9 gives 8. This
        // needs the nine command ids to stay consecutive and in order.
        if (host_->activateLayer) host_->activateLayer(command.id - Cmd::layer_act1);
        return true;
    }
    return false;
}

void CImages::setRows(int rows) {
    // Four rows leave two for the list between the frame rows.
    rows = std::max(4, rows);
    if (rows == getHeight()) return;
    // Stored in the settings because the constructor takes its height from there, so a panel built
    // later gets the same size.
    settings_->panelHeight = rows;
    resize(kWidth, rows);
    pageDown_->moveTo(15, rows - 1);
    reload_->moveTo(2, rows - 1);
    layoutEntries();
    // layoutEntries keeps firstShown, so after shrinking the current entry could lie below the
    // last row; this scrolls it back into view.
    if (list_.currentEntry >= 0) ensureVisible(list_.currentEntry);
}

void CImages::draw() {
    const int h = getHeight();
    fillBack(CTextButton::skinColor(0));
    clearGlyphs();
    const XColor frame = CTextButton::skinColor(1);
    const XColor back = CTextButton::skinColor(0);
    drawFrame(frame, back, kTopLeft, kTopRight, kBottomLeft, kBottomRight, kVertical, kVertical, kHorizontal,
              kHorizontal);
    putGlyph(1, 0, kOpenLeft, frame, back, BLEND_SET);
    setForeColor(CTextButton::skinColor(2));
    print(2, 0, "Images");
    putGlyph(8, 0, kOpenRight, frame, back, BLEND_SET);
    // Cuts the gaps for the page buttons at column 15 and the reload button at column 2, each one
    // column right of the point listed. The positions repeat those in loadConfig and setRows, so
    // they have to change together.
    for (const XPoint& at : {XPoint{14, 0}, XPoint{14, h - 1}, XPoint{1, h - 1}}) {
        putGlyph(at.x, at.y, kOpenLeft, frame, back, BLEND_SET);
        putGlyph(at.x + 1, at.y, 32, frame, back, BLEND_SET);
        putGlyph(at.x + 2, at.y, kOpenRight, frame, back, BLEND_SET);
    }
    // Drawn last, so that the entries and buttons land on top of the background and frame.
    drawSubconsoles();
}
