// UndoHistory: the undo records of one image, the current position among them and the position at the
// last save. Records of one user action share an action number and are undone and redone together.
// Owned by the edited image while the image is edited, by its browser entry while it is parked.
// Coordinates: cell entries name a layer index (0 = bottom) and an image cell.
// For the recovery journal it also keeps what changed since the journal last looked: which records
// were added or replayed (Record::journaled false), which tiles of which layers new records touched
// (takeChangedTiles), and a count that moves with every change.
// Errors: a broken calling protocol (a layer or resize record while cell changes are open, a second
// completion) is a FATAL ERROR; nothing else can fail.
// Threading: main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/document/UndoTarget.h"
#include "engine/XCell.h"
#include "engine/XPoint.h"

struct UndoCellEntry {
    XPoint pos{0, 0};  // image cell
    XCell cell;        // the content before the change; replay swaps it with the layer's content
    std::int32_t layer = 0;
};

// The cell entries of one record, shared by copies of the record (the recovery journal's writer holds
// one while it encodes it) and copied before any change while shared, so a record handed to another
// thread never changes under it and the hand-over copies nothing.
class UndoCells {
public:
    std::size_t size() const { return cells_ ? cells_->size() : 0; }
    bool empty() const { return size() == 0; }
    const UndoCellEntry& operator[](std::size_t i) const { return (*cells_)[i]; }
    const UndoCellEntry* begin() const { return cells_ ? cells_->data() : nullptr; }
    const UndoCellEntry* end() const { return cells_ ? cells_->data() + cells_->size() : nullptr; }
    // The entries for changing: this record's own, copied first when another holder shares them.
    std::vector<UndoCellEntry>& edit() {
        if (!cells_) {
            cells_ = std::make_shared<std::vector<UndoCellEntry>>();
        } else if (cells_.use_count() > 1) {
            cells_ = std::make_shared<std::vector<UndoCellEntry>>(*cells_);
        }
        return *cells_;
    }

private:
    std::shared_ptr<std::vector<UndoCellEntry>> cells_;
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
        UndoCells cells;   // CELL only
        int first = -1;    // layer index; LAYER_ACTIVE: old index; RESIZE: old width
        int second = -1;   // LAYER_ACTIVE: new index; RESIZE: old height
        int newWidth = 0;  // RESIZE only
        int newHeight = 0;
        bool journaled = false;  // false from creation and after every replay until the journal copies it
    };

    // Tiles of kTileSide x kTileSide cells; a layer's tile (tx, ty) is element tx * kTileStride + ty of
    // its tile map, which covers every image side up to kTileSide * kTileStride cells.
    static constexpr int kTileSide = 64;
    static constexpr int kTileStride = 64;
    using TileMap = std::vector<std::uint8_t>;  // kTileStride * kTileStride flags, or empty: none
    static int tileIndex(int x, int y) { return (x / kTileSide) * kTileStride + y / kTileSide; }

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
    // The image counts as changed until the next save, whatever its records say (an image that exists
    // nowhere on disk).
    void markUnsaved() { savedLost_ = true; }
    bool hasUnsavedProgress() const;

    void setLimit(int limit);
    int limit() const { return limit_; }
    int position() const { return position_; }
    int recordCount() const { return static_cast<int>(records_.size()); }
    const Record& record(int index) const { return records_[static_cast<std::size_t>(index)]; }
    bool isCellActionPending() const { return cellActionPending_; }
    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ < recordCount(); }

    // Absolute numbers: the record at index i is record number firstNumber() + i of this history, a
    // number that stays with it when older records are dropped.
    std::int64_t firstNumber() const { return dropped_; }
    std::int64_t savedNumber() const { return dropped_ + savedPosition_; }
    bool savedReachable() const { return !savedLost_; }
    // Moves with every record added, replayed, dropped or discarded and with every save.
    std::uint64_t changeCount() const { return changeCount_; }
    // Moves with every save.
    std::uint64_t saveCount() const { return saveCount_; }
    void setJournaled(int index) { records_[static_cast<std::size_t>(index)].journaled = true; }
    // ORs the tiles that records added since the last call touched on `layer` into `into` (resized to
    // a full map when needed) and forgets them.
    void takeChangedTiles(int layer, TileMap& into);
    // Forgets every touched tile: the caller has taken the whole image.
    void clearChangedTiles() { changedTiles_.clear(); }
    // Replaces the whole history with recovered records: `first` is the number of records[0],
    // `position` an index into records. The saved state counts as lost: the image is unsaved.
    void restore(std::vector<Record> records, std::int64_t first, int position);

    static const char* typeName(Type type);
    static bool countsAsChange(Type type);

private:
    void discardRedo();
    void dropOldest();
    void replay(Record& record, UndoTarget& target, bool forward);
    void noteTile(const UndoCellEntry& entry);

    std::vector<Record> records_;
    int position_ = 0;
    int actionCounter_ = 0;
    bool cellActionPending_ = false;
    int savedPosition_ = 0;
    // Set when records between the saved state and the current one were discarded: the saved state can
    // no longer be reached, so the image counts as changed until the next save.
    bool savedLost_ = false;
    int limit_;
    std::int64_t dropped_ = 0;  // records dropped from the front since the history began
    std::uint64_t changeCount_ = 0;
    std::uint64_t saveCount_ = 0;
    std::vector<TileMap> changedTiles_;  // by layer index
    std::uint64_t serial_ = nextSerial();
    static std::uint64_t nextSerial();
};
