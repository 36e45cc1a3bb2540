// EditedImage: the one image being edited: its layers (index 0 = bottom, 1..9 of equal size), their
// hidden and locked flags, the active layer, the preview scratch layer of the tools, the undo history,
// saving and autosave, and the exchange with a parked browser entry (swap). The editing surface on the
// canvas owns one EditedImage for the whole run and draws it; the layers panel shows and changes the
// flags held here, so every operation that skips hidden or locked layers asks one owner.
// Owns its layers, flags, preview and history; borrows the settings, which outlive it.
// Coordinates: image cells, origin top-left; layer indexes 0-based (shown to the user from 1).
// Errors: save() logs with context "CArt::save()" and returns false; a broken protocol (saving an
// unnamed image, swapping into an entry that still holds layers) is a FATAL ERROR.
// Threading: main thread only.
#pragma once

#include "app/document/DocumentSettings.h"
#include "app/document/ImageCell.h"
#include "app/document/ImageEntry.h"
#include "app/document/UndoHistory.h"
#include "app/document/UndoTarget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class EditedImage : public UndoTarget {
public:
    using MessageLine = std::function<void(const std::string& text)>;

    // One layer of width x height filled with defaultImageBackground, an empty history, and the first
    // autosave due autosaveFrequency minutes after `now` (engine clock, milliseconds).
    EditedImage(const DocumentSettings& settings, int width, int height, std::uint32_t now);

    int width() const { return layers_.front().grid.width(); }
    int height() const { return layers_.front().grid.height(); }
    int layerCount() const { return static_cast<int>(layers_.size()); }
    ImageGrid& layer(int index) { return layers_[static_cast<std::size_t>(index)].grid; }
    const ImageGrid& layer(int index) const { return layers_[static_cast<std::size_t>(index)].grid; }
    ImageGrid& activeLayerGrid() { return layer(activeLayer_); }
    int activeLayer() const { return activeLayer_; }
    void setActiveLayer(int index) { activeLayer_ = index; }  // the layers panel checks the index
    bool isLayerHidden(int index) const { return layers_[static_cast<std::size_t>(index)].hidden; }
    bool isLayerLocked(int index) const { return layers_[static_cast<std::size_t>(index)].locked; }
    void setLayerHidden(int index, bool hidden) { layers_[static_cast<std::size_t>(index)].hidden = hidden; }
    void setLayerLocked(int index, bool locked) { layers_[static_cast<std::size_t>(index)].locked = locked; }

    // A blank layer (glyph 32, fore black): filled with defaultImageBackground when it is the only
    // layer, transparent otherwise. Never asked for a tenth layer.
    void insertLayer(int index);
    // Removes the layer; the last layer is never removed. The active index stays inside the image.
    void removeLayer(int index);
    // Rotates the layer at `from` to `to`; the layers between shift by one place. Flags travel along.
    void moveLayer(int from, int to);

    // The tools' scratch copy of the active layer, always the image's size.
    ImageGrid& preview() { return preview_; }
    UndoHistory& history() { return *history_; }
    const UndoHistory& history() const { return *history_; }

    // Makes `next`'s parked image the edited one and parks the edited one in `old` (which may be
    // `next` itself). Hidden flags travel with an image; every layer is unlocked afterwards. The
    // caller keeps the canvas offsets in the entries.
    void swap(ImageEntry& old, ImageEntry& next);

    // Writes the image to `current`'s file. quiet (autosave): no success or refusal message; a failed
    // write is always shown, since the user's work is not on disk. True when the file was written.
    bool save(ImageEntry& current, bool quiet);
    // The autosave check of every fixed step; `now` in engine milliseconds.
    void update(ImageEntry& current, std::uint32_t now, bool dragging);
    std::uint32_t autosaveDue() const { return autosaveDue_; }

    void setMessageLine(MessageLine messageLine) { messageLine_ = std::move(messageLine); }

    // Visible layers combined bottom first onto a transparent grid of the image's size: transparent
    // cells of a layer leave the cells below, its other cells replace them whole.
    void composeInto(ImageGrid& out) const;
    // Resizes every layer, keeping the top-left part: layer 1 is filled with defaultImageBackground
    // first, the others are transparent, then the kept cells are laid on top (transparent ones skipped).
    void resizeImage(int width, int height) override;

    // Replay of undo records; nothing is recorded.
    void swapCell(int layer, int x, int y, ImageCell& cell) override;
    void activateLayer(int index) override;
    void moveLayerDown(int index) override;
    void moveLayerUp(int index) override;
    void toggleLayerHidden(int index) override;
    void toggleLayerLocked(int index) override;
    void newLayer(int index) override;
    void deleteLayer(int index) override;

private:
    struct Layer {
        ImageGrid grid;
        bool hidden = false;
        bool locked = false;
    };

    void show(const std::string& text) const;
    ImageGrid blankLayer(int width, int height, bool only) const;

    const DocumentSettings* settings_;
    std::uint32_t autosaveDue_ = 0;  // engine milliseconds; 0 = autosave off
    int activeLayer_ = 0;
    std::vector<Layer> layers_;
    ImageGrid preview_;
    std::unique_ptr<UndoHistory> history_;
    MessageLine messageLine_;
};
