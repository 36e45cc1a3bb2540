/*
 * Holds an image as plain grids, without consoles, and offers layer edits, undo replay, saving,
 * autosave and flattening on them. Each layer carries its grid and its flags in one object, so
 * reordering or erasing moves them together. The preview grid doubles as the record of the image
 * size for new layers, so it has to be sized before a layer is inserted and again after the image
 * changes size. The caller passes in the browser entry, the clock and the drag state.
 */
#include "app/document/EditedImage.h"

#include "app/document/VlFormat.h"
#include "engine/JLog.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kMinute = 60000;  // engine milliseconds

std::uint32_t nextAutosave(const DocumentSettings& settings, std::uint32_t now) {
    return settings.autosaveFrequency > 0 ? now + static_cast<std::uint32_t>(settings.autosaveFrequency) * kMinute
                                          : 0;
}

}  // namespace

// The preview gets its size before insertLayer(), which reads the dimensions of the first layer
// from it.
EditedImage::EditedImage(const DocumentSettings& settings, int width, int height, std::uint32_t now)
    : settings_(&settings), autosaveDue_(nextAutosave(settings, now)) {
    preview_ = ImageGrid(width, height);
    insertLayer(0);
    history_ = std::make_unique<UndoHistory>(settings.undoHistory);
}

// Glyph 32 on the transparent key colour lets lower layers show through; the image's only or
// bottom layer gets the configured background instead.
ImageGrid EditedImage::blankLayer(int width, int height, bool only) const {
    return ImageGrid(width, height, ImageCell{32, kCellBlack, only ? settings_->defaultImageBackground : kCellKey});
}

void EditedImage::insertLayer(int index) {
    // The preview always has the image's size, even while no layer exists.
    const bool only = layers_.empty();
    // Whether the layer is the only one has to be settled before the insertion, when the list can
    // still be empty.
    layers_.insert(layers_.begin() + index, {blankLayer(preview_.width(), preview_.height(), only)});
}

void EditedImage::removeLayer(int index) {
    if (layerCount() <= 1 || index < 0 || index >= layerCount()) return;
    layers_.erase(layers_.begin() + index);
    // Keeps the index within the shorter list: with layers 0 to 2 and 2 active, a removal leaves 1
    // active.
    activeLayer_ = std::min(activeLayer_, layerCount() - 1);
}

// The rotation shifts the layers in between by one place and keeps their order: in A B C D, moving
// 1 to 3 gives A C D B, and moving 3 to 1 gives A D B C. The caller checks the indexes.
void EditedImage::moveLayer(int from, int to) {
    if (from < to) {
        std::rotate(layers_.begin() + from, layers_.begin() + from + 1, layers_.begin() + to + 1);
    } else if (to < from) {
        std::rotate(layers_.begin() + to, layers_.begin() + from, layers_.begin() + from + 1);
    }
}

void EditedImage::swap(ImageEntry& old, ImageEntry& next) {
    if (!old.parkedLayers.empty()) {
        VOK::log().fatal("Old button should contain no art layers before storage", "CArt::swap()");
    }
    // Both entries may be the same one: everything of `old` is parked before anything of `next` is
    // taken, and the parked lists move rather than share cells.
    std::vector<ImageGrid> incoming;
    for (Layer& l : layers_) old.parkedLayers.push_back(std::move(l.grid));
    std::array<bool, kMaxLayers> hidden{};
    // Moving the grids out leaves the flags in the layers intact, but they must be read before the
    // list is cleared. Locks are not parked.
    for (int i = 0; i < layerCount() && i < kMaxLayers; ++i) hidden[static_cast<std::size_t>(i)] = layers_[i].hidden;
    layers_.clear();
    old.parkedUndo = std::move(history_);
    old.parkedActiveLayer = activeLayer_;
    old.parkedHidden = hidden;

    history_ = std::move(next.parkedUndo);
    // An entry that was never edited has no history yet and starts an empty one.
    if (!history_) history_ = std::make_unique<UndoHistory>(settings_->undoHistory);
    incoming.swap(next.parkedLayers);
    // The preview still has the outgoing image's size here, and a blank image takes it over.
    if (incoming.empty()) incoming.push_back(blankLayer(preview_.width(), preview_.height(), true));
    for (std::size_t i = 0; i < incoming.size(); ++i) {
        layers_.push_back({std::move(incoming[i]), i < next.parkedHidden.size() && next.parkedHidden[i], false});
    }
    activeLayer_ = std::clamp(next.parkedActiveLayer, 0, layerCount() - 1);
    // Rebuilt once the new layers are in place, so that later insertions get the size of the
    // incoming image.
    preview_ = ImageGrid(width(), height());
}

void EditedImage::show(const std::string& text) const {
    if (messageLine_) messageLine_(text);
}

bool EditedImage::save(ImageEntry& current, bool quiet) {
    if (current.outOfRangeGlyphs && settings_->noSaveForOutOfBoundsGlyphs) {
        if (!quiet) {
            show("Unable to save this image. See manual for explanation of optional override via "
                 "noSaveForOutOfBoundsGlyphs");
        }
        return false;
    }
    if (current.isUnnamed()) VOK::log().fatal("Trying to save unnamed image", "CArt:save()");
    std::vector<const ImageGrid*> grids;
    for (const Layer& l : layers_) grids.push_back(&l.grid);
    std::string failure;
    // The file gets every layer, hidden ones too, from bottom to top. A failure is shown even when
    // quiet is set.
    if (!writeVlFile(current.imagePath, grids, "CArt::save()", &failure)) {
        show("Image NOT saved: " + failure);
        return false;
    }
    if (!quiet) show("Saved " + current.imagePath);
    history_->markSaved();
    return true;
}

// A drag puts the check off without moving the due time, so an overdue save runs on the first
// update after the drag ends.
void EditedImage::update(ImageEntry& current, std::uint32_t now, bool dragging) {
    if (dragging) return;
    if (settings_->autosaveFrequency <= 0) {
        autosaveDue_ = 0;  // switched off while running
        return;
    }
    if (autosaveDue_ == 0) autosaveDue_ = nextAutosave(*settings_, now);  // switched on while running
    if (now < autosaveDue_ || current.isUnnamed() || current.outOfRangeGlyphs) return;
    if (current.hasUnsavedChanges(*history_)) save(current, true);
    // Set after the attempt whatever its outcome, so the next try comes a full interval later.
    autosaveDue_ = nextAutosave(*settings_, now);
}

void EditedImage::composeInto(ImageGrid& out) const {
    out = ImageGrid(width(), height());
    for (const Layer& l : layers_) {
        if (l.hidden) continue;
        const auto& from = l.grid.cells();
        auto& to = out.cells();
        // One linear index addresses the same position in both grids because all layers share the
        // image size. Later layers overwrite earlier ones, so the topmost opaque cell wins.
        for (std::size_t i = 0; i < from.size(); ++i) {
            if (!from[i].isTransparent()) to[i] = from[i];
        }
    }
}

void EditedImage::resizeImage(int newWidth, int newHeight) {
    if (newWidth < 1 || newHeight < 1 || (newWidth == width() && newHeight == height())) return;
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        // The size is passed in directly, as the preview keeps the old one until the loop is done.
        // Only the bottom layer gets the background in its new cells.
        ImageGrid next = blankLayer(newWidth, newHeight, i == 0);
        const ImageGrid& old = layers_[i].grid;
        // Going from 80 x 25 to 40 x 30 copies columns 0 to 39 and rows 0 to 24. Transparent cells
        // are skipped, so on the bottom layer they turn into background.
        for (int x = 0; x < std::min(newWidth, old.width()); ++x) {
            for (int y = 0; y < std::min(newHeight, old.height()); ++y) {
                if (!old.at(x, y).isTransparent()) next.at(x, y) = old.at(x, y);
            }
        }
        layers_[i].grid = std::move(next);
    }
    preview_ = ImageGrid(newWidth, newHeight);
}

// A record that no longer fits the image is ignored and its cell left as it was. Otherwise the
// contents trade places, so a second call reverses the first.
void EditedImage::swapCell(int layerIndex, int x, int y, ImageCell& cell) {
    if (layerIndex < 0 || layerIndex >= layerCount()) return;
    ImageGrid& grid = layer(layerIndex);
    if (x < 0 || y < 0 || x >= grid.width() || y >= grid.height()) return;
    std::swap(grid.at(x, y), cell);
}

void EditedImage::activateLayer(int index) {
    if (index >= 0 && index < layerCount()) activeLayer_ = index;
}

void EditedImage::moveLayerDown(int index) {
    if (index > 0 && index < layerCount()) moveLayer(index, index - 1);
}

void EditedImage::moveLayerUp(int index) {
    if (index >= 0 && index + 1 < layerCount()) moveLayer(index, index + 1);
}

// Toggling twice restores the flag, so undo and redo can use the same call.
void EditedImage::toggleLayerHidden(int index) {
    if (index >= 0 && index < layerCount()) setLayerHidden(index, !isLayerHidden(index));
}

void EditedImage::toggleLayerLocked(int index) {
    if (index >= 0 && index < layerCount()) setLayerLocked(index, !isLayerLocked(index));
}

// An index equal to the layer count adds the layer on top; at kMaxLayers the call does nothing.
void EditedImage::newLayer(int index) {
    if (layerCount() < kMaxLayers && index >= 0 && index <= layerCount()) insertLayer(index);
}

// removeLayer() checks the index itself and keeps the last layer.
void EditedImage::deleteLayer(int index) { removeLayer(index); }
