// UndoTarget: what the undo history needs of the image it belongs to in order to replay its records.
// The edited image implements it; replaying never records anything new.
// Coordinates: layer indexes 0-based (0 = bottom), cells in image cells.
// Errors: none; replay only asks for operations that were valid when they were recorded.
// Threading: main thread only.
#pragma once

#include "engine/XCell.h"

class UndoTarget {
public:
    virtual ~UndoTarget() = default;

    // Exchanges `cell` with the content of the layer's cell, so one entry serves undo and redo.
    virtual void swapCell(int layer, int x, int y, XCell& cell) = 0;
    virtual void activateLayer(int index) = 0;
    virtual void moveLayerDown(int index) = 0;  // the layer at index ends at index - 1
    virtual void moveLayerUp(int index) = 0;    // the layer at index ends at index + 1
    virtual void toggleLayerHidden(int index) = 0;
    virtual void toggleLayerLocked(int index) = 0;
    virtual void newLayer(int index) = 0;  // a blank layer
    virtual void deleteLayer(int index) = 0;
    virtual void resizeImage(int width, int height) = 0;
};
