// ImageList: the list model of the image browser, without a console: the rows of the folder tree in
// list order (their depth, folder flag and collapse state), the first shown row, the current and the
// previous entry, and what follows from them: which rows collapsing leaves out, which rows a screenful
// starting at a row holds, where scrolling and the navigation commands lead, and how the marks move when
// a row is inserted or removed.
// Ownership: borrows the rows; each browser entry holds its own, which outlives its place in the list.
// Errors: a row of depth 2 or more without a folder above it is an ERROR with context
// "CImages::getParentDir()". Threading: main thread only.
#pragma once

#include <vector>

// One row of the list as the model sees it.
struct ListRow {
    int depth = 0;                  // 0 start-up entry; 1 base folder images and subfolders; +1 per level
    bool folder = false;            // a folder entry; otherwise an image
    bool collapsed = false;         // folders: the images directly inside are left out of the list
    bool hiddenByCollapse = false;  // left out of the list because its folder is collapsed
};

class ImageList {
public:
    int size() const { return static_cast<int>(rows_.size()); }
    ListRow& row(int index) const { return *rows_[static_cast<std::size_t>(index)]; }
    // Puts row at index / takes the row at index out; the marks are the caller's to move.
    void insert(int index, ListRow& row);
    void erase(int index);

    // The folder entry directly above index, -1 for rows of depth 0 or 1.
    int parentOf(int index) const;
    // Marks the images of collapsed folders as left out.
    void applyCollapse();
    // Collapses (or expands) every folder; a collapse also scrolls back to the top. True when anything
    // changed.
    bool collapseAll(bool collapse);
    // The last row a screenful of `rows` rows starting at `first` shows, -1 when none.
    int lastOnRows(int first, int rows) const;
    // firstShown after scrolling n listed rows (n > 0 down, n < 0 up) on a screen of `rows` rows.
    int scrollTarget(int n, int rows) const;
    // Opens the collapsed folders above index and moves firstShown so that index is on screen.
    void bringIntoView(int index, int rows);
    // The nearest image row from `from` on in direction step (+1 / -1), -1 when none.
    int findImage(int from, int step) const;
    int imageCount() const;

    // The browse commands that move between images (start, end, up, down, previous / next folder).
    static bool isNavigation(int commandId);
    // The image row such a command leads to, -1 when there is none.
    int navigationTarget(int commandId) const;

    int firstShown = 0;      // row on the first list row
    int currentEntry = 0;    // row of the edited image, highlighted
    int previousEntry = -1;  // row current before the last selection; -1 none

private:
    std::vector<ListRow*> rows_;
};
