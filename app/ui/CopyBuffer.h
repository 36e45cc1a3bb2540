// CopyBuffer: Copy, Cut, whole-layer copy and Paste on the edited image's copy buffer (CArt's
// copyBuffer consoles and copyLayerDepth). Entry 0 came from the active layer, entry k from the layer k
// places below it; the entries are always kept flipped to the Paste tool's current flip state. The
// buffer belongs to CArt and so lives for the whole run and survives image switches.
// Entries are hidden art-slot consoles created as children of CArt and deleted through it.
// Coordinates: image cells; entries start at their own (0,0).
// Errors: none; rectangles are clipped to the image and pastes to the target layer.
// Threading: main thread only.
#pragma once

#include <string>

#include "app/ui/BoundSetting.h"
#include "app/document/CArt.h"
#include "app/document/ImageCells.h"
#include "app/ui/Brush.h"
#include "engine/XPoint.h"

class XFontSet;

namespace CopyBuffer {

enum Flip : int { FLIP_NONE = 0, FLIP_H = 1, FLIP_V = 2, FLIP_BOTH = 3 };

struct Mirrors {
    const XFontSet* font = nullptr;  // the art font set; none: glyphs are kept
    BoundSetting<bool> pasteFlipAscii = true;  // replace glyphs by their mirrors while flipping
};

// Copy (and with `cut`, clear) the rectangle s..e of the active layer and the layers below it, up to
// the copy-layer depth; the buffer is then flipped to `flip`. Cut clears shown, unlocked layers to
// transparent (layer 1 to `layerOneBack`) and closes the undo action when it recorded anything.
void copy(CArt& art, XPoint s, XPoint e, bool cut, int flip, const Mirrors& mirrors,
          const XColor& layerOneBack);
// Whole-layer copy (hidden layers included, unflipped); returns the message line text.
std::string copyLayers(CArt& art);
// Stamps the entries at q, entry k on the layer k places below the active one (hidden and locked layers
// use up their entry), through applyBrush with undo. True when a cell was written; the undo action is
// then closed. With symmetry in `modes` every stamped cell is also written at its mirrors.
bool paste(CArt& art, XPoint q, const Brush& brush, const DrawModes& modes = DrawModes{});
// One entry stamped at q (also the previews, with a history-less target).
void pasteEntry(const XConsole& entry, BrushTarget& target, XPoint q, const Brush& brush);

// Brings every entry from the flip state before `flip` to `flip` (cycling: the Paste option just
// advanced) or from unflipped to `flip` (fresh: right after a copy).
void applyFlip(CArt& art, int flip, bool cycling, const Mirrors& mirrors);

// canvas_clip+ / canvas_clip-: the depth wraps 9 -> 1 and 1 -> 9; returns the message text.
std::string depthUp(CArt& art);
std::string depthDown(CArt& art);

}  // namespace CopyBuffer
