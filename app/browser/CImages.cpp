#include "app/browser/CImages.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/browser/CImageLongname.h"
#include "app/browser/CImagesReloadButton.h"
#include "app/browser/CPageButton.h"
#include "app/browser/CPathButton.h"
#include "app/browser/LibraryNames.h"
#include "app/commands/CommandTable.h"
#include "engine/CTextButton.h"
#include "engine/JLog.h"
#include "engine/TextData.h"
#include "engine/XCursor.h"

namespace {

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
    if (resources == nullptr || !resources->isDirectory(settings_->baseImagePath)) {
        VOK::log().error(std::string("[baseImagePath] specifies an invalid directory, using default (") +
                             kDefaultRoot + ")",
                         "loadConfig()");
        settings_->baseImagePath.clear();
    }
    const int h = getHeight();
    pageUp_ = new CPageButton(this, false, 15, 0);
    pageDown_ = new CPageButton(this, true, 15, h - 1);
    reload_ = new CImagesReloadButton(this, 2, h - 1);
    rootPath = settings_->baseImagePath.empty() ? kDefaultRoot : settings_->baseImagePath;
    // The default library folder is made on a first start; without it the first save of the blank
    // image would fail. A configured folder that is missing is the user's to fix (the ERROR above).
    std::error_code madeError;
    if (rootPath == kDefaultRoot && !std::filesystem::exists(rootPath, madeError) &&
        std::filesystem::create_directory(rootPath, madeError)) {
        VOK::log().info(std::string("Created image folder ") + rootPath, "loadConfig()");
    }

    std::vector<XResourceMgr::FolderNode> nodes;
    if (resources != nullptr) resources->listTree(rootPath, kImageExtension, nodes);
    for (const auto& node : nodes) addFolderNode(node, 1, false);
    const std::size_t listed = entries.size();

    if (host_->importAnsi && resources != nullptr) {
        std::vector<XResourceMgr::FolderNode> ansi;
        resources->listTree(rootPath, "ans", ansi);
        resources->listTree(rootPath, "ANS", ansi);
        for (const auto& node : ansi) addFolderNode(node, 1, true);
        if (entries.size() > listed) return true;
    }

    CPathButton* startup = insertEntry(0, rootPath + "/" + kUnnamedImage + "." + kImageExtension, 0, false);
    startup->selected = true;
    firstShown = 0;
    currentEntry = 0;
    previousEntry = -1;
    hoverLongName_ = new CImageLongname(this);
    currentLongName_ = new CImageLongname(this);
    layoutEntries();
    return false;
}

void CImages::addFolderNode(const XResourceMgr::FolderNode& node, int depth, bool importPass) {
    if (depth > kMaxDepth) return;
    for (const std::string& file : node.files) {
        const std::string path = node.path + "/" + file;
        if (importPass) {
            std::string imported = path;
            replaceExtension(imported, std::string(".") + kImageExtension);
            if (findEntryByPath(imported)) continue;
        }
        CPathButton* entry = insertEntry(entryCount(), path, depth);
        const bool ok = importPass ? host_->importAnsi(entry->entry) : entry->init();
        if (!ok) {
            removeEntry(entryCount() - 1);
        } else {
            entry->onDisk = !importPass;
        }
    }
    for (const auto& sub : node.subfolders) {
        const bool ignored =
            std::any_of(settings_->ignorePath.begin(), settings_->ignorePath.end(),
                        [&](const std::string& v) { return sub.path == node.path + "/" + v; });
        if (ignored) continue;
        if (!importPass) insertEntry(entryCount(), sub.path + "/", depth);
        addFolderNode(sub, depth + 1, importPass);
    }
}

CPathButton* CImages::insertEntry(int index, const std::string& path, int depth, bool withHistory) {
    auto* entry = new CPathButton(this, path, depth, *documentSettings_, withHistory);
    entries.insert(entries.begin() + index, entry);
    return entry;
}

void CImages::removeEntry(int index) {
    CPathButton* entry = entries[static_cast<std::size_t>(index)];
    entries.erase(entries.begin() + index);
    delete entry;  // takes itself out of the subconsoles
}

bool CImages::findEntryByPath(const std::string& path) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const CPathButton* e) { return e->imagePath() == path; });
}

const std::string& CImages::currentPath() const { return current()->imagePath(); }
bool CImages::currentIsUnnamed() const { return current()->entry.isUnnamed(); }
bool CImages::currentHasUnsavedChanges() const { return hasUnsavedChanges(current()); }

bool CImages::hasUnsavedChanges(const CPathButton* entry) const {
    if (entry->isFolder()) return false;
    if (entry->entry.parkedUndo) return entry->entry.parkedUndo->hasUnsavedProgress();
    const UndoHistory* edited = host_->editedHistory ? host_->editedHistory() : nullptr;
    return edited != nullptr && edited->hasUnsavedProgress();
}

int CImages::imageCount() const {
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [](const CPathButton* e) { return !e->isFolder(); }));
}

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

// ---- Collapsing, layout and scrolling ----

int CImages::getParentDir(int index) const {
    const int depth = entryAt(index)->depth;
    if (depth <= 1) return -1;
    for (int i = index - 1; i >= 0; --i) {
        if (entryAt(i)->depth == depth - 1) return i;
    }
    VOK::log().error("unable to find parent for buttonIndex " + std::to_string(index),
                     "CImages::getParentDir()");
    return -1;
}

void CImages::applyCollapse() {
    // One pass: the folder entry that contains an entry is the nearest folder above it one level up.
    std::vector<int> openFolders;  // index of the folder entry last seen per depth
    for (int i = 0; i < entryCount(); ++i) {
        CPathButton* e = entryAt(i);
        if (e->isFolder()) {
            e->hiddenByCollapse = false;
            if (static_cast<int>(openFolders.size()) <= e->depth)
                openFolders.resize(static_cast<std::size_t>(e->depth) + 1, -1);
            openFolders[static_cast<std::size_t>(e->depth)] = i;
            continue;
        }
        const int up = e->depth - 1;
        const int folder = e->depth > 1 && up < static_cast<int>(openFolders.size())
                               ? openFolders[static_cast<std::size_t>(up)]
                               : -1;
        e->hiddenByCollapse = folder >= 0 && entryAt(folder)->collapsed;
    }
}

namespace {

// The entries a layout starting at `first` puts on rows: [first, result], at most `rows` of them.
int lastOnRows(const std::vector<CPathButton*>& entries, int first, int rows) {
    int last = -1;
    for (int i = first; i < static_cast<int>(entries.size()) && rows > 0; ++i) {
        if (entries[static_cast<std::size_t>(i)]->hiddenByCollapse) continue;
        last = i;
        --rows;
    }
    return last;
}

}  // namespace

void CImages::layoutEntries() {
    int row = 1;
    const int lastRow = getHeight() - 2;
    for (int i = 0; i < entryCount(); ++i) {
        CPathButton* e = entryAt(i);
        if (i < firstShown || e->hiddenByCollapse || row > lastRow) {
            e->setHidden(true);
            continue;
        }
        e->moveTo(1, row++);
        e->setHidden(false);
    }
    // Hover follows the entries that moved under the pointer.
    if (XCursor* cursor = XCursor::instance()) cursor->updateHoverFocus();
    pageUp_->setHidden(firstShown == 0);
    pageDown_->setHidden(scrollTarget(1) == firstShown);
}

int CImages::scrollTarget(int n) const {
    int first = firstShown;
    if (n > 0) {
        const int last = lastOnRows(entries, firstShown, listRows());
        int counted = 0;
        for (int i = last + 1; i < entryCount() && counted < n; ++i) {
            if (!entryAt(i)->hiddenByCollapse) ++counted;
        }
        for (int i = firstShown + 1; i < entryCount() && counted > 0; ++i) {
            if (entryAt(i)->hiddenByCollapse) continue;
            first = i;
            --counted;
        }
    } else {
        int wanted = -n;
        for (int i = firstShown - 1; i >= 0 && wanted > 0; --i) {
            if (entryAt(i)->hiddenByCollapse) continue;
            first = i;
            --wanted;
        }
    }
    return first;
}

void CImages::scrollBy(int n) {
    if (n == 0) return;
    const int first = scrollTarget(n);
    if (first == firstShown) return;
    firstShown = first;
    layoutEntries();
}

// ---- Selecting and opening ----

void CImages::selectEntry(int index) {
    previousEntry = currentEntry;
    currentLongName_->hide();
    if (currentEntry >= 0 && currentEntry < entryCount()) current()->selected = false;
    currentEntry = index;
    CPathButton* e = current();
    e->selected = true;
    ensureVisible(index);
    if (!e->nameFits()) currentLongName_->showFor(e, e->longNameRest());
}

void CImages::openEntry(CPathButton* entry) {
    if (entry == nullptr || entry->isFolder()) return;
    CPathButton* old = current();
    if (host_->artOffset) {
        const XPoint at = host_->artOffset();
        old->entry.parkedOffset = {at.x, at.y};
    }
    if (host_->swapImages) host_->swapImages(old->entry, entry->entry);
    selectEntry(indexOf(entry));
    if (host_->moveArt) host_->moveArt(XPoint{entry->entry.parkedOffset.x, entry->entry.parkedOffset.y});
}

void CImages::ensureVisible(int index) {
    if (entryAt(index)->hiddenByCollapse) {
        for (int p = getParentDir(index); p >= 0; p = getParentDir(p)) entryAt(p)->collapsed = false;
        applyCollapse();
    }
    if (index < firstShown) {
        firstShown = index;
    } else if (index > lastOnRows(entries, firstShown, listRows())) {
        // The first entry of the last screenful that ends with this one.
        int rows = listRows();
        for (int i = index; i >= 0 && rows > 0; --i) {
            if (entryAt(i)->hiddenByCollapse) continue;
            firstShown = i;
            --rows;
        }
    }
    layoutEntries();
}

int CImages::findImage(int from, int step) const {
    for (int i = from; i >= 0 && i < entryCount(); i += step) {
        if (!entryAt(i)->isFolder()) return i;
    }
    return -1;
}

void CImages::openOrShow(int index) {
    if (index < 0) return;
    if (index == currentEntry) {
        ensureVisible(index);
    } else {
        openEntry(entryAt(index));
    }
}

bool CImages::navigate(int commandId) {
    switch (commandId) {
        case Cmd::browse_start:
            openOrShow(findImage(0, 1));
            return true;
        case Cmd::browse_end:
            openOrShow(findImage(entryCount() - 1, -1));
            return true;
        case Cmd::browse_up: {
            const int i = findImage(currentEntry - 1, -1);
            if (i >= 0) openEntry(entryAt(i));
            return true;
        }
        case Cmd::browse_down: {
            const int i = findImage(currentEntry + 1, 1);
            if (i >= 0) openEntry(entryAt(i));
            return true;
        }
        case Cmd::browse_updir: {
            int folder = currentEntry - 1;
            while (folder >= 0 && !entryAt(folder)->isFolder()) --folder;
            const int last = folder < 0 ? -1 : findImage(folder - 1, -1);
            if (last < 0) return true;
            int first = last;
            while (first > 0 && !entryAt(first - 1)->isFolder()) --first;
            openEntry(entryAt(first));
            return true;
        }
        case Cmd::browse_dndir: {
            int folder = currentEntry + 1;
            while (folder < entryCount() && !entryAt(folder)->isFolder()) ++folder;
            const int next = folder >= entryCount() ? -1 : findImage(folder + 1, 1);
            if (next >= 0) openEntry(entryAt(next));
            return true;
        }
        default:
            return false;
    }
}

bool CImages::input(const XCommand& command) {
    if (!isVisible()) return false;
    if (Console::input(command)) return true;
    if (navigate(command.id)) return true;
    switch (command.id) {
        case Cmd::browse_scrolu:
            scrollBy(std::max(1, settings_->browserScrollRate));
            return true;
        case Cmd::browse_scrold:
            scrollBy(-std::max(1, settings_->browserScrollRate));
            return true;
        case Cmd::browse_ren_kb:
            return current()->input(
                XCommand{Cmd::browse_rename, XCommand::kKeyPosition, XCommand::kKeyPosition});
        case Cmd::browse_dircol:
        case Cmd::browse_direxp: {
            const bool collapse = command.id == Cmd::browse_dircol;
            bool changed = false;
            for (CPathButton* e : entries) {
                if (e->isFolder() && e->collapsed != collapse) {
                    e->collapsed = collapse;
                    changed = true;
                }
            }
            if (collapse && firstShown != 0) {
                firstShown = 0;
                changed = true;
            }
            if (changed) {
                applyCollapse();
                layoutEntries();
            }
            return true;
        }
        case Cmd::browse_reload:
            requestReload();
            return true;
        default:
            break;
    }
    if (command.id >= Cmd::layer_act1 && command.id <= Cmd::layer_act9) {
        if (host_->activateLayer) host_->activateLayer(command.id - Cmd::layer_act1);
        return true;
    }
    return false;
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
    for (const XPoint& at : {XPoint{14, 0}, XPoint{14, h - 1}, XPoint{1, h - 1}}) {
        putGlyph(at.x, at.y, kOpenLeft, frame, back, BLEND_SET);
        putGlyph(at.x + 1, at.y, 32, frame, back, BLEND_SET);
        putGlyph(at.x + 2, at.y, kOpenRight, frame, back, BLEND_SET);
    }
    drawSubconsoles();
}

// ---- File actions ----

bool CImages::writable(const std::string& path) const { return isInsideFolder(path, rootPath); }

void CImages::newImage(CPathButton* folder) {
    const int index = folder != nullptr ? indexOf(folder) + 1 : 0;
    const std::string path = folder != nullptr ? folder->folderPath() + kUnnamedImage + "." + kImageExtension
                                               : rootPath + "/" + kUnnamedImage + "." + kImageExtension;
    const int depth = folder != nullptr ? folder->depth + 1 : 0;
    CPathButton* entry = insertEntry(index, path, depth);
    if (currentEntry >= index) ++currentEntry;
    // The previous entry moves with the list too, so latest_image still finds the same image.
    if (previousEntry >= index) ++previousEntry;
    const XPoint size = host_->blankImageSize ? host_->blankImageSize() : XPoint{80, 25};
    entry->entry.parkBlankImage(size.x, size.y);
    if (host_->swapImages) host_->swapImages(current()->entry, entry->entry);
    if (host_->moveArt) host_->moveArt({0, 0});
    selectEntry(index);
    layoutEntries();
}

bool CImages::duplicateImage(CPathButton* image) {
    if (image == nullptr || image->isFolder()) return false;
    const std::string folder = image->folderPath();
    const std::string name = duplicateName(image->imageName(), [&](const std::string& n) {
        return findEntryByPath(folder + n + "." + kImageExtension);
    });
    const int index = indexOf(image) + 1;
    CPathButton* copy = insertEntry(index, folder + name + "." + kImageExtension, image->depth);
    if (currentEntry >= index) ++currentEntry;
    if (previousEntry >= index) ++previousEntry;
    if (firstShown > index) ++firstShown;
    if (image == current()) {
        if (host_->copyEditedImage) host_->copyEditedImage(copy->entry);
    } else {
        copy->entry.parkedLayers = image->entry.parkedLayers;
        copy->entry.parkedHidden = image->entry.parkedHidden;
        copy->entry.parkedActiveLayer = image->entry.parkedActiveLayer;
    }
    copy->entry.outOfRangeGlyphs = image->entry.outOfRangeGlyphs;
    copy->entry.parkedOffset = image->entry.parkedOffset;
    selectEntry(index);
    layoutEntries();
    return true;
}

void CImages::duplicateAndName(CPathButton* image) {
    openEntry(image);
    if (!duplicateImage(image)) return;
    CPathButton* copy = current();
    if (host_->swapImages) host_->swapImages(image->entry, copy->entry);
    if (host_->saveImage && host_->saveImage(copy->entry, false)) copy->onDisk = true;
    host_->message("Image duplicated, rename?");
    if (host_->openFilenameDialog) host_->openFilenameDialog(copy->imageName(), true);
}

void CImages::renameImage(CPathButton* image) {
    if (image == nullptr || image->isFolder()) return;
    openEntry(image);
    if (host_->openFilenameDialog) host_->openFilenameDialog(image->imageName(), false);
}

bool CImages::nameCurrentImage(const std::string& text, bool byDuplication) {
    auto close = [this] {
        if (host_->closeFilenameDialog) host_->closeFilenameDialog();
        return true;
    };
    if (text.empty()) return close();
    if (const auto refusal = imageNameRefusal(text)) {
        host_->message(*refusal);
        return false;
    }
    CPathButton* e = current();
    const std::string path = e->folderPath() + text + "." + kImageExtension;
    if (findEntryByPath(path)) {
        if (byDuplication) return close();
        host_->message("Image with that name already exists in same dir, change or cancel");
        return false;
    }
    if (!writable(path)) {
        host_->message("Image can only be saved inside " + rootPath);
        return false;
    }
    const std::string oldPath = e->imagePath();
    const bool hadFile = e->onDisk && !e->entry.isUnnamed();
    e->setFilename(text);
    const bool saved = host_->saveImage && host_->saveImage(e->entry, false);
    if (saved) {
        e->onDisk = true;
        // A rename is a save under the new name followed by removal of the old file.
        if (hadFile && oldPath != e->imagePath() && writable(oldPath)) std::remove(oldPath.c_str());
    }
    selectEntry(currentEntry);
    if (hoverLongName_->entry() == e) hoverLongName_->hide();
    return close();
}

bool CImages::deleteImage(CPathButton* image) {
    if (image == nullptr || image->isFolder() || imageCount() < 2) return false;
    int index = indexOf(image);
    if (index == currentEntry) {
        int next = findImage(index + 1, 1);
        if (next < 0) next = findImage(index - 1, -1);
        if (next < 0) VOK::log().fatal("Unable to find image to swap to", "CImages::deleteImage()");
        openEntry(entryAt(next));
    }
    hoverLongName_->hide();
    if (currentLongName_->entry() == image) currentLongName_->hide();
    // Only a file this entry read or wrote is removed: an unsaved image may share its path with a file
    // that belongs to no entry.
    if (image->onDisk && writable(image->imagePath())) std::remove(image->imagePath().c_str());
    removeEntry(index);
    if (firstShown > index) --firstShown;
    if (currentEntry > index) --currentEntry;
    if (previousEntry == index) {
        previousEntry = -1;
    } else if (previousEntry > index) {
        --previousEntry;
    }
    layoutEntries();
    return true;
}

void CImages::deleteWithMessage(CPathButton* image) {
    if (imageCount() <= 1) {
        host_->message("Cannot delete last image");
        return;
    }
    const std::string name = image->imageName();
    if (deleteImage(image)) host_->message("Deleted " + name);
}

void CImages::exportCurrent() {
    if (host_->exportPng) host_->exportPng(current()->entry);
}

void CImages::exportFolder(CPathButton* folder) {
    for (int i = indexOf(folder) + 1; i < entryCount() && !entryAt(i)->isFolder(); ++i) {
        openEntry(entryAt(i));
        exportCurrent();
    }
}

void CImages::latestImage() {
    if (previousEntry < 0 || previousEntry >= entryCount() || entryAt(previousEntry)->isFolder()) return;
    openEntry(entryAt(previousEntry));
    host_->message("Showing " + current()->imageName());
}

void CImages::requestReload() {
    if (settings_->confirmUnsavedChanges && unsavedCount() != 0) {
        if (host_->confirmReload) host_->confirmReload();
        return;
    }
    if (host_->reload) host_->reload();
}

// ---- Batch actions ----

int CImages::findCliImage(const std::string& path) const {
    for (int i = 1; i < entryCount(); ++i) {
        if (!entryAt(i)->isFolder() && entryAt(i)->imagePath() == path) return i;
    }
    return -1;
}

void CImages::exportAllImages() {
    for (int i = 1; i < entryCount(); ++i) {
        if (entryAt(i)->isFolder()) continue;
        openEntry(entryAt(i));
        exportCurrent();
        VOK::log().info("  [" + current()->imageName() + "]");
    }
}

bool CImages::exportCliImage(const std::string& exportPath) {
    const int i = findCliImage(exportPath);
    if (i < 0) {
        VOK::log().info("Unable to find specified image [" + exportPath + "]");
        return false;
    }
    openEntry(entryAt(i));
    exportCurrent();
    VOK::log().info("Exported [" + current()->imageName() + "]");
    return true;
}

bool CImages::openCliImage(const std::string& openPath) {
    const int i = findCliImage(openPath);
    if (i < 0) {
        VOK::log().info("Unable to find specified image [" + openPath + "]");
        return false;
    }
    openEntry(entryAt(i));
    VOK::log().info("Opened [" + current()->imageName() + "]");
    return true;
}

bool CImages::createCliImage(const std::string& createPath) {
    const char* const context = "CImages::createCliImage()";
    if (findEntryByPath(createPath + "." + kImageExtension)) {
        VOK::log().info("Aborting, file exists [" + createPath + "]");
        return false;
    }
    const auto slash = createPath.find_last_of('/');
    if (slash == std::string::npos) {
        VOK::log().error("no image source directory found?", context);
        return false;
    }
    const std::string folder = createPath.substr(0, slash + 1);
    const std::string name = createPath.substr(slash + 1);
    if (const auto refusal = imageNameRefusal(name)) {
        VOK::log().error("Invalid image name [" + name + "]: " + *refusal, context);
        return false;
    }
    CPathButton* inFolder = nullptr;
    if (folder != settings_->baseImagePath + "/" && folder != rootPath + "/") {
        for (int i = 1; i < entryCount() && inFolder == nullptr; ++i) {
            if (entryAt(i)->isFolder() && entryAt(i)->folderPath() == folder) inFolder = entryAt(i);
        }
        if (inFolder == nullptr) {
            VOK::log().info("Unable to find existing specified subdirectory [" + folder + "]");
            return false;
        }
    }
    newImage(inFolder);
    current()->setFilename(name);
    if (host_->saveImage && host_->saveImage(current()->entry, true)) current()->onDisk = true;
    VOK::log().info("Created [" + createPath + "]");
    return true;
}
