#include "app/ui/CopyBuffer.h"

#include <algorithm>
#include <utility>

#include "engine/XFontSet.h"

namespace {

const ImageCell kTransparent{32, kCellBlack, kCellKey};

// Transparent source cells leave the destination as it was, which is how layers stack.
void blitInto(const ImageGrid& source, int sx, int sy, int width, int height, ImageGrid& dest) {
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const ImageCell& c = source.at(sx + x, sy + y);
            if (!c.isTransparent()) dest.at(x, y) = c;
        }
    }
}

}  // namespace

void CopyBuffer::prepare(int width, int height, int activeLayer) {
    const std::size_t n = static_cast<std::size_t>(std::min(depth_, activeLayer + 1));
    entries_.resize(n);
    for (ImageGrid& entry : entries_) {
        if (entry.width() != width || entry.height() != height) {
            entry = ImageGrid(width, height, kTransparent);
        } else {
            entry.fill(kTransparent);
        }
    }
}

void CopyBuffer::copy(EditedImage& image, XPoint s, XPoint e, bool cut, int flip, const Mirrors& mirrors,
                      const CellRgb& layerOneBack) {
    const XPoint lo{std::max(0, std::min(s.x, e.x)), std::max(0, std::min(s.y, e.y))};
    const XPoint hi{std::min(image.width() - 1, std::max(s.x, e.x)), std::min(image.height() - 1, std::max(s.y, e.y))};
    if (hi.x < lo.x || hi.y < lo.y) return;
    const int w = hi.x - lo.x + 1;
    const int h = hi.y - lo.y + 1;
    const int active = image.activeLayer();
    prepare(w, h, active);
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        const int i = active - static_cast<int>(k);
        if (!image.isLayerHidden(i)) blitInto(image.layer(i), lo.x, lo.y, w, h, entries_[k]);
    }
    if (cut) {
        UndoHistory& history = image.history();
        bool recorded = false;
        for (std::size_t k = 0; k < entries_.size(); ++k) {
            const int i = active - static_cast<int>(k);
            if (image.isLayerHidden(i) || image.isLayerLocked(i)) continue;
            ImageGrid& layer = image.layer(i);
            const ImageCell cleared{32, kCellBlack, i == 0 ? layerOneBack : kCellKey};
            for (int x = lo.x; x <= hi.x; ++x) {
                for (int y = lo.y; y <= hi.y; ++y) {
                    history.actionChangedCell({x, y, layer.at(x, y), i});
                    layer.at(x, y) = cleared;
                    recorded = true;
                }
            }
        }
        if (recorded && history.isCellActionPending()) history.actionComplete();
    }
    applyFlip(flip, false, mirrors);
}

std::string CopyBuffer::copyLayers(const EditedImage& image) {
    const int active = image.activeLayer();
    prepare(image.width(), image.height(), active);
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        blitInto(image.layer(active - static_cast<int>(k)), 0, 0, image.width(), image.height(), entries_[k]);
    }
    const int n = static_cast<int>(entries_.size());
    if (n == 1) return "Layer " + std::to_string(active + 1) + " copied";
    return "Layers " + std::to_string(active - n + 2) + "-" + std::to_string(active + 1) + " copied";
}

void CopyBuffer::pasteEntry(std::size_t index, BrushTarget& target, XPoint q, const Brush& brush) const {
    if (index >= entries_.size() || !target.contains(q)) return;
    const ImageGrid& source = entries_[index];
    const int w = std::min(target.grid.width() - q.x, source.width());
    const int h = std::min(target.grid.height() - q.y, source.height());
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const ImageCell& c = source.at(x, y);
            if (!c.isTransparent()) applyBrush(brush, target, {q.x + x, q.y + y}, c.glyph, c.fore, c.back);
        }
    }
}

bool CopyBuffer::paste(EditedImage& image, XPoint q, const Brush& brush) const {
    UndoHistory& history = image.history();
    int written = 0;
    int a = image.activeLayer();
    for (std::size_t i = 0; i < entries_.size() && static_cast<int>(i) < depth_ && a >= 0; ++i, --a) {
        if (image.isLayerHidden(a) || image.isLayerLocked(a)) continue;
        BrushTarget target{image.layer(a), &history, a};
        pasteEntry(i, target, q, brush);
        written += target.recorded;
    }
    if (written > 0 && history.isCellActionPending()) history.actionComplete();
    return written > 0;
}

void CopyBuffer::flipHorizontal(ImageGrid& grid, const Mirrors& mirrors) const {
    const int w = grid.width();
    for (int x = 0; x < w / 2; ++x) {
        for (int y = 0; y < grid.height(); ++y) std::swap(grid.at(x, y), grid.at(w - 1 - x, y));
    }
    if (mirrors.font == nullptr || !mirrors.pasteFlipAscii) return;
    for (ImageCell& c : grid.cells()) c.glyph = mirrors.font->mirrorH(c.glyph);
}

void CopyBuffer::flipVertical(ImageGrid& grid, const Mirrors& mirrors) const {
    const int h = grid.height();
    for (int x = 0; x < grid.width(); ++x) {
        for (int y = 0; y < h / 2; ++y) std::swap(grid.at(x, y), grid.at(x, h - 1 - y));
    }
    if (mirrors.font == nullptr || !mirrors.pasteFlipAscii) return;
    for (ImageCell& c : grid.cells()) c.glyph = mirrors.font->mirrorV(c.glyph);
}

void CopyBuffer::applyFlip(int flip, bool cycling, const Mirrors& mirrors) {
    for (ImageGrid& entry : entries_) {
        switch (flip) {
            case FLIP_NONE:
                if (cycling) {
                    flipHorizontal(entry, mirrors);
                    flipVertical(entry, mirrors);
                }
                break;
            case FLIP_H: flipHorizontal(entry, mirrors); break;
            case FLIP_V:
                if (cycling) flipHorizontal(entry, mirrors);
                flipVertical(entry, mirrors);
                break;
            case FLIP_BOTH:
                if (!cycling) flipVertical(entry, mirrors);
                flipHorizontal(entry, mirrors);
                break;
            default: break;
        }
    }
}

std::string CopyBuffer::depthUp() {
    depth_ = depth_ >= 9 ? 1 : depth_ + 1;
    return "Copy-paste Layer Depth: " + std::to_string(depth_);
}

std::string CopyBuffer::depthDown() {
    depth_ = depth_ <= 1 ? 9 : depth_ - 1;
    return "Copy-paste Layer Depth: " + std::to_string(depth_);
}
