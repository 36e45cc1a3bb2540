/*
 * Changes the image's layer stack and, when record is set, adds matching entries to its undo
 * history. Larger operations are built from smaller ones: creating and moving end in activate,
 * activate may show a layer through toggleHide, and merge finishes with activate and deleteLayer.
 * With record off the steps that select or show a layer afterwards are skipped, leaving the bare
 * change. Entries are added in the order the changes happen, so reordering calls also reorders the
 * undo history.
 */
#include "app/ui/LayerOperations.h"

bool LayerOperations::activate(int i, bool record, bool keepHidden) {
    if (!valid(i) || i == image_.activeLayer) return false;
    // Must run before the layer becomes active, since toggleHide without force refuses the active
    // layer.
    if (record && !keepHidden && image_.isLayerHidden(i)) toggleHide(i, record, false);
    const int old = image_.activeLayer;
    image_.setActiveLayer(i);
    if (record) image_.history().actionChangedLayer(UndoHistory::LAYER_ACTIVE, old, i);
    return true;
}

bool LayerOperations::newLayer(int i, bool record) {
    // An index equal to the layer count is allowed and adds a layer at the end.
    if (image_.layerCount() >= kMaxLayers || i < 0 || i > image_.layerCount()) return false;
    if (image_.refusesShapeChange()) return false;
    image_.insertLayer(i);
    if (record) {
        image_.history().actionChangedLayer(UndoHistory::LAYER_NEW, i);
        activate(i, record, false);
    }
    return true;
}

bool LayerOperations::deleteLayer(int i, bool record) {
    if (image_.layerCount() <= 1 || !valid(i)) return false;
    UndoHistory& history = image_.history();
    if (record) {
        // The cells go into the action first, so undoing the deletion refills the blank layer that
        // replay inserts.
        const XGrid<XCell>& grid = image_.layer(i)->cells;
        for (int x = 0; x < grid.width(); ++x) {
            for (int y = 0; y < grid.height(); ++y)
                history.actionChangedCell({XPoint(x, y), grid(x, y), i}, true);
        }
        if (history.isCellActionPending()) history.actionComplete();
        // Forced because the layer being deleted may be the active one.
        if (image_.isLayerHidden(i)) toggleHide(i, record, true);
        // Deleting layer 1 while 3 is active selects 2, the index the old layer 3 has after the
        // removal. Hidden flags are kept, as index 2 still names another layer at this moment.
        // When index 0 is active, activate refuses -1 and changes nothing.
        if (image_.activeLayer >= i) activate(image_.activeLayer - 1, record, true);
    }
    image_.removeLayer(i);
    if (record) {
        history.actionChangedLayer(UndoHistory::LAYER_DELETE, i);
        // Checked after the removal, when the active index names its final layer; a hidden one is
        // shown, with force because it is active.
        if (image_.isLayerHidden(image_.activeLayer)) toggleHide(image_.activeLayer, record, true);
    }
    return true;
}

bool LayerOperations::moveDown(int i, bool record) {
    if (i <= 0 || !valid(i)) return false;
    image_.moveLayer(i, i - 1);
    if (record) {
        image_.history().actionChangedLayer(UndoHistory::LAYER_DOWN, i);
        // Selects the moved layer at its new index.
        activate(i - 1, record, false);
    }
    return true;
}

bool LayerOperations::moveUp(int i, bool record) {
    if (!valid(i) || i + 1 >= image_.layerCount()) return false;
    image_.moveLayer(i, i + 1);
    if (record) {
        image_.history().actionChangedLayer(UndoHistory::LAYER_UP, i);
        activate(i + 1, record, false);
    }
    return true;
}

bool LayerOperations::toggleHide(int i, bool record, bool force) {
    if (!valid(i) || (!force && i == image_.activeLayer)) return false;
    image_.setLayerHidden(i, !image_.isLayerHidden(i));
    // The index is enough for undo, because toggling a second time restores the old flag.
    if (record) image_.history().actionChangedLayer(UndoHistory::LAYER_HIDE, i);
    return true;
}

bool LayerOperations::toggleLock(int i, bool record) {
    if (!valid(i)) return false;
    image_.setLayerLocked(i, !image_.isLayerLocked(i));
    if (record) image_.history().actionChangedLayer(UndoHistory::LAYER_LOCK, i);
    return true;
}

bool LayerOperations::merge() {
    const int a = image_.activeLayer;
    if (a <= 0) return false;
    UndoHistory& history = image_.history();
    XConsole& upper = *image_.layer(a);
    XConsole& lower = *image_.layer(a - 1);
    for (int x = 0; x < lower.getWidth(); ++x) {
        for (int y = 0; y < lower.getHeight(); ++y) {
            // Saves the lower layer's old cells before the blit overwrites them. Cells that
            // already match are skipped; the loop takes its size from the lower layer and reads
            // the upper at the same positions.
            if (lower.getCell(x, y) != upper.getCell(x, y)) {
                history.actionChangedCell({XPoint(x, y), lower.getCell(x, y), a - 1}, true);
            }
        }
    }
    if (history.isCellActionPending()) history.actionComplete();
    // Selecting the lower layer first also shows it if hidden, and leaves deleteLayer with an
    // active index below a, so it does not move the selection again.
    activate(a - 1, true, false);
    upper.blit(lower.cells, 0, 0);
    // Comes last, as the blit still needs the upper layer's cells.
    deleteLayer(a, true);
    return true;
}
