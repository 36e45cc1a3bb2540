// LayerOperations: the layer operations of the layers panel on the edited image — activate, new,
// delete, move down / up, hide, lock, merge — with their undo records. The panel calls them for clicks
// and commands (after beginAction, so each user action is one undo step) and mirrors the image's flags
// in its rows; undo replay goes through the image's own replay operations, which record nothing.
// Borrows the image for its lifetime (the one edited image lives for the whole run).
// Coordinates: layer indexes 0-based. Errors: operations on indexes that do not exist, a tenth layer,
// deleting the last layer, moving past either end, merging layer 1 and hiding the active layer
// (without force) do nothing. Threading: main thread only.
#pragma once

#include "app/document/CArt.h"

class LayerOperations {
public:
    static constexpr int kMaxLayers = 9;

    explicit LayerOperations(CArt& image) : image_(image) {}

    // Each returns whether the image changed.
    bool activate(int i, bool record, bool keepHidden);
    bool newLayer(int i, bool record);
    bool deleteLayer(int i, bool record);
    bool moveDown(int i, bool record);
    bool moveUp(int i, bool record);
    bool toggleHide(int i, bool record, bool force);
    bool toggleLock(int i, bool record);
    // The active layer laid onto the one below (its transparent cells leave that layer's cells), then
    // removed; the layer below becomes active.
    bool merge();

private:
    bool valid(int i) const { return i >= 0 && i < image_.layerCount(); }

    CArt& image_;
};
