// ImageEntry: the image-model side of one image browser entry (one image file or one folder): its path
// and name, and the image while it is parked (not being edited): layers, canvas offset, active layer,
// hidden flags and undo history. The browser entry console (CPathButton) owns one ImageEntry. Keeping
// this state in a document type lets CArt swap images with an entry while the document never includes
// a browser header: the browser depends on the document, never the other way round.
// While the image is edited, the parked lists are empty and CArt owns its layers and history.
// An image that was never opened keeps no cells: the scan checks its file (all of it, glyph range
// included, unless it is large: then the header) and the cells are read when they are first needed
// (loadParkedCells), with the scan's own refusals. Once opened, an image parks its cells in memory,
// with its history, so no edit is ever lost.
// Coordinates: parkedOffset in cells of the canvas view.
// Errors: init() logs with context "CPathButton::init()" and returns false; see VlFormat.h.
// Threading: main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/document/DocumentSettings.h"
#include "app/document/ImageCells.h"
#include "app/document/UndoHistory.h"
#include "app/document/VlFormat.h"
#include "engine/XPoint.h"

class ImageEntry {
public:
    // A folder entry's path ends in "/". An image entry gets an empty undo history of its own unless
    // `withHistory` is false (the start-up entry, whose history the edited image already holds).
    ImageEntry(std::string path, const DocumentSettings& settings, bool withHistory = true);

    // Checks the file, leaving its cells on disk until loadParkedCells(); a large file only as far as
    // its header. An old-version file is read and rewritten in the current form at once.
    bool init();
    // Reads the cells of a never-opened image from its file into parkedLayers; true at once when the
    // cells are already in memory. A file found damaged now is reported as the scan reports it.
    bool loadParkedCells();
    // The parked image's cells are still only in its file.
    bool cellsOnDisk() const { return cellsOnDisk_; }
    // Parks a new blank image: one layer of glyph 32, fore black, back defaultImageBackground.
    void parkBlankImage(int width, int height);
    // Parks an image rebuilt from its recovery journal in place of whatever the entry held; its file
    // is no longer its saved state.
    void parkRecovered(std::vector<ImageLayer> layers, std::unique_ptr<UndoHistory> history, int activeLayer,
                       const std::vector<bool>& hidden);

    bool isFolder() const { return !imagePath.empty() && imagePath.back() == '/'; }
    bool isUnnamed() const { return imageName == "unnamed"; }
    // `editedHistory` is the edited image's history, asked while this entry is the edited one.
    bool hasUnsavedChanges(const UndoHistory& editedHistory) const;
    // An image's folder including the final "/"; a folder's own path.
    std::string folderPath() const;

    std::string imagePath;          // folder + "/" + imageName + ".vl"; a folder's path ends in "/"
    std::string imageName;          // file name without folder and extension; a folder's last part + "/"
    bool outOfRangeGlyphs = false;  // the file held glyphs beyond every font; saving is refused
    std::vector<ImageLayer> parkedLayers;         // empty while the image is edited
    XPoint parkedOffset{0, 0};                    // canvas position while parked
    int parkedActiveLayer = 0;                    // 0-based
    std::array<bool, kMaxLayers> parkedHidden{};  // hidden flags of layers 1..9 while parked
    std::unique_ptr<UndoHistory> parkedUndo;      // none while edited, and for folders
    // The parked image's saved state is its file's cells, layer for layer (they were read from it or
    // are still on disk; CArt keeps the flag while the image is edited): a journal can start from it.
    bool parkedFromFile = false;

    // Stream size up to which the scan reads a whole file (every check, glyph range included); a larger
    // file gets its header checked at the scan and the rest when it is opened: 16 MiB is a few
    // milliseconds of reading, while the largest image takes over half a second.
    static constexpr std::uint64_t kFullScanBytes = 16u << 20;

private:
    void warnOutOfRange() const;

    const DocumentSettings* settings_;
    bool cellsOnDisk_ = false;
};
