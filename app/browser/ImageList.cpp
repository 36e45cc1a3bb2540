/*
 * Answers the browser's questions about its rows by walking the list and comparing depths, with no
 * tree kept beside it. This works because a folder's row stands above its contents, which are one
 * level deeper. applyCollapse() turns the folders' collapse flags into a hidden flag per row, and
 * the scrolling routines rely on those flags, so it must run after a collapse flag changes. Image
 * search and navigation ignore the hidden flags; bringIntoView() opens the folders around such a
 * target.
 */
#include "app/browser/ImageList.h"

#include <algorithm>
#include <string>

#include "app/commands/CommandTable.h"
#include "engine/JLog.h"

void ImageList::insert(int index, ListRow& row) { rows_.insert(rows_.begin() + index, &row); }

void ImageList::erase(int index) { rows_.erase(rows_.begin() + index); }

// Takes the nearest row above that is exactly one level up: from depth 3 it passes other rows of
// depth 3 and stops at the first of depth 2.
int ImageList::parentOf(int index) const {
    const int depth = row(index).depth;
    if (depth <= 1) return -1;
    for (int i = index - 1; i >= 0; --i) {
        if (row(i).depth == depth - 1) return i;
    }
    VOK::log().error("unable to find parent for buttonIndex " + std::to_string(index),
                     "CImages::getParentDir()");
    return -1;
}

void ImageList::applyCollapse() {
    // One pass: the folder entry that contains an entry is the nearest folder above it one level up.
    std::vector<int> openFolders;  // index of the folder entry last seen per depth
    for (int i = 0; i < size(); ++i) {
        ListRow& e = row(i);
        if (e.folder) {
            // Folder rows stay listed even inside a collapsed folder; collapsing leaves out only
            // the images directly inside.
            e.hiddenByCollapse = false;
            if (static_cast<int>(openFolders.size()) <= e.depth)
                openFolders.resize(static_cast<std::size_t>(e.depth) + 1, -1);
            // A later folder of the same depth replaces the earlier one, so images below it look
            // up the right folder. With a folder of depth 1 on row 3, images of depth 2 read slot
            // 1 and find row 3.
            openFolders[static_cast<std::size_t>(e.depth)] = i;
            continue;
        }
        const int up = e.depth - 1;
        const int folder = e.depth > 1 && up < static_cast<int>(openFolders.size())
                               ? openFolders[static_cast<std::size_t>(up)]
                               : -1;
        e.hiddenByCollapse = folder >= 0 && row(folder).collapsed;
    }
}

bool ImageList::collapseAll(bool collapse) {
    bool changed = false;
    for (ListRow* e : rows_) {
        if (e->folder && e->collapsed != collapse) {
            e->collapsed = collapse;
            changed = true;
        }
    }
    // The first shown row may be an image that is about to be hidden, so the list returns to row
    // 0.
    if (collapse && firstShown != 0) {
        firstShown = 0;
        changed = true;
    }
    if (changed) applyCollapse();
    return changed;
}

// Hidden rows are passed over without using up screen space, so the result can lie well beyond
// first + rows - 1.
int ImageList::lastOnRows(int first, int rows) const {
    int last = -1;
    for (int i = first; i < size() && rows > 0; ++i) {
        if (row(i).hiddenByCollapse) continue;
        last = i;
        --rows;
    }
    return last;
}

int ImageList::scrollTarget(int n, int rows) const {
    int first = firstShown;
    if (n > 0) {
        const int last = lastOnRows(firstShown, rows);
        // Counts the listed rows below the screen, up to n, and scrolls no further than that. With
        // 20 listed rows, 10 on screen and row 8 first, the last shown is 17; scrolling by 5
        // counts only rows 18 and 19 and ends with row 10 first.
        int counted = 0;
        for (int i = last + 1; i < size() && counted < n; ++i) {
            if (!row(i).hiddenByCollapse) ++counted;
        }
        for (int i = firstShown + 1; i < size() && counted > 0; ++i) {
            if (row(i).hiddenByCollapse) continue;
            first = i;
            --counted;
        }
    } else {
        int wanted = -n;
        for (int i = firstShown - 1; i >= 0 && wanted > 0; --i) {
            if (row(i).hiddenByCollapse) continue;
            first = i;
            --wanted;
        }
    }
    return first;
}

void ImageList::bringIntoView(int index, int rows) {
    if (row(index).hiddenByCollapse) {
        // Opens the whole chain of folders upwards. The flags are then recomputed, because the
        // position tests below count listed rows.
        for (int p = parentOf(index); p >= 0; p = parentOf(p)) row(p).collapsed = false;
        applyCollapse();
    }
    if (index < firstShown) {
        firstShown = index;
    } else if (index > lastOnRows(firstShown, rows)) {
        // The first entry of the last screenful that ends with this one.
        int left = rows;
        // Walks up from the target until the screen is full: for row 25 on a screen of 10, with
        // nothing hidden, the first row becomes 16 and the target is the bottom row.
        for (int i = index; i >= 0 && left > 0; --i) {
            if (row(i).hiddenByCollapse) continue;
            firstShown = i;
            --left;
        }
    }
}

// A start outside the list gives -1 at once, so callers may pass currentEntry - 1 or size()
// unchecked. step must not be 0.
int ImageList::findImage(int from, int step) const {
    for (int i = from; i >= 0 && i < size(); i += step) {
        if (!row(i).folder) return i;
    }
    return -1;
}

int ImageList::imageCount() const {
    return static_cast<int>(
        std::count_if(rows_.begin(), rows_.end(), [](const ListRow* e) { return !e->folder; }));
}

// Must name the same commands as the cases of navigationTarget().
bool ImageList::isNavigation(int commandId) {
    switch (commandId) {
        case Cmd::browse_start:
        case Cmd::browse_end:
        case Cmd::browse_up:
        case Cmd::browse_down:
        case Cmd::browse_updir:
        case Cmd::browse_dndir:
            return true;
        default:
            return false;
    }
}

int ImageList::navigationTarget(int commandId) const {
    switch (commandId) {
        case Cmd::browse_start:
            return findImage(0, 1);
        case Cmd::browse_end:
            return findImage(size() - 1, -1);
        case Cmd::browse_up:
            return findImage(currentEntry - 1, -1);
        case Cmd::browse_down:
            return findImage(currentEntry + 1, 1);
        case Cmd::browse_updir: {
            // The first image of the run of images before the folder above the current entry.
            int folder = currentEntry - 1;
            while (folder >= 0 && !row(folder).folder) --folder;
            // Searching upwards passes over folders without images. With images on rows 0 and 1, a
            // folder on 2 and the current image on 4, this finds row 1, and the run then starts at
            // row 0.
            const int last = folder < 0 ? -1 : findImage(folder - 1, -1);
            if (last < 0) return -1;
            int first = last;
            while (first > 0 && !row(first - 1).folder) --first;
            return first;
        }
        case Cmd::browse_dndir: {
            int folder = currentEntry + 1;
            while (folder < size() && !row(folder).folder) ++folder;
            // Folders without images are passed over here too, so the target may belong to a later
            // folder.
            return folder >= size() ? -1 : findImage(folder + 1, 1);
        }
        default:
            return -1;
    }
}
