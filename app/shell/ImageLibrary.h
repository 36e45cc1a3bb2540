// ImageLibrary: the program's image library: the browse container with its image panel, the settings
// the library and the image document read (filled from the configuration), and the binding of the
// panel to the edited image and the message line.
// Built once at start-up (the scan of the base image folder runs then); reached through instance().
// Ownership: the browse container belongs to its parent console; this object owns the settings and
// the host the panel borrows, and, in a run without a canvas, the hidden view holding the edited image.
// Errors: as CImages. Threading: main thread only.
#pragma once

#include <functional>

#include "app/browser/BrowserHost.h"
#include "app/browser/BrowserSettings.h"
#include "app/browser/CBrowse.h"
#include "app/document/CArt.h"
#include "app/document/DocumentSettings.h"

class ImageLibrary {
public:
    // Scans the library into a browse container at (x, y) of parent. An invalid baseImagePath falls
    // back to the default folder in the configuration too, as the scan reports.
    ImageLibrary(XConsole* parent, int x, int y);
    ~ImageLibrary();
    ImageLibrary(const ImageLibrary&) = delete;
    ImageLibrary& operator=(const ImageLibrary&) = delete;

    static ImageLibrary* instance();

    CBrowse& browse() const { return *browse_; }
    // False only while a reload builds the browse container again.
    bool hasBrowse() const { return browse_ != nullptr; }
    CImages& images() const { return browse_->images(); }
    BrowserHost& host() { return host_; }
    BrowserSettings& settings() { return settings_; }
    DocumentSettings& documentSettings() { return documentSettings_; }
    // Takes again the settings that may change while the program runs (the options menu): scroll
    // rate, confirmation, new-image size and background, undo limit (the edited image's too), autosave.
    void followConfig();

    // The program's reload of image files: the browse container is built again at its place among its
    // parent's children (a fresh scan), the edited image becomes blank, and the collapsed folders,
    // the scroll position, the current and the previous entry come back by path. Shows
    // "Loaded N images (+d)".
    void reload();
    // Told the new browse container after every reload: whoever borrowed the old one takes this one.
    void setReloaded(std::function<void(CBrowse&)> hook) { reloaded_ = std::move(hook); }

    // The edited image the panel swaps with; the canvas sets it once it exists.
    void setArt(CArt* art);
    CArt* art() const { return art_; }
    // The edited image for runs that have no canvas (the batch actions of the command line): a
    // hidden view of the canvas's size holding a CArt, made on first use.
    CArt& ensureArt();

private:
    BrowserSettings settings_;
    DocumentSettings documentSettings_;
    BrowserHost host_;
    CBrowse* browse_ = nullptr;
    CArt* art_ = nullptr;
    XConsole* ownView_ = nullptr;
    std::function<void(CBrowse&)> reloaded_;
};
