// The recovery journal of one unsaved image ("<key>.vlj" in the recovery folder): a sequence of frames,
// each one self-contained and checked: "VJF1", compressed length and raw length (uint32 each, little
// endian), a zlib stream of the frame's records, and a CRC-32 over the two lengths and the stream.
// A frame is written whole or not at all, so a kill in the middle of a write leaves a torn last frame,
// which the reader drops together with anything after it: what precedes it recovers.
//
// The first frame is fresh: it holds the image's path (an unnamed image's ends in "unnamed.vl"), its size and
// layer flags, and either every tile of every layer, or, when the image was saved before, a reference to its
// file (size and modification time) plus the tiles that changed since the save. Later frames carry what
// changed: the layer order as a list of the layers' places in the previous frame (-1 for a new layer,
// whose tiles all follow), the tiles of kTileSide x kTileSide cells that edits touched, and the undo
// records added or replayed since, each under its number in the image's history, with the history's
// first and end numbers and position. A reader that merges all frames holds the latest tile of every
// place and the latest copy of every record: the image as it was at the last whole frame.
// Limits on hostile input are checked where the values are read: sizes up to kMaxImageSide, at most
// kMaxLayers layers, tiles and record cells inside those bounds, a raw length that the compressed
// length can justify, so that no forged count allocates more than the data delivers.
// Errors: readJournal() returns nothing when not even the first frame is whole, and says why in `why`.
// Threading: any thread, no shared state.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/ImageCells.h"
#include "app/document/UndoHistory.h"

inline constexpr int kJournalTileSide = UndoHistory::kTileSide;

struct JournalTile {
    int layer = 0;  // index in the frame's layer order
    int tx = 0;     // tile column and row
    int ty = 0;
    std::vector<XCell> cells;  // the tile's part inside the image, column by column
};

struct JournalFrame {
    bool fresh = false;
    std::string imagePath;       // the browser entry's path
    bool fileBase = false;       // fresh only: layers named by `previous` come from the file
    std::uint64_t fileSize = 0;  // the file's size and modification time (ns) when the frame was taken
    std::int64_t fileTime = 0;
    int width = 0;
    int height = 0;
    int activeLayer = 0;
    std::vector<int> previous;  // per layer: its index in the previous frame (fresh: in the file), -1 new
    std::vector<bool> hidden;   // per layer
    std::vector<JournalTile> tiles;
    std::int64_t historyFirst = 0;  // number of the oldest record the history keeps
    std::int64_t historyEnd = 0;    // one past the newest
    std::int64_t position = 0;      // number of the first record not applied
    std::vector<std::pair<std::int64_t, UndoHistory::Record>> records;  // by number
};

// The framed, compressed and checked bytes of one frame.
std::string encodeJournalFrame(const JournalFrame& frame);
// The same framing around records already encoded (the fuzz harness reaches the record reader so).
std::string frameJournalPayload(std::string_view payload);

struct JournalLayer {
    int fileLayer = -1;                       // the file's layer this one starts from; -1: blank
    std::map<int, std::vector<XCell>> tiles;  // by UndoHistory::tileIndex
};

// Every frame of one journal merged.
struct JournalImage {
    std::string imagePath;
    bool fileBase = false;
    std::uint64_t fileSize = 0;
    std::int64_t fileTime = 0;
    int width = 0;
    int height = 0;
    int activeLayer = 0;
    std::vector<bool> hidden;
    std::vector<JournalLayer> layers;
    std::int64_t historyFirst = 0;
    std::int64_t historyEnd = 0;
    std::int64_t position = 0;
    std::map<std::int64_t, UndoHistory::Record> records;
    int frames = 0;                // whole frames read
    std::uint64_t wholeBytes = 0;  // bytes of those frames; anything after them was dropped
};

std::optional<JournalImage> readJournal(std::string_view bytes, std::string* why = nullptr);

// The merged state as one fresh frame (what compaction writes).
JournalFrame compactedFrame(const JournalImage& image);

// The layers of a merged journal over `fileLayers` (the base file's layers, read by the caller when
// image.fileBase): tiles laid over the file's layer or over a transparent blank one.
std::vector<ImageLayer> journalLayers(const JournalImage& image, const std::vector<ImageLayer>& fileLayers);
// The records that can be replayed: the run of numbers that ends at historyEnd and reaches back as
// far as the records are complete, and the position as an index into them (clamped inside).
struct JournalHistory {
    std::vector<UndoHistory::Record> records;
    std::int64_t first = 0;
    int position = 0;
};
JournalHistory journalHistory(const JournalImage& image);
