/*
 * Presents an image or folder entry as a clickable row of the panel and turns foreign art files
 * into parked images. An import reads the bytes under a size limit, parses them against the glyph
 * count of the settings and hands the cells to keepImport(), which parks them and points the entry
 * at its .vl twin. Clicks and browse commands change only the collapse flag here; opening,
 * copying, renaming and deleting go to the panel and its file actions. Drawing shortens names that
 * do not fit, and hovering shows their remainder in the panel's long-name console.
 */
#include "app/browser/CPathButton.h"

#include "app/browser/CImageLongname.h"
#include "app/browser/CImages.h"
#include "app/browser/LibraryNames.h"
#include "app/commands/CommandTable.h"
#include "app/io/AnsiFormat.h"
#include "app/io/BinFormat.h"
#include "app/io/SourceFile.h"
#include "app/io/XBinFormat.h"
#include "engine/JLog.h"
#include "engine/TextData.h"

#include <cctype>

namespace {

// These are the slots draw() passes to skinColor(). A folder takes kFolder even when it is
// selected, so kCurrent appears on images only.
enum Slot : int {
    kPanel = 0,
    kCurrent = 4,
    kImage = 5,
    kHover = 6,
    kFolder = 21,
    kUnsaved = 22,
    kOutOfRange = 23
};
constexpr int kCollapsedGlyph = 43;  // "+"
// A long name away from the pointer: its start, "...", and its last three characters.
constexpr std::size_t kTailLength = 3;

// The source's bytes, refused unread above `limit`; "Converting to .vl format: " once they are read.
bool readImportSource(const std::string& source, std::uint64_t limit, const char* context, std::string& bytes) {
    const SourceRead read = readSourceFile(source, limit, bytes, context);
    if (read == SourceRead::Unopened) {
        VOK::log().error("Unable to open file for reading: " + source, context);
        return false;
    }
    if (read == SourceRead::Refused) return false;
    VOK::log().info("Converting to .vl format: " + source);
    return true;
}

// Takes what follows the last dot: "art.XB" gives "xb", and a path without a dot gives an empty
// string, which matches no importer. The cast to unsigned char is needed because tolower is
// undefined for negative values.
std::string lowerExtension(const std::string& path) {
    const auto dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

// The settings are kept by pointer, so they must outlive the button. The base class gets an empty
// text because draw() prints the entry's name itself.
CPathButton::CPathButton(CImages* panel, std::string path, int rowDepth, const DocumentSettings& settings,
                         bool withHistory)
    : CTextButton(panel, XPoint{1, 1}, kWidth, 1, ""),
      entry(std::move(path), settings, withHistory),
      panel_(panel),
      settings_(&settings) {
    row.depth = rowDepth;
    row.folder = entry.isFolder();
    setHidden(true);
}

// No separator is inserted, so folderPath() has to end in one: "pics/" and "cat" give
// "pics/cat.vl". Only the entry changes; no file is moved.
void CPathButton::setFilename(const std::string& name) {
    entry.imagePath = folderPath() + name + "." + kImageExtension;
    entry.imageName = name;
}

// Folders succeed with nothing read. A failure before keepImport() leaves the entry as it was,
// still naming the source.
bool CPathButton::initAnsImport() {
    if (isFolder()) return true;
    const std::string source = entry.imagePath;
    std::string bytes;
    if (!readImportSource(source, kMaxAnsiBytes, kAnsiImportContext, bytes)) return false;
    AnsiImport imported;
    if (parseAnsi(bytes, source, settings_->glyphCount, imported) != AnsiParse::Imported) return false;
    return keepImport(imported.image, imported.outOfRangeGlyphs, kAnsiImportContext);
}

bool CPathButton::initImport() {
    if (isFolder()) return true;
    const std::string source = entry.imagePath;
    const std::string extension = lowerExtension(source);
    if (extension == "ans") return initAnsImport();
    std::string bytes;
    if (extension == "xb") {
        if (!readImportSource(source, kMaxXBinBytes, kXBinImportContext, bytes)) return false;
        XBinImport imported;
        if (!parseXBin(bytes, source, settings_->glyphCount, imported)) return false;
        // An embedded font leads to no more than a warning; the cells are imported either way.
        warnEmbeddedFont(imported.font, source, kXBinImportContext);
        return keepImport(imported.image, imported.outOfRangeGlyphs, kXBinImportContext);
    }
    if (extension == "bin") {
        if (!readImportSource(source, kMaxBinBytes, kBinImportContext, bytes)) return false;
        BinImport imported;
        // Unlike the other two parsers, parseBin() gets the row width as an argument, here the
        // fixed default.
        if (!parseBin(bytes, kBinDefaultWidth, source, settings_->glyphCount, imported)) return false;
        return keepImport(imported.image, imported.outOfRangeGlyphs, kBinImportContext);
    }
    VOK::log().error("No import for the file type of " + source, "CPathButton::initImport()");
    return false;
}

bool CPathButton::keepImport(const CellImage& image, bool outOfRangeGlyphs, const char* context) {
    // Copied because entry.imagePath is overwritten below, while the warning still has to name the
    // source.
    const std::string source = entry.imagePath;
    entry.parkedLayers.push_back(layerOf(image));
    // The entry names the twin from now on, so that a save never writes the native format over the
    // imported source.
    std::string output = source;
    replaceExtension(output, std::string(".") + kImageExtension);
    entry.imagePath = output;
    // This branch succeeds without a file: the cells stay parked and the flag makes draw() show
    // its star. Otherwise the write decides the result, and a failed write still leaves the layer
    // parked and the entry renamed.
    if (outOfRangeGlyphs) {
        entry.outOfRangeGlyphs = true;
        VOK::log().warning("Image \"" + source +
                               "\" contains glyphs exceeding the max index for any loaded font, temporarily "
                               "converting them to spaces to prevent crashes",
                           context);
        return true;
    }
    return writeVlFile(output, entry.parkedLayers, context);
}

std::string CPathButton::longNameRest() const {
    // A row shows 15 characters of an image name, so a name of 20 leaves its last 5 for the
    // console. For folders the start moves left by two per level: 14 at depth 1, 12 at depth 2,
    // and 0 from depth 8 on.
    const std::size_t from = isFolder() ? static_cast<std::size_t>(std::max(0, 16 - 2 * row.depth)) : 15;
    return from < entry.imageName.size() ? entry.imageName.substr(from) : std::string();
}

void CPathButton::toggleFolderCollapse() {
    if (!isFolder()) {
        VOK::log().error(entry.imagePath + " is not a folder", "CPathButton::toggleFolderCollapse()");
        return;
    }
    row.collapsed = !row.collapsed;
    // Passes the new flag on to the rows of the images inside; the layout that follows needs those
    // marks up to date.
    panel_->list().applyCollapse();
    panel_->layoutEntries();
}

bool CPathButton::gainHoverFocus() {
    CTextButton::gainHoverFocus();
    if (!nameFits()) panel_->hoverLongName()->showFor(this, longNameRest());
    return true;
}

void CPathButton::loseHoverFocus() {
    CTextButton::loseHoverFocus();
    // The next row may gain the pointer before this one loses it. The console then shows the other
    // entry and must stay.
    if (panel_->hoverLongName()->entry() == this) panel_->hoverLongName()->hide();
}

// A hidden row takes nothing. A visible one reports each listed command as taken even where it has
// no effect, such as renaming a folder.
bool CPathButton::input(const XCommand& command) {
    if (!isVisible()) return false;
    switch (command.id) {
        case Cmd::lmb:
            if (isFolder()) {
                toggleFolderCollapse();
            } else {
                panel_->openEntry(this);
            }
            return true;
        case Cmd::shift_rmb:
            if (isFolder()) panel_->files().exportFolder(this);
            return true;
        case Cmd::browse_plus_dupe:
            if (isFolder()) {
                panel_->files().newImage(this);
            } else {
                panel_->files().duplicateAndName(this);
            }
            return true;
        case Cmd::browse_rename:
            if (!isFolder()) panel_->files().renameImage(this);
            return true;
        case Cmd::browse_delete:
            // May destroy this entry: nothing of it is touched afterwards.
            if (!isFolder()) panel_->files().deleteWithMessage(this);
            return true;
        default:
            return false;
    }
}

void CPathButton::draw() {
    const XColor back = skinColor(hovered ? kHover : kPanel);
    const XColor ink = skinColor(isFolder() ? kFolder : (selected ? kCurrent : kImage));
    fillBack(back);
    clearGlyphs();
    const int column = isFolder() ? row.depth + 1 : 1;
    const std::string& name = entry.imageName;
    std::string shown = name;
    if (!nameFits()) {
        if (hovered || selected) {
            shown = name.substr(0, 15);
        } else {
            // For an image, column is 1 and head is 16 - 1 - 6 = 9, so 9 + 3 + 3 = 15 characters
            // fill columns 1 to 15. Only names of 16 characters or more get here, so the tail's
            // start cannot go below zero.
            const std::size_t head = static_cast<std::size_t>(std::max(0, kWidth - column - 6));
            shown = name.substr(0, head) + "..." + name.substr(name.size() - kTailLength);
        }
    }
    setForeColor(ink);
    print(column, 0, shown);
    // Both stars share column 0, so the one for out-of-range glyphs hides the one for unsaved
    // changes.
    if (entry.outOfRangeGlyphs) {
        putGlyph(0, 0, '*', skinColor(kOutOfRange));
    } else if (panel_->hasUnsavedChanges(this)) {
        putGlyph(0, 0, '*', skinColor(kUnsaved));
    }
    // The plus sits in the cell just left of the name, which starts at depth + 1. A folder nested
    // 16 levels or deeper has no such cell in the row.
    if (isFolder() && row.collapsed && row.depth < kWidth) {
        putGlyph(row.depth, 0, kCollapsedGlyph, colorBlack, skinColor(kFolder), BLEND_SET);
    }
}
