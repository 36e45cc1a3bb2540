// CImages: the image panel of browse mode and the library it lists: every ".vl" file of the base image
// folder tree, read into memory once by the scan (loadConfig), one entry row each, folders as entries
// of their own, indented by depth. Entry 0 is the start-up image that the editor begins with.
// The panel draws the list and routes the browse commands: it lays the entries out on its rows, scrolls,
// selects and opens them; the list model (ImageList: rows, collapsing, first shown, current and previous
// entry) decides where they lead, and the file actions (ImageFiles) change files and entries together.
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
#include "app/browser/ImageFiles.h"
#include "app/browser/ImageList.h"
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

    // Scans the library into this new panel, which is complete either way. True: ANSI files were
    // imported and the panel should be built again to list their twins (the caller drops this one).
    bool loadConfig();
    void addFolderNode(const XResourceMgr::FolderNode& node, int depth, bool importPass);

    // Makes the entry's image the edited one; false for folders, and (with a message) when the file
    // of a never-opened image can no longer be read.
    bool openEntry(CPathButton* entry);
    void selectEntry(int index);
    void ensureVisible(int index);
    void layoutEntries();
    // The panel takes `rows` rows (at least 4): its bottom buttons move and the list refills its rows.
    void setRows(int rows);
    void scrollBy(int n);
    bool findEntryByPath(const std::string& path) const;
    // Entries come and go only through these, so the list model keeps step with them.
    CPathButton* insertEntry(int index, const std::string& path, int depth, bool withHistory = true);
    void removeEntry(int index);

    CPathButton* current() const { return entries[static_cast<std::size_t>(list_.currentEntry)]; }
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

    ImageList& list() { return list_; }
    const ImageList& list() const { return list_; }
    ImageFiles& files() { return files_; }

    bool input(const XCommand& command) override;
    void draw() override;

    BrowserHost& host() const { return *host_; }
    BrowserSettings& settings() const { return *settings_; }
    const DocumentSettings& documentSettings() const { return *documentSettings_; }
    CImageLongname* hoverLongName() const { return hoverLongName_; }
    CImageLongname* currentLongName() const { return currentLongName_; }
    CPageButton* pageUpButton() const { return pageUp_; }
    CPageButton* pageDownButton() const { return pageDown_; }

    std::string rootPath;               // the base image folder, no trailing "/"
    std::vector<CPathButton*> entries;  // the list, top to bottom; owned as subconsoles

private:
    void openOrShow(int index);

    ImageList list_;
    ImageFiles files_{*this, list_};
    BrowserSettings* settings_;
    const DocumentSettings* documentSettings_;
    BrowserHost* host_;
    CPageButton* pageUp_ = nullptr;
    CPageButton* pageDown_ = nullptr;
    CImagesReloadButton* reload_ = nullptr;
    CImageLongname* hoverLongName_ = nullptr;
    CImageLongname* currentLongName_ = nullptr;
};
