/*
 * Changes whole layers of the edited image in place and feeds the old cell values to its undo
 * history. The operations choose their layers by index list or by the visible-and-unlocked test,
 * then pass each cell's old value to a Recorder before or while changing it. The first record
 * opens an action and complete() closes it, so one Recorder spanning all layers makes the whole
 * operation a single undo step. Resizing adds a size record after the cut cells, and colour
 * replacement may leave its action open for the next call to join.
 */
#include "app/document/ImageOps.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/document/ImageCells.h"
#include "engine/JLog.h"

namespace ImageOps {

// North is dy -1 because y grows downwards.
const std::array<ShiftCommand, 16> kShiftCommands = {{
    {"canvas_cel1_n", 0, -1, false},
    {"canvas_cel1ne", 1, -1, false},
    {"canvas_cel1_e", 1, 0, false},
    {"canvas_cel1se", 1, 1, false},
    {"canvas_cel1_s", 0, 1, false},
    {"canvas_cel1sw", -1, 1, false},
    {"canvas_cel1_w", -1, 0, false},
    {"canvas_cel1nw", -1, -1, false},
    {"canvas_cel2_n", 0, -1, true},
    {"canvas_cel2ne", 1, -1, true},
    {"canvas_cel2_e", 1, 0, true},
    {"canvas_cel2se", 1, 1, true},
    {"canvas_cel2_s", 0, 1, true},
    {"canvas_cel2sw", -1, 1, true},
    {"canvas_cel2_w", -1, 0, true},
    {"canvas_cel2nw", -1, -1, true},
}};

// Compares the text, not the pointers. The result points into the constant table, so it stays
// valid after the call.
const ShiftCommand* findShiftCommand(const std::string& name) {
    for (const ShiftCommand& c : kShiftCommands) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

namespace {

// Records cells of one action: the first change of an action opens a new cell record, later ones join it.
class Recorder {
public:
    Recorder(CArt& art, bool enabled) : history_(art.history()), enabled_(enabled) {}

    // The caller passes the cell as it was before the change; a value taken after the write would
    // make undo restore the new content. When recording is disabled, recorded_ stays false and
    // complete() therefore does nothing.
    void record(int layer, int x, int y, const XCell& before) {
        if (!enabled_) return;
        history_.actionChangedCell(UndoCellEntry{XPoint(x, y), before, layer});
        recorded_ = true;
    }
    bool recorded() const { return recorded_; }
    void complete() {
        if (recorded_ && history_.isCellActionPending()) history_.actionComplete();
    }

private:
    UndoHistory& history_;
    bool enabled_;
    bool recorded_ = false;
};

// Hidden and locked layers are not filtered out here; a caller that must spare them tests for that
// itself.
std::vector<int> layerIndexes(const CArt& art, bool activeOnly) {
    std::vector<int> out;
    if (activeOnly) {
        out.push_back(art.activeLayer);
    } else {
        for (int i = 0; i < art.layerCount(); ++i) out.push_back(i);
    }
    return out;
}

bool isEditable(const CArt& art, int layer) { return !art.isLayerHidden(layer) && !art.isLayerLocked(layer); }

// Calls visit(layer, x, y, cell) for every cell of the visible, unlocked layers.
template <typename Visit>
void forEachEditableCell(CArt& art, const Visit& visit) {
    for (int layer = 0; layer < art.layerCount(); ++layer) {
        if (!isEditable(art, layer)) continue;
        ImageLayer& cells = art.layer(layer)->cells;
        for (int x = 0; x < cells.width(); ++x) {
            for (int y = 0; y < cells.height(); ++y) visit(layer, x, y, cells(x, y));
        }
    }
}

// A shift left by more than the size is the same as one by its remainder; a shift right or down by the
// size or more is refused before this is asked.
int effectiveDelta(int delta, int size) { return delta < 0 ? -((-delta) % size) : delta; }

// One rotation of a layer along x (horizontal) or y by delta; cells that re-enter at the other edge are
// always recorded, the others when their content changes.
void rotate(CArt& art, int layer, int delta, bool horizontal, Recorder& recorder) {
    ImageLayer& cells = art.layer(layer)->cells;
    // The loop overwrites cells that later targets still read as their source, so it reads from a
    // copy.
    const ImageLayer before = cells;
    const int w = cells.width();
    const int h = cells.height();
    const int size = horizontal ? w : h;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const int target = horizontal ? x : y;
            int source = target - delta;
            const bool wrapped = source < 0 || source >= size;
            // The remainder of a negative number is negative in C++, hence the added size. With
            // size 5 and delta 2, target 0 has source -2, which wraps to 3, while target 4 simply
            // reads 2.
            source = (source % size + size) % size;
            const XCell& moved = horizontal ? before(source, y) : before(x, source);
            // Recording wrapped cells even when equal means that shifting a uniform layer still
            // yields an undo action and a true result from shiftCells().
            if (wrapped || moved != before(x, y)) recorder.record(layer, x, y, before(x, y));
            cells(x, y) = moved;
        }
    }
}

}  // namespace

bool shiftCells(CArt& art, int dx, int dy, bool activeOnly) {
    const int w = art.getWidth();
    const int h = art.getHeight();
    // Both parts are checked first, so a refused diagonal shift leaves the image as it was.
    if ((dx > 0 && dx >= w) || (dy > 0 && dy >= h)) {
        VOK::log().error("Delta matches or exceeds art dimension", "CArt::shiftCells()");
        return false;
    }
    dx = effectiveDelta(dx, w);
    dy = effectiveDelta(dy, h);
    if (dx == 0 && dy == 0) return false;
    Recorder recorder(art, true);
    for (int layer : layerIndexes(art, activeOnly)) {
        if (dx != 0) rotate(art, layer, dx, true, recorder);
        // The second rotation works on the result of the first. A diagonal shift can thus record a
        // cell twice, the second time with its intermediate value, so the original returns only if
        // the earliest record is applied last.
        if (dy != 0) rotate(art, layer, dy, false, recorder);
    }
    recorder.complete();
    return recorder.recorded();
}

void resize(CArt& art, int width, int height, bool record) {
    const int oldWidth = art.getWidth();
    const int oldHeight = art.getHeight();
    if (width <= 0 || height <= 0 || (width == oldWidth && height == oldHeight)) return;
    Recorder recorder(art, record);
    if (record) {
        // The cut area is recorded as two strips that do not overlap: the removed columns at full
        // height, then the removed rows of the kept columns. Going from 10 x 8 to 6 x 5 records 4
        // x 8 = 32 and 6 x 3 = 18 cells, which is 80 - 30 = 50. This must happen before
        // resizeImage() drops them.
        for (int layer = 0; layer < art.layerCount(); ++layer) {
            const ImageLayer& cells = art.layer(layer)->cells;
            for (int x = width; x < oldWidth; ++x) {
                for (int y = 0; y < oldHeight; ++y) recorder.record(layer, x, y, cells(x, y));
            }
            // The smaller width keeps the reads inside the old grid when the image gets wider but
            // lower.
            for (int x = 0; x < std::min(width, oldWidth); ++x) {
                for (int y = height; y < oldHeight; ++y) recorder.record(layer, x, y, cells(x, y));
            }
        }
        recorder.complete();
        // A growing image cut nothing: the size record needs an action of its own.
        if (!recorder.recorded()) art.history().beginAction();
    }
    art.resizeImage(width, height);
    if (record) art.history().actionChangedImageSize(oldWidth, oldHeight, width, height);
}

int replaceGlyph(CArt& art, bool record, int from, int to) {
    Recorder recorder(art, record);
    int count = 0;
    forEachEditableCell(art, [&](int layer, int x, int y, XCell& cell) {
        if (cell.glyph != from) return;
        // Recorded before setGlyph() changes the cell. The count goes up even without recording.
        recorder.record(layer, x, y, cell);
        cell.setGlyph(to);
        ++count;
    });
    recorder.complete();
    return count;
}

// Transparent cells are not skipped: replacing colorKey as a back colour makes them opaque, and
// replacing a back colour by colorKey makes cells transparent.
int replaceColor(CArt& art, bool record, bool complete, bool inFore, bool inBack, const XColor& oldColor,
                 const XColor& newColor) {
    Recorder recorder(art, record);
    int count = 0;
    forEachEditableCell(art, [&](int layer, int x, int y, XCell& cell) {
        // Both channels are tested before either is written, so a cell that matches in both is
        // recorded once with its original colours and counted once.
        const bool fore = inFore && cell.fore == oldColor;
        const bool back = inBack && cell.back == oldColor;
        if (!fore && !back) return;
        recorder.record(layer, x, y, cell);
        if (fore) cell.fore = newColor;
        if (back) cell.back = newColor;
        ++count;
    });
    if (complete) recorder.complete();
    return count;
}

// Asks the history itself, because the Recorder that opened the action ended with its
// replaceColor() call.
void completeAction(CArt& art) {
    if (art.history().isCellActionPending()) art.history().actionComplete();
}

// Transparent cells count too, so colorKey is found wherever one remains, and so is the black fore
// of a blank cell.
bool isColorUsed(const CArt& art, const XColor& color) {
    for (int layer = 0; layer < art.layerCount(); ++layer) {
        const ImageLayer& cells = art.layer(layer)->cells;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (cells.at(i).fore == color || cells.at(i).back == color) return true;
        }
    }
    return false;
}

bool swapForeBack(CArt& art, bool activeOnly) {
    Recorder recorder(art, true);
    for (int layer : layerIndexes(art, activeOnly)) {
        ImageLayer& cells = art.layer(layer)->cells;
        for (int x = 0; x < cells.width(); ++x) {
            for (int y = 0; y < cells.height(); ++y) {
                XCell& cell = cells(x, y);
                // Exchanging the colours here would move colorKey into the fore and make the cell
                // opaque.
                if (isTransparent(cell)) continue;
                recorder.record(layer, x, y, cell);
                std::swap(cell.fore, cell.back);
            }
        }
    }
    recorder.complete();
    return recorder.recorded();
}

// Each distinct colour is put to closest once; the answer is then remembered, either in
// paletteColors (keep it) or in the paired lists sources and replacements (change it). The lists
// are searched linearly for each cell channel.
RemapResult remapToPalette(CArt& art, bool activeOnly, bool fore, bool back, const ClosestColor& closest) {
    RemapResult result;
    if (!fore && !back) return result;
    std::vector<XColor> sources;
    std::vector<XColor> replacements;  // same order as sources
    std::vector<XColor> paletteColors;
    auto contains = [](const std::vector<XColor>& list, const XColor& c) {
        return std::find(list.begin(), list.end(), c) != list.end();
    };
    // The colour a channel takes, or nothing to change when it is a palette colour already.
    auto mapped = [&](const XColor& c, XColor& out) {
        if (contains(paletteColors, c)) return false;
        const auto known = std::find(sources.begin(), sources.end(), c);
        if (known != sources.end()) {
            out = replacements[static_cast<std::size_t>(known - sources.begin())];
            return true;
        }
        if (closest(c, out)) {
            paletteColors.push_back(c);
            return false;
        }
        sources.push_back(c);
        replacements.push_back(out);
        return true;
    };

    Recorder recorder(art, true);
    std::vector<int> layers;
    for (int layer : layerIndexes(art, activeOnly)) {
        // Only the lock matters here: hidden layers are remapped as well, unlike in
        // replaceColor().
        if (activeOnly || !art.isLayerLocked(layer)) layers.push_back(layer);
    }
    for (int layer : layers) {
        ImageLayer& cells = art.layer(layer)->cells;
        for (int x = 0; x < cells.width(); ++x) {
            for (int y = 0; y < cells.height(); ++y) {
                XCell& cell = cells(x, y);
                if (isTransparent(cell)) continue;
                // The channels are changed one after the other and the cell is recorded only if it
                // ends up different, so the old value has to be kept until then.
                const XCell before = cell;
                XColor next;
                if (fore && mapped(cell.fore, next)) cell.fore = next;
                if (back && mapped(cell.back, next)) cell.back = next;
                if (cell != before) recorder.record(layer, x, y, before);
            }
        }
    }
    if (!sources.empty()) recorder.complete();
    result.sourceColors = static_cast<int>(sources.size());
    // Several source colours may share one nearest entry. If (200,0,0) and (210,0,0) both become
    // (255,0,0), the result is 2 source colours and 1 replacement colour.
    std::vector<XColor> distinct;
    for (const XColor& c : replacements) {
        if (!contains(distinct, c)) distinct.push_back(c);
    }
    result.replacementColors = static_cast<int>(distinct.size());
    return result;
}

// Each count picks its own word form, so 2 and 1 give "Remapped 2 unique colors to 1 palette
// color".
std::string remapMessage(const RemapResult& result) {
    auto colors = [](int n) { return n == 1 ? "color" : "colors"; };
    return "Remapped " + std::to_string(result.sourceColors) + " unique " + colors(result.sourceColors) +
           " to " + std::to_string(result.replacementColors) + " palette " + colors(result.replacementColors);
}

// Zero takes the plural form.
std::string swappedMessage(int count) {
    return "Swapped " + std::to_string(count) + (count == 1 ? " occurence" : " occurences");
}

}  // namespace ImageOps
