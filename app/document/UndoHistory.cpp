#include "app/document/UndoHistory.h"

#include <algorithm>
#include <atomic>

#include "engine/JLog.h"

namespace {
// Layer indexes whose touched tiles are kept; an image has at most nine layers.
constexpr int kMaxTileLayers = 16;
}  // namespace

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
    return type != LAYER_ACTIVE && type != LAYER_HIDE && type != LAYER_LOCK;
}

void UndoHistory::beginAction() { ++actionCounter_; }

void UndoHistory::noteTile(const UndoCellEntry& entry) {
    if (entry.layer < 0 || entry.layer >= kMaxTileLayers || entry.pos.x < 0 || entry.pos.y < 0 ||
        entry.pos.x >= kTileSide * kTileStride || entry.pos.y >= kTileSide * kTileStride)
        return;
    const auto layer = static_cast<std::size_t>(entry.layer);
    if (changedTiles_.size() <= layer) changedTiles_.resize(layer + 1);
    TileMap& map = changedTiles_[layer];
    if (map.empty()) map.assign(static_cast<std::size_t>(kTileStride) * kTileStride, 0);
    map[static_cast<std::size_t>(tileIndex(entry.pos.x, entry.pos.y))] = 1;
}

void UndoHistory::takeChangedTiles(int layer, TileMap& into) {
    if (layer < 0 || static_cast<std::size_t>(layer) >= changedTiles_.size()) return;
    TileMap& map = changedTiles_[static_cast<std::size_t>(layer)];
    if (map.empty()) return;
    if (into.size() != map.size()) into.assign(map.size(), 0);
    for (std::size_t i = 0; i < map.size(); ++i) into[i] |= map[i];
    map.clear();
}

void UndoHistory::restore(std::vector<Record> records, std::int64_t first, int position) {
    records_ = std::move(records);
    for (Record& r : records_) r.journaled = false;
    dropped_ = first;
    position_ = std::clamp(position, 0, recordCount());
    actionCounter_ = records_.empty() ? 0 : records_.back().action;
    cellActionPending_ = false;
    savedPosition_ = 0;
    savedLost_ = true;
    changedTiles_.clear();
    ++changeCount_;
}

void UndoHistory::discardRedo() {
    if (position_ >= recordCount()) return;
    ++changeCount_;
    if (savedPosition_ > position_) savedLost_ = true;
    records_.erase(records_.begin() + position_, records_.end());
}

void UndoHistory::dropOldest() {
    records_.erase(records_.begin());
    ++dropped_;
    ++changeCount_;
    --position_;
    if (savedPosition_ == 0) {
        savedLost_ = true;
    } else {
        --savedPosition_;
    }
}

void UndoHistory::actionChangedCell(const UndoCellEntry& entry, bool sameAction) {
    if (cellActionPending_) {
        if (position_ >= recordCount() || records_[static_cast<std::size_t>(position_)].type != CELL) {
            VOK::log().fatal(
                "Appending cell change to non-cell undo record (forgot to call actionComplete())",
                "UndoHistory::actionChangedCell()");
        }
        records_[static_cast<std::size_t>(position_)].cells.edit().push_back(entry);
        noteTile(entry);
        return;
    }
    discardRedo();
    if (!sameAction) ++actionCounter_;
    Record& record = records_.emplace_back();
    record.type = CELL;
    record.action = actionCounter_;
    record.cells.edit().push_back(entry);
    noteTile(entry);
    cellActionPending_ = true;
    ++changeCount_;
}

void UndoHistory::actionChangedCells(const UndoCellEntry* entries, std::size_t n, bool sameAction) {
    if (n == 0) return;
    actionChangedCell(entries[0], sameAction);
    auto& cells = records_[static_cast<std::size_t>(position_)].cells.edit();
    cells.insert(cells.end(), entries + 1, entries + n);
    // A span of one layer: consecutive entries mostly share a tile, so the map is written once per tile.
    int lastTile = -1;
    int lastLayer = -1;
    for (std::size_t i = 1; i < n; ++i) {
        const UndoCellEntry& e = entries[i];
        const int tile = e.pos.x >= 0 && e.pos.y >= 0 ? tileIndex(e.pos.x, e.pos.y) : -1;
        if (tile == lastTile && e.layer == lastLayer) continue;
        lastTile = tile;
        lastLayer = e.layer;
        noteTile(e);
    }
}

void UndoHistory::actionComplete() {
    if (cellActionPending_ && position_ < recordCount()) {
        // A long stroke grew its list by doubling; the history keeps it for a long time, so give back
        // the unused room when it is a real part of it (a shrink copies the whole list).
        auto& cells = records_[static_cast<std::size_t>(position_)].cells.edit();
        if (cells.capacity() - cells.size() > cells.capacity() / 8) cells.shrink_to_fit();
    }
    ++position_;
    cellActionPending_ = false;
    ++changeCount_;
    if (position_ > recordCount())
        VOK::log().fatal("nextRecord incremented too far", "UndoHistory:actionComplete()");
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
    record.journaled = false;
    ++changeCount_;
    switch (record.type) {
        case CELL:
            if (forward) {
                for (UndoCellEntry& e : record.cells.edit())
                    target.swapCell(e.layer, e.pos.x, e.pos.y, e.cell);
            } else {
                auto& cells = record.cells.edit();
                for (auto e = cells.rbegin(); e != cells.rend(); ++e) {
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
    ++changeCount_;
    ++saveCount_;
    savedPosition_ = position_;
    savedLost_ = false;
}

bool UndoHistory::hasUnsavedProgress() const {
    if (savedLost_) return true;
    const int from = std::min(position_, savedPosition_);
    const int to = std::max(position_, savedPosition_);
    for (int i = from; i < to; ++i) {
        if (countsAsChange(records_[static_cast<std::size_t>(i)].type)) return true;
    }
    return false;
}
