// UndoHistory: the undo records of one image, the current position among them and the position at the
// last save. Records of one user action share an action number and are undone and redone together.
// Owned by the edited image while the image is edited, by its browser entry while it is parked.
// Coordinates: cell entries name a layer index (0 = bottom) and an image cell.
// Errors: a broken calling protocol (a layer or resize record while cell changes are open, a second
// completion) is a FATAL ERROR; nothing else can fail.
// Threading: main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/document/UndoTarget.h"
#include "engine/XCell.h"
#include "engine/XPoint.h"

struct UndoCellEntry {
    XPoint pos{0, 0};  // image cell
    XCell cell;        // the content before the change; replay swaps it with the layer's content
    std::int32_t layer = 0;
};

class UndoHistory {
public:
    // A number no other history of this process has had: tells a new history from an old one that
    // happened to live at the same address.
    std::uint64_t serial() const { return serial_; }
    enum Type : int {
        CELL = 0,
        LAYER_ACTIVE = 1,
        LAYER_DOWN = 2,
        LAYER_UP = 3,
        LAYER_HIDE = 4,
        LAYER_LOCK = 5,
        LAYER_NEW = 6,
        LAYER_DELETE = 7,
        RESIZE = 8,
    };

    struct Record {
        Type type = CELL;
        int action = 0;
        std::vector<UndoCellEntry> cells;  // CELL only
        int first = -1;                    // layer index; LAYER_ACTIVE: old index; RESIZE: old width
        int second = -1;                   // LAYER_ACTIVE: new index; RESIZE: old height
        int newWidth = 0;                  // RESIZE only
        int newHeight = 0;
    };

    explicit UndoHistory(int limit = 10000);  // records kept; below 1 counts as 1

    void beginAction();
    void actionChangedCell(const UndoCellEntry& entry, bool sameAction = false);
    // The same for n entries at once (a fill's span of cells), as n calls in order would record them.
    void actionChangedCells(const UndoCellEntry* entries, std::size_t n, bool sameAction = false);
    void actionComplete();
    void actionChangedLayer(Type type, int first, int second = -1);
    void actionChangedImageSize(int oldWidth, int oldHeight, int newWidth, int newHeight);

    void undo(UndoTarget& target);
    void redo(UndoTarget& target);

    // The records of the action undo() (redo false) or redo() would replay next, for naming it.
    struct ActionView {
        const Record* named = nullptr;  // its layer or resize record, else its first cell record
        std::size_t cells = 0;          // entries of its cell records
    };
    // named is nullptr when there is nothing to undo (or redo) or a cell action is still open.
    ActionView nextAction(bool redo) const;

    void markSaved();
    bool hasUnsavedProgress() const;

    void setLimit(int limit);
    int limit() const { return limit_; }
    int position() const { return position_; }
    int recordCount() const { return static_cast<int>(records_.size()); }
    const Record& record(int index) const { return records_[static_cast<std::size_t>(index)]; }
    bool isCellActionPending() const { return cellActionPending_; }
    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ < recordCount(); }

    static const char* typeName(Type type);
    static bool countsAsChange(Type type);

private:
    void discardRedo();
    void dropOldest();
    void replay(Record& record, UndoTarget& target, bool forward);

    std::vector<Record> records_;
    int position_ = 0;
    int actionCounter_ = 0;
    bool cellActionPending_ = false;
    int savedPosition_ = 0;
    // Set when records between the saved state and the current one were discarded: the saved state can
    // no longer be reached, so the image counts as changed until the next save.
    bool savedLost_ = false;
    int limit_;
    std::uint64_t serial_ = nextSerial();
    static std::uint64_t nextSerial();
};
