/*
 * Holds the edited image as a stack of layer consoles, with a parallel list of flags for each
 * layer, and moves whole images in and out of browser entries. Index 0 is the bottom layer, and
 * composeLayers() paints the visible ones upwards into this console's own cells. Changes are
 * tracked as tiles per layer for the journal: structural edits first collect them from the undo
 * history, and markJournaled() starts the tracking afresh after a save or a swap. update() runs
 * the autosave, which uses the same save() as a manual one.
 */
#include "app/document/CArt.h"

#include <algorithm>

#include "app/document/VlFormat.h"
#include "engine/JLog.h"
#include "engine/XEngine.h"

namespace {

constexpr std::uint32_t kMinute = 60000;  // engine milliseconds
constexpr int kOverlayZLevel = 20;

// Zero means that no autosave is planned. A frequency of 5 at time 10000 gives 10000 + 5 * 60000 =
// 310000.
std::uint32_t nextAutosave(const DocumentSettings& settings, std::uint32_t now) {
    return settings.autosaveFrequency > 0
               ? now + static_cast<std::uint32_t>(settings.autosaveFrequency) * kMinute
               : 0;
}

}  // namespace

// Width and height are decided separately: a setting of 0 or less takes that side from the canvas
// view.
XPoint CArt::defaultImageSize(const XConsole& canvasView, const DocumentSettings& settings) {
    return {settings.defaultImageWidth > 0 ? settings.defaultImageWidth : canvasView.getWidth(),
            settings.defaultImageHeight > 0 ? settings.defaultImageHeight : canvasView.getHeight()};
}

CArt::CArt(XConsole* canvasView, const DocumentSettings& settings, std::uint32_t now)
    : Console(canvasView, defaultImageSize(*canvasView, settings).x,
              defaultImageSize(*canvasView, settings).y, 0, 0, kArtFontSlot),
      settings_(&settings) {
    textEntry = new CTextInput(this, 0, 0, 1, 0, true, false);
    selectionFrame = new Console(this, 1, 1, 0, 0, 0, true, kOverlayZLevel);
    dimensionLabel = new Console(this, 1, 1, 0, 0, 0, true, kOverlayZLevel);
    copyLayerDepth = 1;
    // Runs while there is no undo history yet, which is why collectChangedTiles() tests for one.
    // It needs settings_, set in the initializer list, for the background.
    insertLayer(0);
    previewConsole = new Console(this, getWidth(), getHeight(), 0, 0, kArtFontSlot, true);
    undoHistory_ = std::make_unique<UndoHistory>(settings.undoHistory);
    autosaveDue = nextAutosave(settings, now);
    activeLayer = 0;
    explicitTransparency = false;
    lastDragCell = XPoint(-1, -1);
}

XConsole* CArt::makeLayer(int width, int height) {
    return new Console(this, width, height, 0, 0, kArtFontSlot, true);
}

// The history is asked by layer position, but the tiles are kept in the layer's own flags, which
// move along with it. So this has to run before layers are inserted, removed or reordered;
// afterwards the positions would point to other layers.
void CArt::collectChangedTiles() {
    if (!undoHistory_) return;
    for (int i = 0; i < layerCount(); ++i)
        undoHistory_->takeChangedTiles(i, flags_[static_cast<std::size_t>(i)].changedTiles);
}

// Makes the present layers the new base: each one refers to its own position and has no changed
// tiles. It also clears journalBaseIsFile_, so callers that want it true have to set it after this
// call.
void CArt::markJournaled() {
    journalBaseIsFile_ = false;
    if (undoHistory_) undoHistory_->clearChangedTiles();
    for (std::size_t i = 0; i < flags_.size(); ++i) {
        flags_[i].journalIndex = static_cast<int>(i);
        flags_[i].changedTiles.clear();
    }
}

// The index must lie between 0 and the layer count; newLayer() checks that for its callers. Layers
// and flags are inserted at the same place, since the two lists are read with one index.
void CArt::insertLayer(int index) {
    collectChangedTiles();
    XConsole* created = makeLayer(getWidth(), getHeight());
    layers_.insert(layers_.begin() + index, created);
    flags_.insert(flags_.begin() + index, LayerFlags{});
    created->clearGlyphs();  // glyph 32 and fore black already: the console's blank cells
    // The count is taken after the insert, so 1 means that this is the only layer. It gets the
    // opaque default background, while later ones start transparent and let the layers below show
    // through.
    if (layers_.size() == 1) {
        created->fillBack(settings_->defaultImageBackground);
    } else {
        created->makeTransparent();
    }
}

void CArt::removeLayer(int index) {
    // The last layer is never removed, so there is always one to edit.
    if (layerCount() <= 1 || index < 0 || index >= layerCount()) return;
    collectChangedTiles();
    XConsole* gone = layers_[static_cast<std::size_t>(index)];
    layers_.erase(layers_.begin() + index);
    flags_.erase(flags_.begin() + index);
    removeSubconsole(gone);
    // Keeps the index in range when the removed layer was the topmost: with three layers and index
    // 2 active, removing one leaves index 1.
    activeLayer = std::min(activeLayer, layerCount() - 1);
}

// Shifts the layers in between by one place. Moving 0 to 2 turns A, B, C into B, C, A, and moving
// 2 to 0 gives C, A, B. Both indexes must be valid, which moveLayerDown() and moveLayerUp() check
// first.
void CArt::moveLayer(int from, int to) {
    collectChangedTiles();
    auto rotate = [from, to](auto& list) {
        if (from < to) {
            std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
        } else if (to < from) {
            std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
        }
    };
    rotate(layers_);
    rotate(flags_);
}

void CArt::swap(ImageEntry& old, ImageEntry& next) {
    if (beforeSwap_) beforeSwap_();
    if (!old.parkedLayers.empty()) {
        VOK::log().fatal("Old button should contain no art layers before storage", "CArt::swap()");
    }
    // Everything of `old` is parked before anything of `next` is taken, so both may be one entry.
    // The grids move between the consoles and the entries: the edited and the parked image never
    // share cells.
    std::array<bool, kMaxLayers> parkedFlags{};
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        old.parkedLayers.push_back(std::move(layers_[i]->cells));
        if (i < parkedFlags.size()) parkedFlags[i] = flags_[i].hidden;
        removeSubconsole(layers_[i]);
    }
    layers_.clear();
    flags_.clear();
    old.parkedHidden = parkedFlags;
    old.parkedActiveLayer = activeLayer;
    old.parkedUndo = std::move(undoHistory_);
    old.parkedFromFile = journalBaseIsFile_;
    undoHistory_ = std::move(next.parkedUndo);
    // An entry that has no history yet gets a new one. The limit is set in either case, because a
    // parked history may come from before a change of the options.
    if (!undoHistory_) undoHistory_ = std::make_unique<UndoHistory>(settings_->undoHistory);
    undoHistory_->setLimit(settings_->undoHistory);

    std::vector<ImageLayer> incoming;
    // Leaves the entry without parked layers, which is what the check at the top expects when this
    // entry is parked again.
    incoming.swap(next.parkedLayers);
    if (incoming.empty())
        incoming.emplace_back(getWidth(), getHeight(), blankImageCell(settings_->defaultImageBackground));
    for (std::size_t i = 0; i < incoming.size(); ++i) {
        // Made with no size, since the grid moved in on the next line brings its own.
        XConsole* created = makeLayer(0, 0);
        created->cells = std::move(incoming[i]);
        layers_.push_back(created);
        LayerFlags flags;
        flags.hidden = i < next.parkedHidden.size() && next.parkedHidden[i];
        flags_.push_back(std::move(flags));
    }
    activeLayer = std::clamp(next.parkedActiveLayer, 0, layerCount() - 1);
    markJournaled();
    // Has to follow markJournaled(), which clears the flag. A file is the base only if the image
    // came from one and its history holds no unsaved progress.
    journalBaseIsFile_ = next.parkedFromFile && !undoHistory_->hasUnsavedProgress();
    // Images differ in size, so this console and the preview take theirs from the layer that was
    // just brought in.
    resize(activeLayerConsole()->getWidth(), activeLayerConsole()->getHeight());
    previewConsole->resize(getWidth(), getHeight());
}

void CArt::show(const std::string& text) const {
    if (messageLine_) messageLine_(text);
}

bool CArt::save(bool quiet) {
    ImageEntry* current = currentEntry_ ? currentEntry_() : nullptr;
    if (current == nullptr) {
        VOK::log().error("No browser entry holds the edited image, not saved", "CArt::save()");
        return false;
    }
    return save(*current, quiet);
}

bool CArt::save(ImageEntry& current, bool quiet) {
    if (current.outOfRangeGlyphs && settings_->noSaveForOutOfBoundsGlyphs) {
        if (!quiet) {
            show(
                "Unable to save this image. See manual for explanation of optional override via "
                "noSaveForOutOfBoundsGlyphs");
        }
        return false;
    }
    if (current.isUnnamed()) VOK::log().fatal("Trying to save unnamed image", "CArt:save()");
    std::vector<const ImageLayer*> grids;
    // Every layer is written, hidden ones included. These are pointers to the live grids, so the
    // layers must not change until the write is done.
    for (const XConsole* l : layers_) grids.push_back(&l->cells);
    std::string failure;
    // A failure returns before anything is marked as saved, so the image still counts as changed.
    // It is shown even in quiet mode, unlike the success message.
    if (!writeVlFile(current.imagePath, grids, "CArt::save()", &failure)) {
        show("Image NOT saved: " + failure);
        return false;
    }
    if (!quiet) show("Saved " + current.imagePath);
    undoHistory_->markSaved();
    markJournaled();
    journalBaseIsFile_ = true;
    return true;
}

void CArt::autosave(ImageEntry& current, std::uint32_t now) {
    if (isDragging()) return;
    if (settings_->autosaveFrequency <= 0) {
        autosaveDue = 0;  // switched off while running
        return;
    }
    if (autosaveDue == 0) autosaveDue = nextAutosave(*settings_, now);  // switched on while running
    // The deadline is not moved here, so an image that gets its name after the time has passed is
    // saved at the next update. Images with glyphs out of range are left out whatever the setting
    // for manual saves says.
    if (now < autosaveDue || current.isUnnamed() || current.outOfRangeGlyphs) return;
    if (current.hasUnsavedChanges(*undoHistory_)) save(current, true);
    // Moved on even when nothing had changed or the save failed, so the next attempt comes a full
    // interval later and not at each update.
    autosaveDue = nextAutosave(*settings_, now);
}

void CArt::update() {
    if (isHidden()) return;
    Console::update();
    undoHistory_->setLimit(settings_->undoHistory);  // the options may have changed it
    ImageEntry* current = currentEntry_ ? currentEntry_() : nullptr;
    if (current != nullptr && XEngine::instance() != nullptr) autosave(*current, XEngine::instance()->now());
}

void CArt::composeLayers() {
    // Starts from blank cells on each call, so nothing remains of a layer that was hidden or moved
    // since.
    cells.fill(blankImageCell());
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        if (!flags_[i].hidden) layers_[i]->blit(cells, 0, 0);
    }
}

void CArt::draw() {
    if (isHidden()) return;
    if (!composedByView_) composeLayers();
    Console::draw();
}

void CArt::resizeImage(int newWidth, int newHeight) {
    if (newWidth < 1 || newHeight < 1 || (newWidth == getWidth() && newHeight == getHeight())) return;
    // Worked out before resize() below changes getWidth() and getHeight(). Going from 80 by 25 to
    // 100 by 20 keeps 80 by 20 cells.
    const XRect kept(0, 0, std::min(newWidth, getWidth()), std::min(newHeight, getHeight()));
    // Every layer is made anew: the journal takes them whole.
    if (undoHistory_) undoHistory_->clearChangedTiles();
    moveTo(0, 0);
    resize(newWidth, newHeight);
    previewConsole->resize(newWidth, newHeight);
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        XConsole* created = makeLayer(newWidth, newHeight);
        if (i == 0) {
            created->fillBack(settings_->defaultImageBackground);
        } else {
            created->makeTransparent();
        }
        // The old layer has to be copied before it is removed on the next line.
        layers_[i]->blit(created->cells, 0, 0, kept);
        removeSubconsole(layers_[i]);
        layers_[i] = created;
        // No position in the journaled image matches the new layer, unlike after markJournaled(),
        // where each index is 0 or more.
        flags_[i].journalIndex = -1;
        flags_[i].changedTiles.clear();
    }
}

// The caller's cell receives the old content, so calling again with the same cell restores the
// layer. A layer index or position out of range changes nothing.
void CArt::swapCell(int layerIndex, int x, int y, XCell& cell) {
    if (layerIndex < 0 || layerIndex >= layerCount()) return;
    XConsole* target = layer(layerIndex);
    if (!target->contains(x, y)) return;
    std::swap(target->cells(x, y), cell);
    UndoHistory::TileMap& tiles = flags_[static_cast<std::size_t>(layerIndex)].changedTiles;
    // The map is made at the first change; an empty one means that no tile of this layer has
    // changed.
    if (tiles.empty())
        tiles.assign(static_cast<std::size_t>(UndoHistory::kTileStride) * UndoHistory::kTileStride, 0);
    // Keeps the tile index inside the map, which has kTileStride by kTileStride entries.
    if (x < UndoHistory::kTileSide * UndoHistory::kTileStride &&
        y < UndoHistory::kTileSide * UndoHistory::kTileStride)
        tiles[static_cast<std::size_t>(UndoHistory::tileIndex(x, y))] = 1;
}

void CArt::activateLayer(int index) {
    if (index >= 0 && index < layerCount()) activeLayer = index;
}

void CArt::moveLayerDown(int index) {
    if (index > 0 && index < layerCount()) moveLayer(index, index - 1);
}

void CArt::moveLayerUp(int index) {
    if (index >= 0 && index + 1 < layerCount()) moveLayer(index, index + 1);
}

void CArt::toggleLayerHidden(int index) {
    if (index >= 0 && index < layerCount()) setLayerHidden(index, !isLayerHidden(index));
}

void CArt::toggleLayerLocked(int index) {
    if (index >= 0 && index < layerCount()) setLayerLocked(index, !isLayerLocked(index));
}

void CArt::newLayer(int index) {
    // An index equal to the layer count adds the new layer on top. The cap also matches the fixed
    // array of hidden flags that swap() parks.
    if (layerCount() < kMaxLayers && index >= 0 && index <= layerCount()) insertLayer(index);
}

void CArt::deleteLayer(int index) { removeLayer(index); }
