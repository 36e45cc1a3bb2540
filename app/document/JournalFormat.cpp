/*
 * Turns journal frames into checked bytes and merges such bytes back into one image. Writing goes
 * from encodePayload() through compression to a frame with lengths and checksum. readJournal()
 * walks the frames in order, verifies and inflates each, and lets mergePayload() apply it to a
 * copy, so a bad frame leaves the last good state intact. Writer and Reader carry no field names
 * or tags, so the encode and decode functions must handle the same fields in the same order. The
 * merged image can then be written as one fresh frame, or turned into layers and a replayable
 * history.
 */
#include "app/document/JournalFormat.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "app/document/VlFormat.h"

namespace {

constexpr char kMagic[4] = {'V', 'J', 'F', '1'};
constexpr std::size_t kFrameHead = 12;                    // magic, compressed length, raw length
constexpr std::size_t kFrameTail = 4;                     // CRC-32
constexpr std::size_t kCellBytes = 8;                     // glyph uint16, fore r g b, back r g b
constexpr std::size_t kRecordCellBytes = 5 + kCellBytes;  // x, y uint16, layer uint8, cell
// zlib's deflate cannot shrink data by more than about 1:1032; a raw length beyond that is forged.
constexpr std::uint64_t kMaxInflateRatio = 1032;
constexpr std::uint64_t kMaxRawBytes = std::uint64_t{1} << 31;

// Appends values to `out` low byte first, whatever the host's byte order: u16(0x1234) adds 0x34,
// then 0x12. Wider values are built from narrower ones, and bits above the written width are
// dropped.
class Writer {
public:
    void u8(std::uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }
    void u16(std::uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void i64(std::int64_t v) {
        const auto u = static_cast<std::uint64_t>(v);
        u32(static_cast<std::uint32_t>(u & 0xFFFFFFFFu));
        u32(static_cast<std::uint32_t>(u >> 32));
    }
    void text(const std::string& s) {
        // The prefix has 16 bits, so longer text is cut to 65535 bytes. Prefix and bytes use the
        // same limit, otherwise the reader would lose its place.
        u16(static_cast<std::uint32_t>(std::min<std::size_t>(s.size(), 0xFFFF)));
        out.append(s, 0, std::min<std::size_t>(s.size(), 0xFFFF));
    }
    void cell(const XCell& c) {
        // Only the low 16 bits of the glyph are stored, and Reader::cell() hands them back as a
        // value from 0 to 65535.
        u16(static_cast<std::uint32_t>(static_cast<std::int32_t>(c.glyph)));
        u8(c.fore.r);
        u8(c.fore.g);
        u8(c.fore.b);
        u8(c.back.r);
        u8(c.back.g);
        u8(c.back.b);
    }
    std::string out;
};

// Reads little-endian values; once anything runs past the end every later read fails too.
class Reader {
public:
    explicit Reader(std::string_view bytes) : data_(bytes) {}
    bool ok() const { return ok_; }
    // Gives 0 after a failure, so count checks made against it also refuse any non-zero count.
    std::size_t left() const { return ok_ ? data_.size() - at_ : 0; }
    // at_ never passes the end, so the subtraction cannot wrap. The failure is sticky, which lets
    // callers read several fields and test ok() once.
    bool need(std::size_t n) {
        if (!ok_ || data_.size() - at_ < n) ok_ = false;
        return ok_;
    }
    std::uint32_t u8() {
        if (!need(1)) return 0;
        return static_cast<std::uint8_t>(data_[at_++]);
    }
    std::uint32_t u16() {
        // The low byte is read in a statement of its own because C++ does not fix the order in
        // which the operands of | are evaluated. u32() and i64() do the same.
        const std::uint32_t lo = u8();
        return lo | (u8() << 8);
    }
    std::uint32_t u32() {
        const std::uint32_t lo = u16();
        return lo | (u16() << 16);
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int64_t i64() {
        const std::uint64_t lo = u32();
        return static_cast<std::int64_t>(lo | (std::uint64_t{u32()} << 32));
    }
    std::string text() {
        const std::size_t n = u16();
        if (!need(n)) return {};
        std::string s(data_.substr(at_, n));
        at_ += n;
        return s;
    }
    XCell cell() {
        // Each byte goes into a named local because the evaluation order of function arguments is
        // unspecified, and the colours could otherwise be swapped.
        const auto glyph = static_cast<std::int32_t>(u16());
        const int fr = static_cast<int>(u8());
        const int fg = static_cast<int>(u8());
        const int fb = static_cast<int>(u8());
        const int br = static_cast<int>(u8());
        const int bg = static_cast<int>(u8());
        const int bb = static_cast<int>(u8());
        return imageCell(glyph, XColor(fr, fg, fb), XColor(br, bg, bb));
    }
    // Marks the input as bad and returns false, so a decoder can reject a value with `return
    // in.fail()`.
    bool fail() { return ok_ = false; }

private:
    std::string_view data_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

void putLE32(char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t getLE32(const char* at) {
    std::uint32_t v = 0;
    // The cast to uint8_t stops a byte of 0x80 or more from being sign-extended into the higher
    // bits.
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<std::uint8_t>(at[i])} << (8 * i);
    return v;
}

// The tile's part inside a width x height image: its first cell and its size.
bool tileExtent(int width, int height, int tx, int ty, int& w, int& h) {
    // Computed in 64 bits so a large tile index cannot overflow. In an image one cell wider than
    // two tiles, column 2 starts inside and gets w = 1, while column 3 starts outside and is
    // refused.
    const std::int64_t x0 = std::int64_t{tx} * kJournalTileSide;
    const std::int64_t y0 = std::int64_t{ty} * kJournalTileSide;
    if (tx < 0 || ty < 0 || x0 >= width || y0 >= height) return false;
    w = static_cast<int>(std::min<std::int64_t>(kJournalTileSide, width - x0));
    h = static_cast<int>(std::min<std::int64_t>(kJournalTileSide, height - y0));
    return true;
}

// Writes the fixed fields, then the cell count, then the cells at kRecordCellBytes each.
// decodeRecord() mirrors this order, and its count check relies on that cell size.
void encodeRecord(Writer& w, std::int64_t number, const UndoHistory::Record& r) {
    w.i64(number);
    w.u8(static_cast<std::uint32_t>(r.type));
    w.i32(r.action);
    w.i32(r.first);
    w.i32(r.second);
    w.i32(r.newWidth);
    w.i32(r.newHeight);
    w.u32(static_cast<std::uint32_t>(r.cells.size()));
    for (const UndoCellEntry& e : r.cells) {
        w.u16(static_cast<std::uint32_t>(e.pos.x));
        w.u16(static_cast<std::uint32_t>(e.pos.y));
        w.u8(static_cast<std::uint32_t>(e.layer));
        w.cell(e.cell);
    }
}

bool decodeRecord(Reader& in, std::int64_t& number, UndoHistory::Record& r) {
    number = in.i64();
    const std::uint32_t type = in.u8();
    // Checked before the cast, so r.type never receives a number above RESIZE.
    if (type > UndoHistory::RESIZE) return in.fail();
    r.type = static_cast<UndoHistory::Type>(type);
    r.action = in.i32();
    r.first = in.i32();
    r.second = in.i32();
    r.newWidth = in.i32();
    r.newHeight = in.i32();
    const std::uint64_t count = in.u32();
    // Compared before resize(), so the allocation is bounded by the bytes present: with 26 bytes
    // left at 13 per cell, a count of 3 is refused. Dividing the remainder also avoids multiplying
    // an unchecked count.
    if (count > in.left() / kRecordCellBytes) return in.fail();
    std::vector<UndoCellEntry>& cells = r.cells.edit();
    cells.resize(static_cast<std::size_t>(count));
    for (UndoCellEntry& e : cells) {
        e.pos.x = static_cast<int>(in.u16());
        e.pos.y = static_cast<int>(in.u16());
        e.layer = static_cast<std::int32_t>(in.u8());
        e.cell = in.cell();
        // Limits a cell to the format's largest image, not to the size this image has at that
        // point of its history.
        if (e.pos.x >= kMaxImageSide || e.pos.y >= kMaxImageSide || e.layer >= kMaxLayers) return in.fail();
    }
    return in.ok();
}

// Lays out one frame: kind, path, file reference, size, layer list, tiles, history numbers and
// records. mergePayload() reads exactly this sequence, so a field added here must be added there
// in the same place.
std::string encodePayload(const JournalFrame& f) {
    Writer w;
    w.u8(f.fresh ? 1 : 2);
    w.text(f.imagePath);
    w.u8(f.fileBase ? 1 : 0);
    w.i64(static_cast<std::int64_t>(f.fileSize));
    w.i64(f.fileTime);
    w.u16(static_cast<std::uint32_t>(f.width));
    w.u16(static_cast<std::uint32_t>(f.height));
    w.u8(static_cast<std::uint32_t>(f.activeLayer));
    w.u8(static_cast<std::uint32_t>(f.previous.size()));
    for (std::size_t i = 0; i < f.previous.size(); ++i) {
        // Stored one higher so that -1, a new layer, fits an unsigned byte as 0. Layer 2 of the
        // previous frame is written as 3.
        w.u8(static_cast<std::uint32_t>(f.previous[i] + 1));
        // A `hidden` list shorter than `previous` counts as visible for the remaining layers.
        w.u8(i < f.hidden.size() && f.hidden[i] ? 1 : 0);
    }
    w.u32(static_cast<std::uint32_t>(f.tiles.size()));
    for (const JournalTile& t : f.tiles) {
        w.u8(static_cast<std::uint32_t>(t.layer));
        w.u16(static_cast<std::uint32_t>(t.tx));
        w.u16(static_cast<std::uint32_t>(t.ty));
        // No cell count is written. The reader derives it from the tile's position and the image
        // size, so a tile must hold exactly its part inside the image, in column order.
        for (const XCell& c : t.cells) w.cell(c);
    }
    w.i64(f.historyFirst);
    w.i64(f.historyEnd);
    w.i64(f.position);
    w.u32(static_cast<std::uint32_t>(f.records.size()));
    for (const auto& [number, record] : f.records) encodeRecord(w, number, record);
    // `out` is a member and not a local variable, so without std::move the return would copy the
    // whole payload.
    return std::move(w.out);
}

// One frame's payload merged into `image`; false (image partly changed) on anything out of bounds,
// so the caller merges into a copy.
bool mergePayload(std::string_view payload, JournalImage& image, bool first) {
    Reader in(payload);
    const std::uint32_t kind = in.u8();
    if (kind != 1 && kind != 2) return false;
    const bool fresh = kind == 1;
    // Rejects both a later frame at the start, which has nothing to build on, and a fresh frame
    // further on.
    if (first != fresh) return false;  // a journal begins with its one fresh frame
    image.imagePath = in.text();
    const bool fileBase = in.u8() != 0;
    const auto fileSize = static_cast<std::uint64_t>(in.i64());
    const std::int64_t fileTime = in.i64();
    const int width = static_cast<int>(in.u16());
    const int height = static_cast<int>(in.u16());
    const int active = static_cast<int>(in.u8());
    const int layerCount = static_cast<int>(in.u8());
    // Failed reads deliver 0, so ok() is tested before the values are used for sizes and indexes
    // below.
    if (!in.ok() || width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide ||
        layerCount < 1 || layerCount > kMaxLayers || active >= layerCount)
        return false;
    // Later frames carry these fields too, but they are read and ignored: the merged image keeps
    // the file reference of its first frame.
    if (fresh) {
        image.fileBase = fileBase;
        image.fileSize = fileSize;
        image.fileTime = fileTime;
    }
    // The new order is built beside image.layers, because the entries below still refer to places
    // in the old order.
    std::vector<JournalLayer> layers(static_cast<std::size_t>(layerCount));
    std::vector<bool> hidden(static_cast<std::size_t>(layerCount));
    // A size change makes every layer new: the old tiles would not fit.
    const bool sameSize = width == image.width && height == image.height;
    for (int i = 0; i < layerCount; ++i) {
        const int previous = static_cast<int>(in.u8()) - 1;
        hidden[static_cast<std::size_t>(i)] = in.u8() != 0;
        if (previous < -1 || previous >= kMaxLayers) return false;
        JournalLayer& layer = layers[static_cast<std::size_t>(i)];
        if (fresh) {
            // In a fresh frame the number names a layer of the file, and it only means something
            // when the frame has a file base.
            layer.fileLayer = fileBase ? previous : -1;
        } else if (previous >= 0) {
            // A kept layer needs an unchanged size and an existing place in the old order. After a
            // resize every layer must therefore come as -1.
            if (!sameSize || previous >= static_cast<int>(image.layers.size())) return false;
            // Copied and not moved, so the old layer stays whole if another entry names the same
            // place.
            layer = image.layers[static_cast<std::size_t>(previous)];
        }
    }
    const std::uint64_t tileCount = in.u32();
    // A tile takes at least 5 bytes, for its layer, tx and ty, so a count the remaining bytes
    // cannot hold is refused before the loop.
    if (tileCount > in.left() / 5) return false;
    for (std::uint64_t t = 0; t < tileCount; ++t) {
        const int layer = static_cast<int>(in.u8());
        const int tx = static_cast<int>(in.u16());
        const int ty = static_cast<int>(in.u16());
        int w = 0;
        int h = 0;
        if (!in.ok() || layer >= layerCount || !tileExtent(width, height, tx, ty, w, h)) return false;
        const std::uint64_t n = std::uint64_t(w) * std::uint64_t(h);
        // Checked before the vector is allocated. Edge tiles are smaller, so n comes from
        // tileExtent() and not from the full tile size.
        if (n > in.left() / kCellBytes) return false;
        std::vector<XCell> cells(static_cast<std::size_t>(n));
        for (XCell& c : cells) c = in.cell();
        // Replaces the copy inherited from the previous frame, which is how the latest tile wins.
        // Column and row share one map key that compactedFrame() and journalLayers() split again
        // with / and %.
        layers[static_cast<std::size_t>(layer)].tiles[tx * UndoHistory::kTileStride + ty] = std::move(cells);
    }
    const std::int64_t historyFirst = in.i64();
    const std::int64_t historyEnd = in.i64();
    const std::int64_t position = in.i64();
    // The position may equal historyEnd, which means that every record is applied.
    if (!in.ok() || historyFirst < 0 || historyEnd < historyFirst || position < historyFirst ||
        position > historyEnd)
        return false;
    const std::uint64_t recordCount = in.u32();
    if (recordCount > in.left() / 29) return false;
    // Records the history no longer holds go first; the frame's copies then replace older ones.
    image.records.erase(image.records.begin(), image.records.lower_bound(historyFirst));
    // Cuts off numbers from historyEnd upwards. With records 0 to 9 held and a frame that says
    // first 3 and end 7, the two erases leave 3 to 6.
    image.records.erase(image.records.lower_bound(historyEnd), image.records.end());
    for (std::uint64_t r = 0; r < recordCount; ++r) {
        std::int64_t number = 0;
        UndoHistory::Record record;
        // A record outside the range just trimmed to would break the rule that `records` holds
        // only numbers from historyFirst up to, but not including, historyEnd.
        if (!decodeRecord(in, number, record) || number < historyFirst || number >= historyEnd) return false;
        image.records[number] = std::move(record);
    }
    // Leftover bytes mean that the payload does not match the layout, so the frame is refused even
    // though every field could be read.
    if (!in.ok() || in.left() != 0) return false;
    image.width = width;
    image.height = height;
    image.activeLayer = active;
    image.hidden = std::move(hidden);
    image.layers = std::move(layers);
    image.historyFirst = historyFirst;
    image.historyEnd = historyEnd;
    image.position = position;
    return true;
}

// Allocates rawLength bytes up front, so the caller must have checked that length first. A stream
// that yields more or fewer bytes than announced fails.
bool inflatePayload(std::string_view compressed, std::uint64_t rawLength, std::string& out) {
    out.assign(static_cast<std::size_t>(rawLength), '\0');
    uLongf length = static_cast<uLongf>(rawLength);
    const int code =
        uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                   reinterpret_cast<const Bytef*>(compressed.data()), static_cast<uLong>(compressed.size()));
    return code == Z_OK && length == rawLength;
}

}  // namespace

std::string encodeJournalFrame(const JournalFrame& frame) {
    return frameJournalPayload(encodePayload(frame));
}

std::string frameJournalPayload(std::string_view payload) {
    // Level 1: the writer keeps up with large edits, and tiles of one colour still shrink a hundredfold.
    uLongf bound = compressBound(static_cast<uLong>(payload.size()));
    std::string out(kFrameHead + bound + kFrameTail, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data() + kFrameHead), &bound,
              reinterpret_cast<const Bytef*>(payload.data()), static_cast<uLong>(payload.size()), 1);
    std::memcpy(out.data(), kMagic, 4);
    putLE32(out.data() + 4, static_cast<std::uint32_t>(bound));
    putLE32(out.data() + 8, static_cast<std::uint32_t>(payload.size()));
    // Starts at offset 4, after the magic, and covers the 8 bytes of lengths plus the stream.
    // readJournal() must compute it over the same range.
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data() + 4), static_cast<uInt>(8 + bound));
    putLE32(out.data() + kFrameHead + bound, static_cast<std::uint32_t>(crc));
    // Drops the unused part of the worst-case buffer, so the next frame can follow directly.
    out.resize(kFrameHead + bound + kFrameTail);
    return out;
}

std::optional<JournalImage> readJournal(std::string_view bytes, std::string* why) {
    JournalImage image;
    std::size_t at = 0;
    // Ends reading at the current frame and returns what merged before it. `at` moves only after a
    // whole frame, so the reported byte is where the rejected frame starts.
    auto stop = [&](const std::string& reason) -> std::optional<JournalImage> {
        if (why != nullptr) *why = reason + " at byte " + std::to_string(at);
        if (image.frames == 0) return std::nullopt;
        return image;
    };
    std::string payload;
    while (at < bytes.size()) {
        const std::string_view rest = bytes.substr(at);
        if (rest.size() < kFrameHead + kFrameTail) return stop("torn frame header");
        if (std::memcmp(rest.data(), kMagic, 4) != 0) return stop("no frame");
        const std::uint64_t compressedLength = getLE32(rest.data() + 4);
        const std::uint64_t rawLength = getLE32(rest.data() + 8);
        // Must come before the checksum, which reads compressedLength bytes. The size test above
        // guarantees that the subtraction does not go below zero.
        if (compressedLength > rest.size() - kFrameHead - kFrameTail) return stop("torn frame");
        // Refuses the length before inflatePayload() allocates it. A stream of 10 bytes may claim
        // at most 10 * 1032 + 64 = 10384 raw bytes, and the extra 64 leaves room for very short
        // streams.
        if (rawLength > kMaxRawBytes || rawLength > compressedLength * kMaxInflateRatio + 64)
            return stop("frame length " + std::to_string(rawLength) + " out of range");
        const auto crc = static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(rest.data() + 4),
                                                          static_cast<uInt>(8 + compressedLength)));
        if (crc != getLE32(rest.data() + kFrameHead + compressedLength)) return stop("checksum mismatch");
        if (!inflatePayload(rest.substr(kFrameHead, compressedLength), rawLength, payload))
            return stop("broken zlib stream");
        // mergePayload() can fail after it has changed records or the path, so it works on a copy
        // that replaces the image only on success.
        JournalImage merged = image;
        if (!mergePayload(payload, merged, image.frames == 0)) return stop("frame out of bounds");
        image = std::move(merged);
        ++image.frames;
        at += kFrameHead + compressedLength + kFrameTail;
        // Marks the end of the last whole frame, so bytes beyond it are known to have been
        // dropped.
        image.wholeBytes = at;
    }
    // All bytes were consumed. An empty journal also ends here: it returns nothing and leaves
    // `why` empty.
    if (why != nullptr) why->clear();
    if (image.frames == 0) return std::nullopt;
    return image;
}

// Produces a frame that reads back to the same merged state. Tiles and records are copied, so the
// image stays usable afterwards.
JournalFrame compactedFrame(const JournalImage& image) {
    JournalFrame f;
    f.fresh = true;
    f.imagePath = image.imagePath;
    f.fileBase = image.fileBase;
    f.fileSize = image.fileSize;
    f.fileTime = image.fileTime;
    f.width = image.width;
    f.height = image.height;
    f.activeLayer = image.activeLayer;
    f.hidden = image.hidden;
    for (std::size_t i = 0; i < image.layers.size(); ++i) {
        const JournalLayer& layer = image.layers[i];
        // For a fresh frame `previous` means the file's layer, so mergePayload() turns this number
        // back into fileLayer. Without a file base every layer starts blank and its tiles carry
        // all the content.
        f.previous.push_back(image.fileBase ? layer.fileLayer : -1);
        for (const auto& [index, cells] : layer.tiles) {
            f.tiles.push_back({static_cast<int>(i), index / UndoHistory::kTileStride,
                               index % UndoHistory::kTileStride, cells});
        }
    }
    f.historyFirst = image.historyFirst;
    f.historyEnd = image.historyEnd;
    f.position = image.position;
    for (const auto& [number, record] : image.records) f.records.emplace_back(number, record);
    return f;
}

// Builds each layer in three steps: a blank grid, the file's layer if there is one, then the
// journal's tiles. The tiles must come last because they hold the newer cells.
std::vector<ImageLayer> journalLayers(const JournalImage& image, const std::vector<ImageLayer>& fileLayers) {
    std::vector<ImageLayer> out;
    for (std::size_t i = 0; i < image.layers.size(); ++i) {
        const JournalLayer& layer = image.layers[i];
        ImageLayer grid(image.width, image.height, blankImageCell());
        // A layer number that `fileLayers` does not have leaves the grid blank, so only the
        // journal's tiles show.
        if (layer.fileLayer >= 0 && static_cast<std::size_t>(layer.fileLayer) < fileLayers.size()) {
            const ImageLayer& from = fileLayers[static_cast<std::size_t>(layer.fileLayer)];
            // Copies just the area both share, so a file layer of another size is neither read nor
            // written out of bounds.
            for (int x = 0; x < std::min(grid.width(), from.width()); ++x) {
                for (int y = 0; y < std::min(grid.height(), from.height()); ++y) grid(x, y) = from(x, y);
            }
        }
        for (const auto& [index, cells] : layer.tiles) {
            const int tx = index / UndoHistory::kTileStride;
            const int ty = index % UndoHistory::kTileStride;
            int w = 0;
            int h = 0;
            // A tile outside the image or with an unexpected cell count is skipped, since the
            // loops below take exactly w * h cells.
            if (!tileExtent(image.width, image.height, tx, ty, w, h) ||
                cells.size() != std::size_t(w) * std::size_t(h))
                continue;
            std::size_t k = 0;
            for (int x = 0; x < w; ++x) {
                // y runs innermost because tiles are stored column by column. Swapping the loops
                // would transpose the tile.
                for (int y = 0; y < h; ++y)
                    grid(tx * kJournalTileSide + x, ty * kJournalTileSide + y) = cells[k++];
            }
        }
        out.push_back(std::move(grid));
    }
    return out;
}

JournalHistory journalHistory(const JournalImage& image) {
    JournalHistory h;
    // Walks back from the end until a number is missing. With historyFirst 2, historyEnd 10 and
    // records 2, 3 and 5 to 9, it stops at first = 5.
    std::int64_t first = image.historyEnd;
    while (first > image.historyFirst && image.records.count(first - 1) != 0) --first;
    h.first = first;
    // Without the records between the position and the oldest complete one, redo would replay from the
    // wrong state: the history then starts empty at the recovered image.
    if (image.position < first) {
        // In that example a position of 4 lies before the run, so no records are returned and
        // numbering goes on from historyEnd.
        h.first = image.historyEnd;
        return h;
    }
    for (auto it = image.records.lower_bound(first); it != image.records.end(); ++it)
        h.records.push_back(it->second);
    // Turns the history number into an index into `records`: position 8 with first 5 gives 3, so
    // records 5, 6 and 7 count as applied and 8 is the next to redo.
    h.position = static_cast<int>(
        std::clamp<std::int64_t>(image.position - first, 0, static_cast<std::int64_t>(h.records.size())));
    return h;
}
