// ImageEntry: the image-model side of one image browser entry (one image file or one folder): its path
// and name, and the image while it is parked (not being edited): layers, canvas offset, active layer,
// hidden flags and undo history. The browser entry console (CPathButton) owns one ImageEntry. Keeping
// this state in a document type lets CArt swap images with an entry while the document never includes
// a browser header: the browser depends on the document, never the other way round.
// While the image is edited, the parked lists are empty and CArt owns its layers and history.
// Coordinates: parkedOffset in cells of the canvas view.
// Errors: init() logs with context "CPathButton::init()" and returns false; see VlFormat.h.
// Threading: main thread only.
#pragma once

#include <array>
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

    // Reads the file into parkedLayers. An old-version file is rewritten in the current form at once.
    bool init();
    // Parks a new blank image: one layer of glyph 32, fore black, back defaultImageBackground.
    void parkBlankImage(int width, int height);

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

private:
    const DocumentSettings* settings_;
};
