/*
 * Copies a rectangle or whole layers of the image into its copy buffer and pastes them back
 * through a brush. Entry 0 belongs to the active layer and each further entry to the layer one
 * below, both when copying and when pasting, so a stack can be pasted onto other layers by
 * changing the active one. Flips rewrite the entries themselves, so a later paste needs no flip
 * state. Cut and paste record the cells they change in the image's undo history.
 */
#include "app/ui/CopyBuffer.h"

#include <algorithm>
#include <utility>

#include "engine/Console.h"
#include "engine/XFontSet.h"

namespace CopyBuffer {

namespace {

// Transparent source cells leave the destination as it was, which is how layers stack.
void blitInto(const XConsole& source, XPoint from, int width, int height, XConsole& dest) {
    // The area lands at the entry's origin, so entry cells count from the selection's top-left
    // corner.
    source.blit(dest.cells, 0, 0, XRect(from.x, from.y, width, height));
}

// n = min(depth, active + 1) entries of width x height, all transparent.
void prepare(CArt& art, int width, int height) {
    // Layers below 0 do not exist: with depth 3 and active layer 1 only two entries are made.
    const std::size_t n = static_cast<std::size_t>(std::min(art.copyLayerDepth, art.activeLayer + 1));
    while (art.copyBuffer.size() > n) {
        art.removeSubconsole(art.copyBuffer.back());
        art.copyBuffer.pop_back();
    }
    while (art.copyBuffer.size() < n)
        art.copyBuffer.push_back(new Console(&art, width, height, 0, 0, kArtFontSlot, true));
    for (XConsole* entry : art.copyBuffer) {
        if (entry->getWidth() != width || entry->getHeight() != height) entry->resize(width, height);
        // Reused entries still hold the previous copy, and blitInto skips transparent cells, so
        // old cells would remain without this.
        entry->clearGlyphs();
        entry->makeTransparent();
    }
}

void mirrorGlyphs(XConsole& entry, const Mirrors& mirrors, bool horizontal) {
    // Without a font or with pasteFlipAscii off, cells only change place and keep their glyphs.
    if (mirrors.font == nullptr || !mirrors.pasteFlipAscii) return;
    for (std::size_t i = 0; i < entry.cells.size(); ++i) {
        XCell& c = entry.cells.at(i);
        c.setGlyph(horizontal ? mirrors.font->mirrorH(c.glyph) : mirrors.font->mirrorV(c.glyph));
    }
}

void flipH(XConsole& entry, const Mirrors& mirrors) {
    entry.flipHorizontal();
    mirrorGlyphs(entry, mirrors, true);
}

void flipV(XConsole& entry, const Mirrors& mirrors) {
    entry.flipVertical();
    mirrorGlyphs(entry, mirrors, false);
}

std::string depthMessage(int depth) { return "Copy-paste Layer Depth: " + std::to_string(depth); }

}  // namespace

void copy(CArt& art, XPoint s, XPoint e, bool cut, int flip, const Mirrors& mirrors,
          const XColor& layerOneBack) {
    // The corners may come in any order and lie outside the image: (5,2) and (-3,4) give lo (0,2)
    // and hi (5,4), thus 6 x 3 cells.
    const XPoint lo{std::max(0, std::min(s.x, e.x)), std::max(0, std::min(s.y, e.y))};
    const XPoint hi{std::min(art.getWidth() - 1, std::max(s.x, e.x)),
                    std::min(art.getHeight() - 1, std::max(s.y, e.y))};
    // A selection wholly outside the image returns before prepare(), so the earlier copy survives.
    if (hi.x < lo.x || hi.y < lo.y) return;
    const int w = hi.x - lo.x + 1;
    const int h = hi.y - lo.y + 1;
    const int active = art.activeLayer;
    prepare(art, w, h);
    for (std::size_t k = 0; k < art.copyBuffer.size(); ++k) {
        const int i = active - static_cast<int>(k);
        // A hidden layer leaves its entry transparent but still takes one, which keeps entry k
        // matched to layer active - k.
        if (!art.isLayerHidden(i)) blitInto(*art.layer(i), lo, w, h, *art.copyBuffer[k]);
    }
    if (cut) {
        UndoHistory& history = art.history();
        bool recorded = false;
        for (std::size_t k = 0; k < art.copyBuffer.size(); ++k) {
            const int i = active - static_cast<int>(k);
            // Locked layers were copied above but are not cleared.
            if (art.isLayerHidden(i) || art.isLayerLocked(i)) continue;
            XGrid<XCell>& layer = art.layer(i)->cells;
            // The bottom layer is filled with the given background; the layers above it get
            // colorKey.
            const XCell cleared = blankImageCell(i == 0 ? layerOneBack : colorKey);
            for (int x = lo.x; x <= hi.x; ++x) {
                for (int y = lo.y; y <= hi.y; ++y) {
                    // The old cell must be recorded before it is overwritten.
                    history.actionChangedCell({XPoint(x, y), layer(x, y), i});
                    layer(x, y) = cleared;
                    recorded = true;
                }
            }
        }
        // Completed once after all layers, so the whole cut forms one action.
        if (recorded && history.isCellActionPending()) history.actionComplete();
    }
    // The entries are freshly copied and unflipped, so the flip is applied in full, not as a cycle
    // step.
    applyFlip(art, flip, false, mirrors);
}

std::string copyLayers(CArt& art) {
    const int active = art.activeLayer;
    prepare(art, art.getWidth(), art.getHeight());
    for (std::size_t k = 0; k < art.copyBuffer.size(); ++k) {
        // Hidden layers are copied here too, unlike in copy().
        blitInto(*art.layer(active - static_cast<int>(k)), {0, 0}, art.getWidth(), art.getHeight(),
                 *art.copyBuffer[k]);
    }
    const int n = static_cast<int>(art.copyBuffer.size());
    if (n == 1) return "Layer " + std::to_string(active + 1) + " copied";
    // Layer numbers are shown from 1: active 4 with three entries gives "Layers 3-5 copied".
    return "Layers " + std::to_string(active - n + 2) + "-" + std::to_string(active + 1) + " copied";
}

void pasteEntry(const XConsole& entry, BrushTarget& target, XPoint q, const Brush& brush) {
    // The top-left cell must lie in the target; only overhang to the right and below is clipped.
    // At column 75 of 80, a 10-wide entry pastes 5 columns.
    if (!target.contains(q)) return;
    const int w = std::min(target.grid.width() - q.x, entry.getWidth());
    const int h = std::min(target.grid.height() - q.y, entry.getHeight());
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const XCell& c = entry.getCell(x, y);
            if (!isTransparent(c)) applyBrush(brush, target, {q.x + x, q.y + y}, c.glyph, c.fore, c.back);
        }
    }
}

bool paste(CArt& art, XPoint q, const Brush& brush, const DrawModes& modes) {
    UndoHistory& history = art.history();
    int written = 0;
    int a = art.activeLayer;
    // The current depth counts as well as the buffer's size: lowering it to 1 after copying three
    // layers pastes only entry 0.
    for (std::size_t i = 0; i < art.copyBuffer.size() && static_cast<int>(i) < art.copyLayerDepth && a >= 0;
         ++i, --a) {
        // Skipping a layer also uses up its entry, so the ones below still go to their matching
        // layers.
        if (art.isLayerHidden(a) || art.isLayerLocked(a)) continue;
        BrushTarget target{art.layer(a)->cells, &history, a};
        target.modes = modes;
        target.modes.halfBlocks = false;  // entries hold whole cells
        pasteEntry(*art.copyBuffer[i], target, q, brush);
        written += target.recorded;
    }
    if (written > 0 && history.isCellActionPending()) history.actionComplete();
    return written > 0;
}

void applyFlip(CArt& art, int flip, bool cycling, const Mirrors& mirrors) {
    for (XConsole* entry : art.copyBuffer) {
        // Without cycling the entries are unflipped and get the whole flip. With cycling they
        // still carry the previous one, and each case applies just the difference, assuming the
        // order none, H, V, both, none. Going from H to V, for example, undoes H and then applies
        // V.
        switch (flip) {
            case FLIP_NONE:
                if (cycling) {
                    flipH(*entry, mirrors);
                    flipV(*entry, mirrors);
                }
                break;
            case FLIP_H:
                flipH(*entry, mirrors);
                break;
            case FLIP_V:
                if (cycling) flipH(*entry, mirrors);
                flipV(*entry, mirrors);
                break;
            case FLIP_BOTH:
                // When cycling, the entries come from FLIP_V and lack only the horizontal flip.
                if (!cycling) flipV(*entry, mirrors);
                flipH(*entry, mirrors);
                break;
            default:
                break;
        }
    }
}

std::string depthUp(CArt& art) {
    // The depth runs from 1 to 9 and wraps at both ends; existing entries stay untouched until the
    // next copy.
    art.copyLayerDepth = art.copyLayerDepth >= 9 ? 1 : art.copyLayerDepth + 1;
    return depthMessage(art.copyLayerDepth);
}

std::string depthDown(CArt& art) {
    art.copyLayerDepth = art.copyLayerDepth <= 1 ? 9 : art.copyLayerDepth - 1;
    return depthMessage(art.copyLayerDepth);
}

}  // namespace CopyBuffer
