/*
 * Copies an image's state into a JournalFrame: size, layer places, visibility, cell tiles and undo
 * records. An edited image sends its changed tiles, or whole layers when there is nothing earlier
 * to build on; a parked one sends tiles only in a fresh frame. History goes through one shared
 * helper that also marks the records, so taking a frame alters the history it reads.
 */
#include "app/document/JournalSnapshot.h"

#include <algorithm>

namespace {

// Tiles at the far edges are clipped to the layer: were the side 64, tile 1 of a layer 100 wide
// would start at 64 and be 36 wide. tx and ty must name a tile inside the grid, or w or h would
// not be positive.
JournalTile tileOf(const ImageLayer& grid, int layer, int tx, int ty) {
    JournalTile tile{layer, tx, ty, {}};
    const int x0 = tx * kJournalTileSide;
    const int y0 = ty * kJournalTileSide;
    const int w = std::min(kJournalTileSide, grid.width() - x0);
    const int h = std::min(kJournalTileSide, grid.height() - y0);
    tile.cells.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // Layers are stored column by column: each column of the tile is one run of cells.
    for (int x = 0; x < w; ++x) {
        const XCell* column = &grid(x0 + x, y0);
        tile.cells.insert(tile.cells.end(), column, column + h);
    }
    return tile;
}

void addTiles(const ImageLayer& grid, int layer, const UndoHistory::TileMap* changed, JournalFrame& frame) {
    const int across = (grid.width() + kJournalTileSide - 1) / kJournalTileSide;
    const int down = (grid.height() + kJournalTileSide - 1) / kJournalTileSide;
    for (int tx = 0; tx < across; ++tx) {
        for (int ty = 0; ty < down; ++ty) {
            // A null map takes every tile, an empty one none; otherwise a tile's flag sits at tx *
            // kTileStride + ty.
            if (changed != nullptr &&
                (changed->empty() ||
                 (*changed)[static_cast<std::size_t>(tx * UndoHistory::kTileStride + ty)] == 0))
                continue;
            frame.tiles.push_back(tileOf(grid, layer, tx, ty));
        }
    }
}

// A fresh frame takes the records back to the last save, or to the position when that is older; a
// later frame the records added or replayed since the last one.
void addHistory(UndoHistory& history, JournalFrame& frame, bool fresh) {
    const std::int64_t first = history.firstNumber();
    frame.historyFirst = first;
    frame.historyEnd = first + history.recordCount();
    frame.position = first + history.position();
    // With first 100, 8 records, position 5 and saved number 107, a fresh frame starts at min(107,
    // 105) = 105. When the save is out of reach it takes every record.
    std::int64_t from = first;
    if (fresh && history.savedReachable())
        from = std::max(first, std::min(history.savedNumber(), frame.position));
    for (int i = 0; i < history.recordCount(); ++i) {
        const UndoHistory::Record& record = history.record(i);
        const bool wanted = fresh ? first + i >= from : !record.journaled;
        if (wanted) frame.records.emplace_back(first + i, record);
        // Records a fresh frame leaves out are marked too, otherwise the next later frame would
        // pick them up.
        history.setJournaled(i);
    }
}

}  // namespace

JournalFrame editedImageFrame(CArt& image, const ImageEntry& entry, bool fresh, bool fileBase) {
    JournalFrame frame;
    frame.fresh = fresh;
    frame.fileBase = fresh && fileBase;
    frame.imagePath = entry.imagePath;
    frame.width = image.getWidth();
    frame.height = image.getHeight();
    frame.activeLayer = image.activeLayer;
    image.collectChangedTiles();
    for (int i = 0; i < image.layerCount(); ++i) {
        // With -1 the layer has nothing to build on, so addTiles() gets no map and copies it
        // whole.
        const int previous = fresh && !frame.fileBase ? -1 : image.journalIndex(i);
        frame.previous.push_back(previous);
        frame.hidden.push_back(image.isLayerHidden(i));
        addTiles(image.layer(i)->cells, i, previous < 0 ? nullptr : &image.changedTiles(i), frame);
    }
    addHistory(image.history(), frame, fresh);
    // Comes last, since the loop needs the places and changed tiles as they stood since the
    // previous frame.
    image.markJournaled();
    return frame;
}

JournalFrame parkedImageFrame(const ImageEntry& entry, bool fresh) {
    JournalFrame frame;
    frame.fresh = fresh;
    frame.imagePath = entry.imagePath;
    if (entry.parkedLayers.empty()) return frame;
    frame.width = entry.parkedLayers[0].width();
    frame.height = entry.parkedLayers[0].height();
    frame.activeLayer = entry.parkedActiveLayer;
    for (std::size_t i = 0; i < entry.parkedLayers.size(); ++i) {
        // Parked cells do not change, so a later frame sends no tiles and points each layer at its
        // own index.
        frame.previous.push_back(fresh ? -1 : static_cast<int>(i));
        frame.hidden.push_back(i < entry.parkedHidden.size() && entry.parkedHidden[i]);
        if (fresh) addTiles(entry.parkedLayers[i], static_cast<int>(i), nullptr, frame);
    }
    if (entry.parkedUndo) addHistory(*entry.parkedUndo, frame, fresh);
    return frame;
}
