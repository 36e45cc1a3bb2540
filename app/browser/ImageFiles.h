// ImageFiles: the file actions of the image browser: a new blank image (in a folder or at the top), a
// duplicate under a free name, renaming through the file-name dialog, deleting, exporting a folder's
// images, returning to the previous image and the reload request. Each action changes the files, the
// browser's entries and the list model's marks together.
// Ownership: part of the browser panel (CImages), whose entries, list model and host it works on.
// Paths: files are written and removed only at paths inside the panel's rootPath, and names from the
// user are checked before they become paths.
// Errors: logged with the routine's context; user-facing refusals go to the message line.
// Threading: main thread only.
#pragma once

#include <string>

class CImages;
class CPathButton;
class ImageList;

class ImageFiles {
public:
    ImageFiles(CImages& images, ImageList& list);

    // A blank image below folder, or at the top of the list without one, made the edited image.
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
    // Exports the edited image through the host.
    void exportCurrent();
    void exportFolder(CPathButton* folder);
    void latestImage();
    void requestReload();

private:
    bool writable(const std::string& path) const;

    CImages& images_;
    ImageList& list_;
};
