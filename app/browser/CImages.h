// CImages: the image panel of browse mode and the library it lists: every ".vl" file of the base image
// folder tree, read into memory once by the scan (loadConfig), one entry row each, folders as entries
// of their own, indented by depth. Entry 0 is the start-up image that the editor begins with.
// Holds the list model (first shown row, current and previous entry), the layout, scrolling, collapsing,
// opening, the navigation commands and every file action (new, duplicate, name, delete, folder export,
// reload request) plus the batch actions of the command line.
// Owns its entries (CPathButton, which own the parked images), the page and reload buttons and the two
// long-name consoles, all as subconsoles; borrows the settings and the host, which outlive it.
// Coordinates: panel cells; 18 columns by panelHeight rows at (0, 0) of the browse container; list
// rows 1 to H-2 at column 1.
// Paths: the library's paths are relative to the working folder; files are written and removed only
// at paths inside rootPath, and names from the user are checked before they become paths.
// Errors: logged with the routine's context; user-facing refusals go to the message line.
// Threading: main thread only.
#pragma once

#include <string>
#include <vector>

#include "app/browser/BrowserHost.h"
#include "app/browser/BrowserSettings.h"
#include "app/document/DocumentSettings.h"
#include "engine/Console.h"
#include "engine/XResourceMgr.h"

class CImageLongname;
class CImagesReloadButton;
class CPageButton;
class CPathButton;

class CImages : public Console {
public:
    static constexpr int kWidth = 18;
    static constexpr int kMaxDepth = 4;  // folder levels below the base folder whose images are listed

    CImages(XConsole* parent, BrowserSettings& settings, const DocumentSettings& documentSettings,
            BrowserHost& host);

    // Scans the library into this new panel. True: ANSI files were imported and the panel must be
    // built again (the caller drops this one).
    bool loadConfig();
    void addFolderNode(const XResourceMgr::FolderNode& node, int depth, bool importPass);

    // Makes the entry's image the edited one; folders are ignored.
    void openEntry(CPathButton* entry);
    void selectEntry(int index);
    void ensureVisible(int index);
    void layoutEntries();
    void scrollBy(int n);
    void applyCollapse();
    int getParentDir(int index) const;
    bool findEntryByPath(const std::string& path) const;

    CPathButton* current() const { return entries[static_cast<std::size_t>(currentEntry)]; }
    const std::string& currentPath() const;
    bool currentIsUnnamed() const;
    bool currentHasUnsavedChanges() const;
    bool hasUnsavedChanges(const CPathButton* entry) const;
    int imageCount() const;
    int unsavedCount() const;
    int indexOf(const CPathButton* entry) const;
    int lastShown() const;  // index of the last entry on a row, -1 when none is shown
    CPathButton* entryAt(int index) const { return entries[static_cast<std::size_t>(index)]; }
    int entryCount() const { return static_cast<int>(entries.size()); }
    int listRows() const { return getHeight() - 2; }

    // File actions.
    void newImage(CPathButton* folder);
    bool duplicateImage(CPathButton* image);
    // Duplicates the image under a free name and asks for a name (browse_+dupe on an image).
    void duplicateAndName(CPathButton* image);
    // Opens the image and asks for its new name (browse_rename).
    void renameImage(CPathButton* image);
    // The file-name dialog's confirmation in image mode. Returns true when the dialog may close.
    bool nameCurrentImage(const std::string& text, bool byDuplication);
    bool deleteImage(CPathButton* image);
    // browse_delete: deletes with its messages.
    void deleteWithMessage(CPathButton* image);
    void exportFolder(CPathButton* folder);
    void latestImage();
    void requestReload();

    // Batch actions of the command line; paths begin with baseImagePath + "/".
    void exportAllImages();
    bool createCliImage(const std::string& createPath);
    bool openCliImage(const std::string& openPath);
    bool exportCliImage(const std::string& exportPath);

    bool input(const XCommand& command) override;
    void draw() override;

    BrowserHost& host() const { return *host_; }
    CImageLongname* hoverLongName() const { return hoverLongName_; }
    CImageLongname* currentLongName() const { return currentLongName_; }
    CPageButton* pageUpButton() const { return pageUp_; }
    CPageButton* pageDownButton() const { return pageDown_; }

    std::string rootPath;               // the base image folder, no trailing "/"
    std::vector<CPathButton*> entries;  // the list, top to bottom; owned as subconsoles
    int firstShown = 0;                 // entry on the first list row
    int currentEntry = 0;               // entry of the edited image, highlighted
    int previousEntry = -1;             // entry current before the last selection; -1 none

private:
    CPathButton* insertEntry(int index, const std::string& path, int depth, bool withHistory = true);
    void removeEntry(int index);
    int scrollTarget(int n) const;            // firstShown after scrollBy(n)
    int findImage(int from, int step) const;  // nearest image entry from `from` in direction step
    int findCliImage(const std::string& path) const;
    void openOrShow(int index);
    bool navigate(int commandId);
    void exportCurrent();
    // Every image in the list, subfolders included, with the file written at its path.
    bool writable(const std::string& path) const;

    BrowserSettings* settings_;
    const DocumentSettings* documentSettings_;
    BrowserHost* host_;
    CPageButton* pageUp_ = nullptr;
    CPageButton* pageDown_ = nullptr;
    CImagesReloadButton* reload_ = nullptr;
    CImageLongname* hoverLongName_ = nullptr;
    CImageLongname* currentLongName_ = nullptr;
};
