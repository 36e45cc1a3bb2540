/*
 * Keeps the undo records in one list with position_ as the border: records before it are done,
 * those from it on can be redone. Cell changes collect in an open record at position_ until
 * actionComplete() moves past it, while layer and resize records are completed as soon as they are
 * added. undo() and redo() replay neighbouring records with the same action number through an
 * UndoTarget. A new record first discards what could be redone, and savedPosition_ is kept in step
 * so that hasUnsavedProgress() can compare the last save with the present.
 */
#include "app/document/UndoHistory.h"

#include <algorithm>
#include <atomic>

#include "engine/JLog.h"

UndoHistory::UndoHistory(int limit) : limit_(std::max(1, limit)) {}

std::uint64_t UndoHistory::nextSerial() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

void UndoHistory::setLimit(int limit) { limit_ = std::max(1, limit); }

const char* UndoHistory::typeName(Type type) {
    static const char* const kNames[] = {"CELL",      "LAYER_ACTIVE", "LAYER_DOWN",
                                         "LAYER_UP",  "LAYER_HIDE",   "LAYER_LOCK",
                                         "LAYER_NEW", "LAYER_DELETE", "RESIZE"};
    return (type >= CELL && type <= RESIZE) ? kNames[type] : "?";
}

bool UndoHistory::countsAsChange(Type type) {
    // Which layer is active, hidden or locked does not make the image count as unsaved.
    return type != LAYER_ACTIVE && type != LAYER_HIDE && type != LAYER_LOCK;
}

void UndoHistory::beginAction() { ++actionCounter_; }

void UndoHistory::discardRedo() {
    if (position_ >= recordCount()) return;
    // The saved state lay beyond the records being erased, so no undo or redo can lead back to it.
    if (savedPosition_ > position_) savedLost_ = true;
    records_.erase(records_.begin() + position_, records_.end());
}

void UndoHistory::dropOldest() {
    records_.erase(records_.begin());
    --position_;
    // Getting back to a save at 0 would mean undoing the very record being dropped, so it is lost;
    // a later one shifts down with the list.
    if (savedPosition_ == 0) {
        savedLost_ = true;
    } else {
        --savedPosition_;
    }
}

// The first change opens a record at position_, and later ones join it, whatever sameAction says,
// until actionComplete(). With the counter at 4 a new record gets action 5, or stays with 4 when
// sameAction is set.
void UndoHistory::actionChangedCell(const UndoCellEntry& entry, bool sameAction) {
    if (cellActionPending_) {
        if (position_ >= recordCount() || records_[static_cast<std::size_t>(position_)].type != CELL) {
            VOK::log().fatal(
                "Appending cell change to non-cell undo record (forgot to call actionComplete())",
                "UndoHistory::actionChangedCell()");
        }
        records_[static_cast<std::size_t>(position_)].cells.push_back(entry);
        return;
    }
    discardRedo();
    if (!sameAction) ++actionCounter_;
    Record& record = records_.emplace_back();
    record.type = CELL;
    record.action = actionCounter_;
    record.cells.push_back(entry);
    cellActionPending_ = true;
}

void UndoHistory::actionChangedCells(const UndoCellEntry* entries, std::size_t n, bool sameAction) {
    if (n == 0) return;
    // The first entry opens or finds the record at position_; the rest can then be added in one
    // insert.
    actionChangedCell(entries[0], sameAction);
    auto& cells = records_[static_cast<std::size_t>(position_)].cells;
    cells.insert(cells.end(), entries + 1, entries + n);
}

void UndoHistory::actionComplete() {
    if (cellActionPending_ && position_ < recordCount()) {
        // A long stroke grew its list by doubling; the history keeps it for a long time, so give back
        // the unused room when it is a real part of it (a shrink copies the whole list).
        auto& cells = records_[static_cast<std::size_t>(position_)].cells;
        // With room for 1024 entries, 900 used leave 124, under the bound of 128, and nothing is
        // copied; 800 used leave 224 and the list shrinks.
        if (cells.capacity() - cells.size() > cells.capacity() / 8) cells.shrink_to_fit();
    }
    ++position_;
    cellActionPending_ = false;
    if (position_ > recordCount())
        VOK::log().fatal("nextRecord incremented too far", "UndoHistory:actionComplete()");
    // Runs after position_ has moved: at a limit of 3, a fourth record makes count and position 4,
    // and dropping the oldest brings both back to 3.
    if (recordCount() > limit_) dropOldest();
}

void UndoHistory::actionChangedLayer(Type type, int first, int second) {
    if (cellActionPending_) {
        VOK::log().fatal("Layer action not allowed while cell action pending",
                         "UndoHistory::actionChangedLayer()");
    }
    discardRedo();
    Record& record = records_.emplace_back();
    record.type = type;
    // The counter is not raised here, so the record joins the current action unless beginAction()
    // was called first.
    record.action = actionCounter_;
    record.first = first;
    record.second = second;
    actionComplete();
}

void UndoHistory::actionChangedImageSize(int oldWidth, int oldHeight, int newWidth, int newHeight) {
    if (cellActionPending_) {
        VOK::log().fatal("Resize action not allowed while cell action pending",
                         "UndoHistory::actionChangedImageSize()");
    }
    discardRedo();
    Record& record = records_.emplace_back();
    record.type = RESIZE;
    record.action = actionCounter_;
    record.first = oldWidth;
    record.second = oldHeight;
    record.newWidth = newWidth;
    record.newHeight = newHeight;
    actionComplete();
}

void UndoHistory::replay(Record& record, UndoTarget& target, bool forward) {
    switch (record.type) {
        case CELL:
            if (forward) {
                for (UndoCellEntry& e : record.cells) target.swapCell(e.layer, e.pos.x, e.pos.y, e.cell);
            } else {
                // Backwards, because a cell may occur twice: changed from A to B to C, its entries
                // hold A and B. Swapping B in first and A last ends at A and leaves B and C in the
                // entries for redo.
                for (auto e = record.cells.rbegin(); e != record.cells.rend(); ++e) {
                    target.swapCell(e->layer, e->pos.x, e->pos.y, e->cell);
                }
            }
            break;
        case LAYER_ACTIVE:
            target.activateLayer(forward ? record.second : record.first);
            break;
        case LAYER_DOWN:
            if (forward) {
                target.moveLayerDown(record.first);
            } else {
                target.moveLayerUp(record.first - 1);
            }
            break;
        case LAYER_UP:
            if (forward) {
                target.moveLayerUp(record.first);
            } else {
                target.moveLayerDown(record.first + 1);
            }
            break;
        case LAYER_HIDE:
            target.toggleLayerHidden(record.first);
            break;
        case LAYER_LOCK:
            target.toggleLayerLocked(record.first);
            break;
        case LAYER_NEW:
            if (forward) {
                target.newLayer(record.first);
            } else {
                target.deleteLayer(record.first);
            }
            break;
        case LAYER_DELETE:
            if (forward) {
                target.deleteLayer(record.first);
            } else {
                target.newLayer(record.first);
            }
            break;
        case RESIZE:
            if (forward) {
                target.resizeImage(record.newWidth, record.newHeight);
            } else {
                target.resizeImage(record.first, record.second);
            }
            break;
    }
}

void UndoHistory::undo(UndoTarget& target) {
    if (cellActionPending_ || position_ <= 0) return;
    // With actions 1, 2, 2 and position 3, both records of action 2 are replayed, newest first,
    // and position_ ends at 1.
    const int action = records_[static_cast<std::size_t>(position_ - 1)].action;
    do {
        replay(records_[static_cast<std::size_t>(position_ - 1)], target, false);
        --position_;
    } while (position_ > 0 && records_[static_cast<std::size_t>(position_ - 1)].action == action);
}

void UndoHistory::redo(UndoTarget& target) {
    if (cellActionPending_ || position_ >= recordCount()) return;
    const int action = records_[static_cast<std::size_t>(position_)].action;
    do {
        replay(records_[static_cast<std::size_t>(position_)], target, true);
        ++position_;
    } while (position_ < recordCount() && records_[static_cast<std::size_t>(position_)].action == action);
}

UndoHistory::ActionView UndoHistory::nextAction(bool redo) const {
    ActionView view;
    if (cellActionPending_ || (redo ? position_ >= recordCount() : position_ <= 0)) return view;
    const int step = redo ? 1 : -1;
    int i = redo ? position_ : position_ - 1;
    const int action = record(i).action;
    // Activation accompanies most layer commands (a shown layer becomes active, a deleted one
    // passes the mark on), so it names the action only when it is all the action did.
    const Record* activation = nullptr;
    // Walks in the order undo() or redo() would replay. The first layer or resize record met
    // replaces a cell record as the name and is then kept.
    for (; i >= 0 && i < recordCount() && record(i).action == action; i += step) {
        const Record& r = record(i);
        if (r.type == CELL) {
            view.cells += r.cells.size();
            if (view.named == nullptr) view.named = &r;
        } else if (r.type == LAYER_ACTIVE) {
            activation = &r;
        } else if (view.named == nullptr || view.named->type == CELL) {
            view.named = &r;
        }
    }
    if (view.named == nullptr) view.named = activation;
    return view;
}

void UndoHistory::markSaved() {
    savedPosition_ = position_;
    savedLost_ = false;
}

bool UndoHistory::hasUnsavedProgress() const {
    // Tested first: once the save is lost, savedPosition_ may lie beyond the list and must not be
    // used as an index.
    if (savedLost_) return true;
    const int from = std::min(position_, savedPosition_);
    const int to = std::max(position_, savedPosition_);
    // Works in either direction: saved at 3 and now at 5, or the reverse, records 3 and 4 decide.
    for (int i = from; i < to; ++i) {
        if (countsAsChange(records_[static_cast<std::size_t>(i)].type)) return true;
    }
    return false;
}
