/*
 * Tracks where the cells of one entry are: only in its file, in parkedLayers, or handed over for
 * editing. init() checks the file and leaves cellsOnDisk_ set, so the cells are read later by
 * loadParkedCells(), which clears the flag. Parking a blank or recovered image clears it too, so a
 * later load cannot replace those cells with the file's. Both the check and the full read can find
 * glyphs out of range, and the first to do so sets outOfRangeGlyphs and logs the warning.
 */
#include "app/document/ImageEntry.h"

#include "engine/JLog.h"

namespace {

// "art/old/" as a folder gives "old/", and "art/cat.v2.vl" as an image gives "cat.v2", since only
// the last extension is cut. The folder branch drops the final character, so it needs a path that
// ends in "/".
std::string nameOf(const std::string& path, bool folder) {
    if (folder) {
        const std::string trimmed = path.substr(0, path.size() - 1);
        // Without another "/" find_last_of() returns npos, and npos + 1 wraps to 0, so the whole
        // text is kept.
        return trimmed.substr(trimmed.find_last_of('/') + 1) + "/";
    }
    const auto slash = path.find_last_of('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return file.substr(0, file.find_last_of('.'));
}

}  // namespace

ImageEntry::ImageEntry(std::string path, const DocumentSettings& settings, bool withHistory)
    : imagePath(std::move(path)), settings_(&settings) {
    // isFolder() looks at imagePath, which the initializer list has already filled.
    imageName = nameOf(imagePath, isFolder());
    if (withHistory && !isFolder()) parkedUndo = std::make_unique<UndoHistory>(settings.undoHistory);
}

std::string ImageEntry::folderPath() const {
    if (isFolder()) return imagePath;
    const auto slash = imagePath.find_last_of('/');
    // A bare file name has no folder part and gives an empty string.
    return slash == std::string::npos ? "" : imagePath.substr(0, slash + 1);
}

bool ImageEntry::hasUnsavedChanges(const UndoHistory& editedHistory) const {
    if (isFolder()) return false;
    // An image entry without a parked history is taken to be the one being edited, so the answer
    // comes from the caller's history.
    return parkedUndo ? parkedUndo->hasUnsavedProgress() : editedHistory.hasUnsavedProgress();
}

void ImageEntry::parkRecovered(std::vector<ImageLayer> layers, std::unique_ptr<UndoHistory> history,
                               int activeLayer, const std::vector<bool>& hidden) {
    parkedLayers = std::move(layers);
    parkedUndo = std::move(history);
    parkedActiveLayer = activeLayer;
    parkedHidden.fill(false);
    // Flags beyond parkedHidden's size are dropped, and layers without a flag stay visible because
    // of the fill above.
    for (std::size_t i = 0; i < hidden.size() && i < parkedHidden.size(); ++i) parkedHidden[i] = hidden[i];
    // Keeps loadParkedCells() from reading the file over the recovered layers.
    cellsOnDisk_ = false;
    parkedFromFile = false;
}

void ImageEntry::parkBlankImage(int width, int height) {
    parkedLayers.clear();
    parkedLayers.emplace_back(width, height, blankImageCell(settings_->defaultImageBackground));
    cellsOnDisk_ = false;
    parkedFromFile = false;
}

void ImageEntry::warnOutOfRange() const {
    // The file keeps its glyphs: it is neither rewritten here nor saved over later.
    VOK::log().warning("Image \"" + imagePath +
                           "\" contains glyphs exceeding the max index for any loaded font, temporarily "
                           "converting them to spaces to prevent crashes",
                       "CPathButton::init()");
}

bool ImageEntry::init() {
    if (isFolder()) return true;
    VlReadResult check;
    if (!checkVlFile(imagePath, settings_->glyphCount, check, "CPathButton::init()", kFullScanBytes)) return false;
    parkedLayers.clear();
    // Must be set before loadParkedCells() below, which otherwise returns at once without reading
    // anything.
    cellsOnDisk_ = true;
    parkedFromFile = true;
    if (check.outOfRangeGlyphs) {
        outOfRangeGlyphs = true;
        warnOutOfRange();
        // Leaves before the version check, so a file with such glyphs is not rewritten.
        return true;
    }
    if (check.version != kVlVersion) {
        // Rare, and the rewrite needs the cells: such a file is read now and its cells kept.
        if (!loadParkedCells()) return false;
        // The full read can find glyphs that a header-only check did not reach. Writing now would
        // put the converted spaces into the file.
        if (outOfRangeGlyphs) return true;
        VOK::log().notice("Updating old file (vlVerno " + std::to_string(check.version) + "): " + imagePath,
                          "CPathButton::init()");
        if (!writeVlFile(imagePath, parkedLayers, "CPathButton::init()")) return false;
    }
    return true;
}

bool ImageEntry::loadParkedCells() {
    if (!cellsOnDisk_) return true;
    // Read into a local first: when the read fails, parkedLayers and cellsOnDisk_ stay as they
    // were.
    VlReadResult read;
    if (!readVlFile(imagePath, settings_->glyphCount, read, "CPathButton::init()")) return false;
    parkedLayers = std::move(read.layers);
    cellsOnDisk_ = false;
    parkedFromFile = true;
    // The flag may already be set by init(), and the test keeps the warning from being logged
    // twice.
    if (read.outOfRangeGlyphs && !outOfRangeGlyphs) {
        outOfRangeGlyphs = true;
        warnOutOfRange();
    }
    return true;
}
