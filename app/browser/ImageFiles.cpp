/*
 * Carries out the image browser's file actions so that the panel's entries, the list model's row
 * marks and the files on disk stay in step. An insertion shifts the marks straight after the new
 * row goes in, before the edited image is looked up or another row selected; a removal shifts them
 * before the new layout. Image content moves through host callbacks for swapping, copying and
 * saving, which are optional and tested before use. Duplicating and renaming both lead to the
 * file-name dialog, whose answer comes back through nameCurrentImage().
 */
#include "app/browser/ImageFiles.h"

#include <cstdio>

#include "app/browser/CImageLongname.h"
#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "app/browser/ImageList.h"
#include "app/browser/LibraryNames.h"
#include "engine/JLog.h"
#include "engine/TextData.h"

ImageFiles::ImageFiles(CImages& images, ImageList& list) : images_(images), list_(list) {}

// Renaming and deleting ask this before they touch a file; the test looks at the path's text
// alone, not at the disk.
bool ImageFiles::writable(const std::string& path) const { return isInsideFolder(path, images_.rootPath); }

void ImageFiles::newImage(CPathButton* folder) {
    // The new row goes directly below the folder's own row, ahead of the images already there. A
    // folder on row 4 gives row 5.
    const int index = folder != nullptr ? images_.indexOf(folder) + 1 : 0;
    const std::string path = (folder != nullptr ? folder->folderPath() : images_.rootPath + "/") +
                             kUnnamedImage + "." + kImageExtension;
    // One level deeper than its folder, which is how ImageList finds the folder again: below a
    // folder of depth 1 the image gets depth 2. At the top it gets 0, which no collapse hides.
    const int depth = folder != nullptr ? folder->row.depth + 1 : 0;
    CPathButton* entry = images_.insertEntry(index, path, depth);
    // The edited image sat at or below the insertion point, so its row number grew by one. This
    // must happen before current() is used below, which has to give the image being left.
    if (list_.currentEntry >= index) ++list_.currentEntry;
    // The previous entry moves with the list too, so latest_image still finds the same image.
    if (list_.previousEntry >= index) ++list_.previousEntry;
    const XPoint size = images_.host().blankImageSize ? images_.host().blankImageSize() : XPoint{80, 25};
    entry->entry.parkBlankImage(size.x, size.y);
    // The image being left comes first and the one arriving second. The swap runs before
    // selectEntry(), while current() still gives the old entry.
    if (images_.host().swapImages) images_.host().swapImages(images_.current()->entry, entry->entry);
    if (images_.host().moveArt) images_.host().moveArt({0, 0});
    images_.selectEntry(index);
    images_.layoutEntries();
}

bool ImageFiles::duplicateImage(CPathButton* image) {
    if (image == nullptr || image->isFolder()) return false;
    // The copy needs the cells themselves: the original's file may change before the copy is saved.
    if (image != images_.current() && !image->entry.loadParkedCells()) {
        images_.host().message("Unable to read " + image->imageName() + ", see the log");
        return false;
    }
    const std::string folder = image->folderPath();
    // A name is taken when an entry of the list has that path in the same folder. With "tree" and
    // "tree2" listed, a copy of "tree" becomes "tree3".
    const std::string name = duplicateName(image->imageName(), [&](const std::string& n) {
        return images_.findEntryByPath(folder + n + "." + kImageExtension);
    });
    const int index = images_.indexOf(image) + 1;
    CPathButton* copy = images_.insertEntry(index, folder + name + "." + kImageExtension, image->row.depth);
    if (list_.currentEntry >= index) ++list_.currentEntry;
    if (list_.previousEntry >= index) ++list_.previousEntry;
    // Strictly greater, unlike the two marks above: with the copy on row 5, a first row of 6
    // becomes 7 and the screen keeps its rows, while a first row of 5 stays and shows the copy on
    // top.
    if (list_.firstShown > index) ++list_.firstShown;
    if (image == images_.current()) {
        if (images_.host().copyEditedImage) images_.host().copyEditedImage(copy->entry);
    } else {
        copy->entry.parkedLayers = image->entry.parkedLayers;
        copy->entry.parkedHidden = image->entry.parkedHidden;
        copy->entry.parkedActiveLayer = image->entry.parkedActiveLayer;
    }
    copy->entry.outOfRangeGlyphs = image->entry.outOfRangeGlyphs;
    copy->entry.parkedOffset = image->entry.parkedOffset;
    // Only the selection moves here; exchanging the images in the editor is left to the caller, as
    // duplicateAndName() does next.
    images_.selectEntry(index);
    images_.layoutEntries();
    return true;
}

void ImageFiles::duplicateAndName(CPathButton* image) {
    // Opening comes first, so a failure there leaves the list without a half-made copy.
    if (!images_.openEntry(image) || !duplicateImage(image)) return;
    CPathButton* copy = images_.current();
    if (images_.host().swapImages) images_.host().swapImages(image->entry, copy->entry);
    // The copy is saved under its free name before the dialog opens, so cancelling the dialog
    // still leaves a named copy. onDisk is set only on success because deleteImage() removes a
    // file on the strength of it.
    if (images_.host().saveImage && images_.host().saveImage(copy->entry, false)) copy->onDisk = true;
    images_.host().message("Image duplicated, rename?");
    if (images_.host().openFilenameDialog) images_.host().openFilenameDialog(copy->imageName(), true);
}

void ImageFiles::renameImage(CPathButton* image) {
    if (image == nullptr || image->isFolder()) return;
    if (!images_.openEntry(image)) return;
    if (images_.host().openFilenameDialog) images_.host().openFilenameDialog(image->imageName(), false);
}

bool ImageFiles::nameCurrentImage(const std::string& text, bool byDuplication) {
    // Returns true so that each accepting path can close the dialog and report it in one
    // statement.
    auto close = [this] {
        if (images_.host().closeFilenameDialog) images_.host().closeFilenameDialog();
        return true;
    };
    // Empty text means keeping the present name. It has to be caught before imageNameRefusal(),
    // which would refuse it and hold the dialog open.
    if (text.empty()) return close();
    if (const auto refusal = imageNameRefusal(text)) {
        images_.host().message(*refusal);
        return false;
    }
    CPathButton* e = images_.current();
    const std::string path = e->folderPath() + text + "." + kImageExtension;
    if (images_.findEntryByPath(path)) {
        // A fresh copy confirmed under its proposed name finds itself here: "tree2" is already the
        // path of the copy, so the dialog just closes.
        if (byDuplication) return close();
        images_.host().message("Image with that name already exists in same dir, change or cancel");
        return false;
    }
    if (!writable(path)) {
        images_.host().message("Image can only be saved inside " + images_.rootPath);
        return false;
    }
    // Path and file state are read before setFilename() changes the entry; afterwards the old file
    // could no longer be found.
    const std::string oldPath = e->imagePath();
    const bool hadFile = e->onDisk && !e->entry.isUnnamed();
    e->setFilename(text);
    const bool saved = images_.host().saveImage && images_.host().saveImage(e->entry, false);
    if (saved) {
        e->onDisk = true;
        // A rename is a save under the new name followed by removal of the old file.
        if (hadFile && oldPath != e->imagePath() && writable(oldPath)) std::remove(oldPath.c_str());
    }
    images_.selectEntry(list_.currentEntry);
    if (images_.hoverLongName()->entry() == e) images_.hoverLongName()->hide();
    return close();
}

bool ImageFiles::deleteImage(CPathButton* image) {
    // The last image cannot go, since the editor needs another one to show.
    if (image == nullptr || image->isFolder() || images_.imageCount() < 2) return false;
    int index = images_.indexOf(image);
    if (index == list_.currentEntry) {
        // Prefers the next image below and falls back to the nearest one above, so deleting the
        // bottom image moves up.
        int next = list_.findImage(index + 1, 1);
        if (next < 0) next = list_.findImage(index - 1, -1);
        if (next < 0) VOK::log().fatal("Unable to find image to swap to", "CImages::deleteImage()");
        // The edited image must go elsewhere first; if that image cannot be read, nothing is deleted.
        if (!images_.openEntry(images_.entryAt(next))) return false;
    }
    // Both name consoles let go of the entry before it leaves the list.
    images_.hoverLongName()->hide();
    if (images_.currentLongName()->entry() == image) images_.currentLongName()->hide();
    // Only a file this entry read or wrote is removed: an unsaved image may share its path with a file
    // that belongs to no entry.
    if (image->onDisk && writable(image->imagePath())) std::remove(image->imagePath().c_str());
    // The row number found at the start still holds, as opening another image moves no rows. Marks
    // below the removed row then drop by one: deleting row 5 turns a current row of 7 into 6.
    images_.removeEntry(index);
    if (list_.firstShown > index) --list_.firstShown;
    if (list_.currentEntry > index) --list_.currentEntry;
    if (list_.previousEntry == index) {
        list_.previousEntry = -1;
    } else if (list_.previousEntry > index) {
        --list_.previousEntry;
    }
    images_.layoutEntries();
    return true;
}

void ImageFiles::deleteWithMessage(CPathButton* image) {
    if (images_.imageCount() <= 1) {
        images_.host().message("Cannot delete last image");
        return;
    }
    // Copied first, because imageName() refers into the entry that the deletion takes away.
    const std::string name = image->imageName();
    if (deleteImage(image)) images_.host().message("Deleted " + name);
}

void ImageFiles::exportCurrent() {
    if (images_.host().exportPng) images_.host().exportPng(images_.current()->entry);
}

void ImageFiles::exportFolder(CPathButton* folder) {
    // Stops at the next folder row, so images of subfolders are not exported. Each image is opened
    // in turn because exportCurrent() works on the edited image; one that cannot be opened is
    // skipped, and the last one opened stays in the editor.
    for (int i = images_.indexOf(folder) + 1; i < images_.entryCount() && !images_.entryAt(i)->isFolder();
         ++i) {
        if (images_.openEntry(images_.entryAt(i))) exportCurrent();
    }
}

void ImageFiles::latestImage() {
    const int previous = list_.previousEntry;
    // The mark is -1 when there is no previous image, for example after that image was deleted.
    if (previous < 0 || previous >= images_.entryCount() || images_.entryAt(previous)->isFolder()) return;
    images_.openEntry(images_.entryAt(previous));
    images_.host().message("Showing " + images_.current()->imageName());
}

void ImageFiles::requestReload() {
    // With unsaved images and the setting on, this only asks and returns; reloading is then up to
    // the host's confirmation.
    if (images_.settings().confirmUnsavedChanges && images_.unsavedCount() != 0) {
        if (images_.host().confirmReload) images_.host().confirmReload();
        return;
    }
    if (images_.host().reload) images_.host().reload();
}
