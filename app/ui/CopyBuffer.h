// CopyBuffer: the cells captured by the Copy tool, Cut and whole-layer copies, and the Paste tool's
// stamping of them. Entry 0 came from the active layer, entry k from the layer k places below it; the
// entries are always kept flipped to the Paste tool's current flip state. The buffer lives for the
// whole run and survives image switches.
// Owns its entries; borrows the edited image and the font set (for glyph mirrors) per call.
// Coordinates: image cells; entries start at their own (0,0).
// Errors: none; rectangles are clipped to the image and pastes to the target layer.
// Threading: main thread only.
#pragma once

#include <string>
#include <vector>

#include "app/document/EditedImage.h"
#include "app/document/ImageCell.h"
#include "app/ui/Brush.h"
#include "engine/XPoint.h"

class XFontSet;

class CopyBuffer {
public:
    enum Flip : int { FLIP_NONE = 0, FLIP_H = 1, FLIP_V = 2, FLIP_BOTH = 3 };

    struct Mirrors {
        const XFontSet* font = nullptr;  // the art font set; none: glyphs are kept
        bool pasteFlipAscii = true;      // replace glyphs by their mirrors while flipping
    };

    // Copy (and with `cut`, clear) the rectangle s..e of the active layer and the layers below it, up
    // to the copy-layer depth; the buffer is then flipped to `flip`. Cut clears unlocked, shown layers
    // to transparent (layer 1 to `layerOneBack`) and closes the undo action when it recorded anything.
    void copy(EditedImage& image, XPoint s, XPoint e, bool cut, int flip, const Mirrors& mirrors,
              const CellRgb& layerOneBack);
    // Whole-layer copy; returns the message line text ("Layer 2 copied", "Layers 1-2 copied").
    std::string copyLayers(const EditedImage& image);
    // Stamps the entries at q, entry k on the layer k places below the active one (hidden and locked
    // layers use up their entry), through applyBrush with undo. True when a cell was written; the undo
    // action is then closed.
    bool paste(EditedImage& image, XPoint q, const Brush& brush) const;
    // One entry stamped at q (also the previews, with a history-less target).
    void pasteEntry(std::size_t index, BrushTarget& target, XPoint q, const Brush& brush) const;

    // Brings every entry from the flip state before `flip` to `flip` (cycling: the Paste option just
    // advanced) or from unflipped to `flip` (fresh: right after a copy).
    void applyFlip(int flip, bool cycling, const Mirrors& mirrors);

    // canvas_clip+ / canvas_clip-: the depth wraps 9 -> 1 and 1 -> 9; returns the message text.
    std::string depthUp();
    std::string depthDown();

    int copyLayerDepth() const { return depth_; }
    void setCopyLayerDepth(int depth) { depth_ = depth < 1 ? 1 : (depth > 9 ? 9 : depth); }
    std::size_t size() const { return entries_.size(); }
    const ImageGrid& entry(std::size_t index) const { return entries_[index]; }

private:
    void prepare(int width, int height, int activeLayer);
    void flipHorizontal(ImageGrid& grid, const Mirrors& mirrors) const;
    void flipVertical(ImageGrid& grid, const Mirrors& mirrors) const;

    std::vector<ImageGrid> entries_;
    int depth_ = 1;  // layers taken by copy and paste, 1..9
};
