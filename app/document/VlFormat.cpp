#include "app/document/VlFormat.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "engine/AtomicFile.h"
#include "engine/GzipParallel.h"
#include "engine/JLog.h"

namespace {

constexpr std::size_t kChunkBytes = 1 << 16;  // records are encoded and decoded in pieces of this size
// zlib's own buffer. Reading, zlib keeps twice this for output; a request larger than that (every chunk)
// is inflated straight into the caller's memory, without a copy. Writing, a chunk at least this large is
// compressed straight from the caller's memory.
constexpr unsigned kGzBufferBytes = 1u << 14;

void putInt32(std::uint8_t* at, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
    at[2] = static_cast<std::uint8_t>(v >> 16);
    at[3] = static_cast<std::uint8_t>(v >> 24);
}

std::int32_t getInt32(const std::uint8_t* at) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
        static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24);
}

void putCell(std::uint8_t* at, const XCell& cell) {
    putInt32(at, cell.glyph);
    at[4] = cell.fore.r;
    at[5] = cell.fore.g;
    at[6] = cell.fore.b;
    at[7] = cell.back.r;
    at[8] = cell.back.g;
    at[9] = cell.back.b;
}

// Walks the records of an image in file order, handing them out in chunks. Writing to a file and
// building the byte list for tests and benchmarks share this one definition of the layout.
template <typename Sink>
bool emitRecords(const std::vector<const ImageLayer*>& layers, Sink&& sink) {
    std::vector<std::uint8_t> chunk(kChunkBytes);
    std::size_t used = 0;
    auto flush = [&] {
        const bool ok = used == 0 || sink(chunk.data(), used);
        used = 0;
        return ok;
    };
    putInt32(chunk.data(), -kVlVersion);
    putInt32(chunk.data() + 4, static_cast<std::int32_t>(layers.size()));
    used = kVlHeaderBytes;
    for (const ImageLayer* grid : layers) {
        const ImageLayer& layer = *grid;
        if (used + 8 > chunk.size() && !flush()) return false;
        putInt32(chunk.data() + used, layer.width());
        putInt32(chunk.data() + used + 4, layer.height());
        used += 8;
        for (std::size_t i = 0; i < layer.size(); ++i) {
            if (used + kVlCellBytes > chunk.size() && !flush()) return false;
            putCell(chunk.data() + used, layer.at(i));
            used += kVlCellBytes;
        }
    }
    return flush();
}

// Any range of the record stream, computed from the layers alone, so that compression threads can each
// encode their own piece of the file.
void produceRecords(const std::vector<const ImageLayer*>& layers, std::uint64_t offset, std::uint8_t* out,
                    std::size_t n) {
    std::uint8_t header[kVlHeaderBytes];
    putInt32(header, -kVlVersion);
    putInt32(header + 4, static_cast<std::int32_t>(layers.size()));
    std::uint64_t start = 0;  // stream offset of the current section
    // Copies the overlap of [offset, offset + n) with the section [start, start + size) held in `bytes`.
    auto copySection = [&](const std::uint8_t* bytes, std::uint64_t size) {
        const std::uint64_t end = offset + n;
        if (start < end && offset < start + size) {
            const std::uint64_t from = std::max(offset, start);
            const std::uint64_t to = std::min(end, start + size);
            std::memcpy(out + (from - offset), bytes + (from - start), static_cast<std::size_t>(to - from));
        }
        start += size;
    };
    copySection(header, sizeof header);
    for (const ImageLayer* grid : layers) {
        if (start >= offset + n) return;
        std::uint8_t size[8];
        putInt32(size, grid->width());
        putInt32(size + 4, grid->height());
        copySection(size, sizeof size);
        const std::uint64_t cellBytes = static_cast<std::uint64_t>(grid->size()) * kVlCellBytes;
        const std::uint64_t end = offset + n;
        if (start < end && offset < start + cellBytes) {
            const std::uint64_t from = std::max(offset, start) - start;
            const std::uint64_t to = std::min(end, start + cellBytes) - start;
            std::uint8_t* at = out + (start + from - offset);
            std::uint64_t pos = from;
            std::uint8_t record[kVlCellBytes];
            // A partial record at either end goes through a scratch record; whole ones are written in place.
            while (pos < to) {
                const std::size_t cell = static_cast<std::size_t>(pos / kVlCellBytes);
                const std::size_t inside = static_cast<std::size_t>(pos % kVlCellBytes);
                const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(kVlCellBytes - inside, to - pos));
                if (take == kVlCellBytes) {
                    putCell(at, grid->at(cell));
                } else {
                    putCell(record, grid->at(cell));
                    std::memcpy(at, record + inside, take);
                }
                at += take;
                pos += take;
            }
        }
        start += cellBytes;
    }
}

std::uint64_t recordBytes(const std::vector<const ImageLayer*>& layers) {
    std::uint64_t total = kVlHeaderBytes;
    for (const ImageLayer* grid : layers) total += 8 + static_cast<std::uint64_t>(grid->size()) * kVlCellBytes;
    return total;
}

std::string errnoText(int error) { return std::strerror(error); }

// Reads exactly the bytes asked for from a gzip (or plain) stream, or reports why it could not.
class GzReader {
public:
    explicit GzReader(gzFile gz) : gz_(gz), scratch_(new std::uint8_t[kChunkBytes]) {}

    // Room for one chunk (kChunkBytes) of records, shared by every read of the stream.
    std::uint8_t* scratch() { return scratch_.get(); }

    bool read(std::uint8_t* into, std::size_t size) {
        while (size > 0) {
            const auto piece = static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX / 2));
            const int got = ::gzread(gz_, into, piece);
            if (got <= 0) return false;
            into += got;
            size -= static_cast<std::size_t>(got);
        }
        return true;
    }

    // Reads on to the end so that zlib checks the stream's length and checksum; data after the last
    // layer is ignored, as it always was, but a damaged stream is not.
    bool finishCleanly() {
        while (true) {
            const int got = ::gzread(gz_, scratch_.get(), static_cast<unsigned>(kChunkBytes));
            if (got == 0) break;
            if (got < 0) return false;
        }
        int code = Z_OK;
        ::gzerror(gz_, &code);
        return code == Z_OK;
    }

    std::string problem() {
        int code = Z_OK;
        const char* text = ::gzerror(gz_, &code);
        if (code == Z_OK || code == Z_BUF_ERROR) return "it ends early";
        if (code == Z_ERRNO) return errnoText(errno);
        return std::string("the compressed data is damaged: ") + (text != nullptr ? text : "zlib error");
    }

private:
    gzFile gz_;
    std::unique_ptr<std::uint8_t[]> scratch_;  // left uninitialised: every byte is read before use
};

bool refuse(const std::string& why, const std::string& path, const std::string& context) {
    VOK::log().error("Unable to read image file, " + why + ": " + path, context);
    return false;
}

// Decodes n records into cells of the art slot. Never fails: a glyph beyond the font becomes a space
// and is noted.
void decodeCells(const std::uint8_t* at, std::size_t n, int glyphCount, XCell* cells, bool& outOfRange) {
    for (std::size_t i = 0; i < n; ++i, at += kVlCellBytes) {
        XCell& cell = cells[i];
        std::int32_t glyph = getInt32(at);
        // A code no cell can hold counts as beyond the font whatever count the caller allows, so that
        // it is flagged (and the file not overwritten) rather than silently changed.
        if (glyph < 0 || glyph >= glyphCount || glyph >= XCell::Code::kCodes) {
            glyph = 32;
            outOfRange = true;
        }
        cell.fontSlot = kArtFontSlot;
        cell.setGlyph(glyph);
        cell.fore = XColor(at[4], at[5], at[6]);
        cell.back = XColor(at[7], at[8], at[9]);
    }
}

// Reads one layer straight into the storage its grid then takes over: room for every cell is reserved
// at once (the reader has already refused sizes beyond the largest image), but the cells are written
// only as the stream delivers them, so a forged header costs address space, not memory, and no cell
// is ever copied.
bool readLayer(GzReader& in, int width, int height, int glyphCount, ImageLayer& layer, bool& outOfRange) {
    const std::int64_t count = static_cast<std::int64_t>(width) * height;
    std::uint8_t* const chunk = in.scratch();
    const std::size_t chunkCells = kChunkBytes / kVlCellBytes;
    std::vector<XCell> cells;
    cells.reserve(static_cast<std::size_t>(count));
    for (std::int64_t left = count; left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, chunkCells));
        if (!in.read(chunk, n * kVlCellBytes)) return false;
        const std::size_t first = cells.size();
        cells.resize(first + n);
        decodeCells(chunk, n, glyphCount, cells.data() + first, outOfRange);
        left -= static_cast<std::int64_t>(n);
    }
    return layer.adopt(width, height, std::move(cells));
}

std::vector<const ImageLayer*> vlLayers(const std::vector<ImageLayer>& layers) {
    std::vector<const ImageLayer*> pointers;
    for (const ImageLayer& layer : layers) pointers.push_back(&layer);
    return pointers;
}

}  // namespace

std::vector<std::uint8_t> encodeVl(const std::vector<ImageLayer>& layers) {
    std::vector<std::uint8_t> bytes;
    emitRecords(vlLayers(layers), [&](const std::uint8_t* data, std::size_t size) {
        bytes.insert(bytes.end(), data, data + size);
        return true;
    });
    return bytes;
}

bool writeVlFile(const std::string& path, const std::vector<ImageLayer>& layers, const std::string& context,
                 std::string* failure) {
    return writeVlFile(path, vlLayers(layers), context, failure);
}

bool writeVlFile(const std::string& path, const std::vector<const ImageLayer*>& layers,
                 const std::string& context, std::string* failure) {
    AtomicFile file(path);
    bool ok = file.open();
    if (!ok) {
        VOK::log().error("Unable to open file for saving: " + path, context);
    } else {
        std::string why;
        ok = writeGzipParallel(
                 recordBytes(layers),
                 [&](std::uint64_t offset, std::uint8_t* out, std::size_t n) {
                     produceRecords(layers, offset, out, n);
                 },
                 [&](const std::uint8_t* data, std::size_t n) { return file.write(data, n); },
                 GzipParallelOptions{}, &why);
        if (!ok && file.failure().empty()) file.fail(why, EIO);
        ok = ok && file.commit();
        if (!ok) {
            VOK::log().error(
                "Unable to save file, the previous file is kept: " + path + " - " + file.failure(), context);
        }
    }
    if (!ok && failure != nullptr) *failure = file.failure();
    return ok;
}

bool readVlFile(const std::string& path, int glyphCount, VlReadResult& result, const std::string& context) {
    gzFile gz = ::gzopen(path.c_str(), "rb");
    if (gz == nullptr) {
        VOK::log().error("Unable to open file for reading: " + path, context);
        return false;
    }
    ::gzbuffer(gz, kGzBufferBytes);
    struct Closer {
        gzFile gz;
        ~Closer() { ::gzclose(gz); }
    } closer{gz};
    GzReader in(gz);

    std::uint8_t header[kVlHeaderBytes];
    if (!in.read(header, sizeof header)) return refuse(in.problem(), path, context);
    VlReadResult read;
    // Negating INT32_MIN would overflow; such a value is no version anyone wrote, but still one layout.
    const std::int64_t version = -static_cast<std::int64_t>(getInt32(header));
    read.version = static_cast<int>(std::clamp<std::int64_t>(version, INT_MIN, INT_MAX));
    const std::int32_t layerCount = getInt32(header + 4);
    if (layerCount < 1 || layerCount > kMaxLayers) {
        return refuse("layer count " + std::to_string(layerCount) + " is outside 1~9", path, context);
    }
    for (int layer = 0; layer < layerCount; ++layer) {
        std::uint8_t size[8];
        if (!in.read(size, sizeof size)) return refuse(in.problem(), path, context);
        const std::int32_t width = getInt32(size);
        const std::int32_t height = getInt32(size + 4);
        const std::string name = "layer " + std::to_string(layer + 1) + " is " + std::to_string(width) + "x" +
                                 std::to_string(height);
        if (width < 1 || height < 1) return refuse(name, path, context);
        if (width > kMaxImageSide || height > kMaxImageSide) {
            return refuse(name + ", larger than the largest image (" + std::to_string(kMaxImageSide) + "x" +
                              std::to_string(kMaxImageSide) + ")",
                          path, context);
        }
        if (layer > 0 && (width != read.layers[0].width() || height != read.layers[0].height())) {
            return refuse(name + " but layer 1 is " + std::to_string(read.layers[0].width()) + "x" +
                              std::to_string(read.layers[0].height()),
                          path, context);
        }
        if (!readLayer(in, width, height, glyphCount, read.layers.emplace_back(), read.outOfRangeGlyphs)) {
            return refuse(in.problem(), path, context);
        }
    }
    if (!in.finishCleanly()) return refuse(in.problem(), path, context);
    result = std::move(read);
    return true;
}
