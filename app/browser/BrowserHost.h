// BrowserHost: what the image library needs from the program around it: the edited image (swapping a
// parked image in, saving, copying, exporting, its canvas offset) and the interface (message line,
// file-name dialog, confirmation, reload); colours come from the skin through CTextButton. The
// program binds every hook once both sides exist; a hook left empty does nothing (batch runs have no
// dialogs). Borrowed by the library for its whole life. Threading: main thread only.
#pragma once

#include <functional>
#include <string>

#include "app/document/ImageEntry.h"
#include "app/document/UndoHistory.h"
#include "app/io/ImageExport.h"
#include "app/io/PngExport.h"
#include "engine/XColor.h"
#include "engine/XPoint.h"

struct BrowserHost {
    // The edited image.
    std::function<void(ImageEntry& old, ImageEntry& next)> swapImages;  // CArt::swap
    std::function<bool(ImageEntry& current, bool quiet)> saveImage;     // writes the edited image
    std::function<void(ImageEntry& copy)> copyEditedImage;  // parks a copy of every layer in `copy`
    std::function<const UndoHistory*()> editedHistory;      // the edited image's history
    std::function<XPoint()> artOffset;                      // canvas offset of the edited image
    std::function<void(XPoint)> moveArt;
    std::function<XPoint()> blankImageSize;                    // size of a new image in cells
    std::function<void(const ImageEntry& current)> exportPng;  // composes and exports the edited image
    // Composes the edited image as its PNG export would and names the file, without writing it: batch
    // exports render and write on worker threads.
    std::function<bool(const ImageEntry& current, PngJob& job)> preparePng;
    std::function<void(const ImageEntry& current, ExportFormat format)> exportImage;  // the same, by format
    std::function<void(const ImageEntry& current)> exportAns;  // composes and exports it as ANSI art
    std::function<void(int layer)> activateLayer;              // 0-based, as the layers panel does

    // The interface.
    std::function<void(const std::string& text)> showMessage;
    std::function<void(const std::string& text, bool byDuplication)> openFilenameDialog;
    std::function<void()> closeFilenameDialog;
    // Closes the overlays and opens the confirmation dialog whose confirmation reloads the library.
    std::function<void()> confirmReload;
    // Opens the confirmation dialog asking whether to replace `file`; `write` runs once the user agrees.
    // Unbound (batch runs), an export replaces files without asking.
    std::function<void(const std::string& file, std::function<void()> write)> confirmReplace;
    std::function<void()> reload;  // the program's reload of image files

    void message(const std::string& text) const {
        if (showMessage) showMessage(text);
    }
};
