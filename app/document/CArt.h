// CArt: the editing surface, the one image being edited. Its layers (index 0 = the bottom layer, 1..9
// of equal size) are hidden console children drawn only through CArt, which composes the visible ones
// into its own cells; beside them it owns the preview console the tools draw into, the text entry of
// the Text tool, the selection frame and dimension label, the copy buffer and the undo history. The hidden
// and locked flags of the layers live here too, so every operation that skips hidden or locked layers asks
// one owner; the layers panel shows and changes them. Other open images are parked in their browser entries
// (ImageEntry) and are exchanged with swap(). Owns its layers and consoles (as subconsoles) and the history;
// borrows the settings, which outlive it. Coordinates: image cells, origin top-left; layer indexes 0-based
// (shown to the user from 1). Errors: save() logs with context "CArt::save()" and returns false; a broken
// protocol (saving an unnamed image, swapping into an entry that still holds layers) is a FATAL ERROR.
// Threading: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/document/DocumentSettings.h"
#include "app/document/ImageCells.h"
#include "app/document/ImageEntry.h"
#include "app/document/UndoHistory.h"
#include "app/document/UndoTarget.h"
#include "engine/CTextInput.h"
#include "engine/Console.h"
#include "engine/XPoint.h"

class CArt : public Console, public UndoTarget {
public:
    using MessageLine = std::function<void(const std::string& text)>;
    using CurrentEntry = std::function<ImageEntry*()>;

    // A child of the canvas view, of defaultImageWidth x defaultImageHeight cells (0: the view's own
    // size), with one layer filled with defaultImageBackground, an empty history, and the first
    // autosave due autosaveFrequency minutes after `now` (engine clock, milliseconds).
    CArt(XConsole* canvasView, const DocumentSettings& settings, std::uint32_t now);
    // The size of a new image for this canvas view.
    static XPoint defaultImageSize(const XConsole& canvasView, const DocumentSettings& settings);

    int layerCount() const { return static_cast<int>(layers_.size()); }
    XConsole* layer(int index) const { return layers_[static_cast<std::size_t>(index)]; }
    XConsole* activeLayerConsole() const { return layer(activeLayer); }
    void setActiveLayer(int index) { activeLayer = index; }  // the layers panel checks the index
    bool isLayerHidden(int index) const { return flags_[static_cast<std::size_t>(index)].hidden; }
    bool isLayerLocked(int index) const { return flags_[static_cast<std::size_t>(index)].locked; }
    void setLayerHidden(int index, bool flag) { flags_[static_cast<std::size_t>(index)].hidden = flag; }
    void setLayerLocked(int index, bool locked) { flags_[static_cast<std::size_t>(index)].locked = locked; }
    bool isDragging() const { return lastDragCell != XPoint(-1, -1); }

    // A blank layer (glyph 32, fore black): filled with defaultImageBackground when it is the only
    // layer, transparent otherwise. Never asked for a tenth layer.
    void insertLayer(int index);
    // Removes and deletes the layer; the last layer is never removed. The active index stays inside.
    void removeLayer(int index);
    // Rotates the layer at `from` to `to`; the layers between shift by one place. Flags travel along.
    void moveLayer(int from, int to);

    UndoHistory& history() { return *undoHistory_; }
    const UndoHistory& history() const { return *undoHistory_; }

    // Makes `next`'s parked image the edited one and parks the edited one in `old` (which may be
    // `next` itself). Hidden flags travel with an image; every layer is unlocked afterwards. The
    // caller keeps the canvas offsets in the entries and has read `next`'s cells from its file
    // (ImageEntry::loadParkedCells) if they were still there.
    void swap(ImageEntry& old, ImageEntry& next);

    // Writes the image to the current entry's file. quiet (autosave): no success or refusal message;
    // a failed write is always shown, since the user's work is not on disk. True when written.
    bool save(bool quiet);
    bool save(ImageEntry& current, bool quiet);
    // The autosave check; `now` in engine milliseconds. update() runs it with the engine clock.
    void autosave(ImageEntry& current, std::uint32_t now);

    // The message line and the browser's current entry, set by the program once both exist.
    void setMessageLine(MessageLine messageLine) { messageLine_ = std::move(messageLine); }
    void setCurrentEntry(CurrentEntry currentEntry) { currentEntry_ = std::move(currentEntry); }

    // While the image is shared with others whose copies have one layer of a fixed size, new layers and
    // resizing are refused: a non-empty reason says why. refusesShapeChange() shows the reason on the
    // message line and returns true then.
    void setShapeFixed(std::string reason) { shapeFixed_ = std::move(reason); }
    bool refusesShapeChange() const {
        if (shapeFixed_.empty()) return false;
        show(shapeFixed_);
        return true;
    }

    // Visible layers combined bottom first into CArt's own cells: transparent cells of a layer leave
    // the cells below, its other cells replace them whole.
    void composeLayers();
    // A view that composes the part of the image it shows (the canvas) sets this: draw() then leaves
    // the cells to it instead of composing the whole image every frame.
    void setComposedByView(bool composed) { composedByView_ = composed; }

    void update() override;
    void draw() override;

    // Replay of undo records; nothing is recorded.
    void swapCell(int layer, int x, int y, XCell& cell) override;
    void activateLayer(int index) override;
    void moveLayerDown(int index) override;
    void moveLayerUp(int index) override;
    void toggleLayerHidden(int index) override;
    void toggleLayerLocked(int index) override;
    void newLayer(int index) override;
    void deleteLayer(int index) override;
    // Resizes every layer keeping the top-left part, and moves CArt to (0, 0) of the canvas view:
    // layer 1 is filled with defaultImageBackground first, the others are transparent, then the kept
    // cells are laid on top (transparent ones skipped, so they take that background on layer 1).
    void resizeImage(int width, int height) override;

    // The recovery journal's view of the edited image. Each layer keeps its place at the journal's last
    // frame (-1: made since) and the tiles changed since then; collectChangedTiles() takes the tiles
    // that new undo records touched into the layers, as every change of the layer order does first.
    int journalIndex(int index) const { return flags_[static_cast<std::size_t>(index)].journalIndex; }
    const UndoHistory::TileMap& changedTiles(int index) const {
        return flags_[static_cast<std::size_t>(index)].changedTiles;
    }
    void collectChangedTiles();
    // Every layer's place noted and no tile changed: the journal holds the image as it is.
    void markJournaled();
    // The changes since the last markJournaled() (or the last save) are all that sets the image apart
    // from its file, each layer being the file's layer journalIndex().
    bool journalBaseIsFile() const { return journalBaseIsFile_; }
    // Called first thing in swap(), while the old image is still the edited one.
    void setBeforeSwap(std::function<void()> hook) { beforeSwap_ = std::move(hook); }

    // Fields, in their documented order.
    std::uint32_t autosaveDue = 0;       // engine milliseconds of the next autosave check; 0 = off
    int activeLayer = 0;                 // 0-based index of the layer the tools write to
    bool explicitTransparency = false;   // canvas display mode; never changes cell data
    XConsole* previewConsole = nullptr;  // hidden, image-sized scratch copy of the active layer
    XPoint lastDragCell{-1, -1};         // where the current drag was last handled; (-1,-1) = none
    CTextInput* textEntry = nullptr;     // text typed with the Text tool; hidden, the tool draws the text
    XConsole* selectionFrame = nullptr;  // frame around a Copy selection; slot 0, hidden, z-level 20
    XConsole* dimensionLabel = nullptr;  // width x height label of Rect and Copy drags; slot 0, hidden, z 20
    std::vector<XConsole*> copyBuffer;   // layers captured by Copy, Cut and layer_copy; children of CArt
    int copyLayerDepth = 1;              // 1..9 layers taken by Copy and Paste
    XCell fillOrigin;                    // cell under the Fill tool when the fill began
    int colorShiftMode = 0;  // hovered-cell colour commands: 0 palette, 1 hue, 2 saturation, 3 value

private:
    struct LayerFlags {
        bool hidden = false;
        bool locked = false;
        int journalIndex = -1;               // see journalIndex()
        UndoHistory::TileMap changedTiles;  // see changedTiles(); empty: none
    };

    void show(const std::string& text) const;
    XConsole* makeLayer(int width, int height);

    const DocumentSettings* settings_;
    std::vector<XConsole*> layers_;  // children of CArt, index 0 = bottom
    std::vector<LayerFlags> flags_;  // one per layer, same order
    std::unique_ptr<UndoHistory> undoHistory_;
    MessageLine messageLine_;
    CurrentEntry currentEntry_;
    bool composedByView_ = false;  // see setComposedByView()
    bool journalBaseIsFile_ = false;
    std::function<void()> beforeSwap_;
    std::string shapeFixed_;       // see setShapeFixed()
};
