/*
 * Builds the message in two steps: undoMessage settles the empty case and the prefix, then
 * actionText picks the wording by record type. Only hide and lock records consult the image; the
 * others are worded from the view alone.
 */
#include "app/ui/UndoMessage.h"

namespace {

std::string layerName(int index) { return "layer " + std::to_string(index + 1); }

// A hide or lock flag record names its direction by the flag it left: after an undo the flag is back
// as it was before the action, after a redo as the action left it.
bool actionSetFlag(bool flagNow, bool redo) { return redo ? flagNow : !flagNow; }

std::string actionText(const UndoHistory::ActionView& view, const CArt& art, bool redo) {
    // Needs a non-null named record, which undoMessage checks before calling.
    const UndoHistory::Record& r = *view.named;
    // Guards the flag lookups below: a layer index the image does not have gets wording that names
    // both directions.
    const bool known = r.first >= 0 && r.first < art.layerCount();
    switch (r.type) {
        case UndoHistory::CELL:
            return "change " + std::to_string(view.cells) + (view.cells == 1 ? " cell" : " cells");
        case UndoHistory::LAYER_ACTIVE:
            // The layer comes from second here, for an undo as for a redo.
            return "select " + layerName(r.second);
        case UndoHistory::LAYER_DOWN:
            return "move " + layerName(r.first) + " down";
        case UndoHistory::LAYER_UP:
            return "move " + layerName(r.first) + " up";
        case UndoHistory::LAYER_HIDE:
            if (!known) return "hide or show " + layerName(r.first);
            // Example: undoing a hide leaves the layer visible, so the flag is false,
            // actionSetFlag turns it into true and the text says "hide".
            return (actionSetFlag(art.isLayerHidden(r.first), redo) ? "hide " : "show ") + layerName(r.first);
        case UndoHistory::LAYER_LOCK:
            if (!known) return "lock or unlock " + layerName(r.first);
            return (actionSetFlag(art.isLayerLocked(r.first), redo) ? "lock " : "unlock ") +
                   layerName(r.first);
        case UndoHistory::LAYER_NEW:
            return "new " + layerName(r.first);
        case UndoHistory::LAYER_DELETE:
            return "delete " + layerName(r.first);
        case UndoHistory::RESIZE:
            // Names the size stored in the record, so after an undo it differs from the image's
            // restored size if the resize changed it.
            return "resize to " + std::to_string(r.newWidth) + "x" + std::to_string(r.newHeight);
    }
    return "change";
}

}  // namespace

std::string undoMessage(const UndoHistory::ActionView& view, const CArt& art, bool redo) {
    if (view.named == nullptr) return redo ? "Nothing to redo" : "Nothing to undo";
    return std::string(redo ? "Redo: " : "Undo: ") + actionText(view, art, redo);
}
