/*
 * Builds the image browser from the configuration, ties it to the image being edited, and can
 * throw the browser away and scan the folder again. Settings flow from Config into two structs
 * that the browser borrows, so followConfig updates them in place. The callbacks look up art_ and
 * browse_ when they are called, which lets setArt come after construction and reload replace the
 * browser. Whoever else holds the browser has to take the new one from the reload hook.
 */
#include "app/shell/ImageLibrary.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/browser/ArtHost.h"
#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "app/shell/CProgram.h"
#include "app/shell/Config.h"
#include "app/ui/CMessage.h"
#include "engine/Console.h"
#include "engine/XEngine.h"
#include "engine/XGlyphLayout.h"

namespace {

ImageLibrary* gLibrary = nullptr;

}  // namespace

ImageLibrary::ImageLibrary(XConsole* parent, int x, int y) {
    gLibrary = this;
    Config& config = Config::instance();
    settings_.baseImagePath = config.baseImagePath;
    // The ignore path, export folder choice and text encoding are copied here and not in
    // followConfig, so this class does not pass on later changes to them.
    settings_.ignorePath = config.ignorePath;
    settings_.exportsToBase = config.exportsToBase;
    settings_.txtOutputUTF8 = config.txtOutputUTF8;
    settings_.panelHeight = CProgram::browserRows(config.canvasHeight);
    followConfig();
    documentSettings_.noSaveForOutOfBoundsGlyphs = config.noSaveForOutOfBoundsGlyphs;
    const std::vector<XGlyphLayout>& layouts = XGlyphLayout::layouts();
    // Sixteen glyphs per sheet row: an art layout of 10 rows gives 160. Without a second layout
    // the default count stays.
    if (layouts.size() > 1) documentSettings_.glyphCount = 16 * layouts[1].rows;

    host_.showMessage = [](const std::string& text) { CMessage::post(text); };
    host_.reload = [this] { reload(); };
    // Both lambdas capture this and read the members late, so the binding made here outlives a
    // reload and a change of art_. While browse_ is null the root falls back to "images".
    bindArt(
        host_, [this] { return art_; }, settings_, documentSettings_,
        [this] { return browse_ != nullptr ? browse_->images().rootPath : std::string("images"); });
    browse_ = new CBrowse(parent, x, y, settings_, documentSettings_, host_);
    config.baseImagePath = settings_.baseImagePath;
}

void ImageLibrary::followConfig() {
    const Config& config = Config::instance();
    // The folder changes what the next scan reads; the current list stays until then.
    settings_.baseImagePath = config.baseImagePath;
    settings_.browserScrollRate = config.browserScrollRate;
    settings_.confirmUnsavedChanges = config.confirmUnsavedChanges;
    documentSettings_.defaultImageWidth = config.defaultImageWidth;
    documentSettings_.defaultImageHeight = config.defaultImageHeight;
    documentSettings_.defaultImageBackground = config.defaultImageBackground;
    documentSettings_.undoHistory = config.undoHistory;
    documentSettings_.autosaveFrequency = config.autosaveFrequency;
    if (art_ != nullptr) art_->history().setLimit(config.undoHistory);
}

// Everything needed from the old panel is copied out as paths and numbers first, because its
// entries and indexes mean nothing once it is deleted.
void ImageLibrary::reload() {
    CImages& old = images();
    std::vector<std::string> collapsed;
    for (const CPathButton* e : old.entries) {
        if (e->isFolder() && e->row.collapsed) collapsed.push_back(e->imagePath());
    }
    const std::string currentPath = old.current()->imagePath();
    const int last = old.lastShown();
    const std::string lastShownPath = last >= 0 ? old.entryAt(last)->imagePath() : std::string();
    const std::string previousPath =
        old.list().previousEntry >= 0 ? old.entryAt(old.list().previousEntry)->imagePath() : "";
    host_.message("Reloading image files...");
    // Drawn at once, since the scan runs inside this same call and the message would otherwise
    // wait until it is over.
    if (VOK::engine().window() != nullptr) VOK::engine().redrawAll();
    const int before = old.imageCount();

    XConsole* parent = browse_->getParent();
    const int place = parent->indexOfSubconsole(browse_);
    const bool hidden = browse_->isHidden();
    const XPoint at = browse_->getOffset();
    delete browse_;  // the old panel and every parked image go with it
    // hasBrowse() is false from here until the new panel exists, which makes the recovery journal
    // skip its work.
    browse_ = nullptr;
    if (art_ != nullptr) {
        // The edited image is read again from its file like every other; it starts blank.
        ImageEntry discarded("", documentSettings_);
        ImageEntry blank("", documentSettings_);
        const XPoint size =
            host_.blankImageSize ? host_.blankImageSize() : XPoint{art_->getWidth(), art_->getHeight()};
        blank.parkBlankImage(size.x, size.y);
        // The edited content moves into discarded and the blank takes its place; both temporaries
        // end with this block, and the old edits with them.
        art_->swap(discarded, blank);
        art_->moveTo(0, 0);
    }
    browse_ = new CBrowse(parent, at.x, at.y, settings_, documentSettings_, host_);
    Config::instance().baseImagePath = settings_.baseImagePath;
    // A new panel does not get the old position among its siblings by itself, so it is moved
    // there; a negative place means there is none to restore.
    if (place >= 0) parent->moveSubconsole(browse_, place);
    browse_->setHidden(hidden);

    CImages& fresh = images();
    const int after = fresh.imageCount();
    // Going from 120 to 118 images shows "(-2)"; no change shows "(+0)".
    const int difference = after - before;
    host_.message("Loaded " + std::to_string(after) + " images (" + (difference >= 0 ? "+" : "") +
                  std::to_string(difference) + ")");
    for (CPathButton* e : fresh.entries) {
        if (e->isFolder() &&
            std::find(collapsed.begin(), collapsed.end(), e->imagePath()) != collapsed.end()) {
            e->row.collapsed = true;
        }
    }
    // The flags set above take effect here, before the layout and before entries are opened.
    fresh.list().applyCollapse();
    fresh.layoutEntries();
    // An empty path, or one whose file has gone, gives null, and the matching step below is
    // skipped.
    auto find = [&fresh](const std::string& path) -> CPathButton* {
        for (CPathButton* e : fresh.entries) {
            if (!path.empty() && e->imagePath() == path) return e;
        }
        return nullptr;
    };
    if (CPathButton* e = find(lastShownPath)) fresh.openEntry(e);
    // Opened after the last shown entry, so that the current one has the final say.
    if (CPathButton* e = find(currentPath)) fresh.openEntry(e);
    // Set after both openEntry calls, so nothing they do to the list can change it.
    if (CPathButton* e = find(previousPath); e != nullptr && !e->isFolder())
        fresh.list().previousEntry = fresh.indexOf(e);
    if (reloaded_) reloaded_(*browse_);
}

ImageLibrary::~ImageLibrary() {
    if (gLibrary == this) gLibrary = nullptr;
}

ImageLibrary* ImageLibrary::instance() { return gLibrary; }

void ImageLibrary::setArt(CArt* art) {
    art_ = art;
    if (art_ != nullptr) {
        art_->setMessageLine(host_.showMessage);
        art_->setCurrentEntry([this]() -> ImageEntry* { return &images().current()->entry; });
    }
}

// Returns the canvas's image if one was set. Going through setArt gives the hidden one the same
// message line and current-entry lookup.
CArt& ImageLibrary::ensureArt() {
    if (art_ == nullptr) {
        const Config& config = Config::instance();
        ownView_ =
            new Console(&VOK::root(), config.canvasWidth, config.canvasHeight, CImages::kWidth, 0, 0, true);
        setArt(new CArt(ownView_, documentSettings_, VOK::engine().now()));
    }
    return *art_;
}
