// CPathButton: one entry of the image browser, a folder or an image file, drawn as a 16-cell row of the
// panel. Owns the entry's image-model side (ImageEntry: path, name, the parked image and its history).
// Holds its row of the list model (depth in the folder tree, collapse state); the panel (CImages) places it.
// Coordinates: one row of 16 cells in the panel's cells.
// Errors: toggling a non-folder is an ERROR with context "CPathButton::toggleFolderCollapse()"; the
// readers log as ImageEntry and AnsiFormat describe.
// Threading: main thread only.
#pragma once

#include <string>

#include "app/browser/ImageList.h"
#include "app/document/DocumentSettings.h"
#include "app/document/ImageEntry.h"
#include "app/io/CellImage.h"
#include "engine/CTextButton.h"

class CImages;

class CPathButton : public CTextButton {
public:
    static constexpr int kWidth = 16;
    // Names shorter than this fit in the row.
    static constexpr std::size_t kFitLength = 16;

    // A hidden row of the panel; it takes its place with the panel's next layout.
    CPathButton(CImages* panel, std::string path, int depth, const DocumentSettings& settings,
                bool withHistory = true);

    // Reads the image file into the parked image; folders need nothing.
    bool init() { return entry.init(); }
    // Imports the ANSI art file the entry names into the parked image and writes its .vl twin beside it
    // (the same name with the extension "vl"), which the entry then names. A picture with glyphs beyond
    // every font is kept with those cells as spaces and not written. False when nothing usable came
    // out; the reason is logged with context "CPathButton::initAnsImport()".
    bool initAnsImport();
    // The same for the other pictures the library imports, by the extension of the entry's file:
    // ".ans" as above, ".xb" (XBin, context "CPathButton::initXBinImport()") and ".bin" (BIN, 160 cells
    // wide, context "CPathButton::initBinImport()"), in either letter case.
    bool initImport();
    bool isFolder() const { return entry.isFolder(); }
    const std::string& imagePath() const { return entry.imagePath; }
    const std::string& imageName() const { return entry.imageName; }
    std::string folderPath() const { return entry.folderPath(); }
    // imagePath := folderPath() + name + ".vl", imageName := name.
    void setFilename(const std::string& name);
    bool nameFits() const { return entry.imageName.size() < kFitLength; }
    // The part of a long name the long-name console shows beside the row.
    std::string longNameRest() const;
    // Folders only: flips the collapse state and lays the panel out again.
    void toggleFolderCollapse();

    bool gainHoverFocus() override;
    void loseHoverFocus() override;
    bool input(const XCommand& command) override;
    void update() override {}
    void draw() override;

    ImageEntry entry;
    ListRow row;                    // the entry's row of the panel's list model
    bool selected = false;          // the current entry (hovered, from CTextButton: the pointer is over it)
    bool onDisk = false;            // the image has a file of its own: read by the scan or written since

private:
    // The parked layer of an imported picture, the entry renamed to its .vl twin, and the twin written
    // unless some glyph was beyond the fonts.
    bool keepImport(const CellImage& image, bool outOfRangeGlyphs, const char* context);

    CImages* panel_;
    const DocumentSettings* settings_;
};
