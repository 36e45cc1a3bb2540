#include "app/document/VlFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <isa-l/igzip_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "engine/AtomicFile.h"
#include "engine/GzipParallel.h"
#include "engine/JLog.h"

namespace {

constexpr std::size_t kChunkBytes = 1 << 16;  // records are encoded and decoded in pieces of this size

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

constexpr std::size_t kInputBytes = 1 << 18;  // file bytes read per system call

// What went wrong inside a deflate stream, in words close to zlib's.
std::string inflateErrorText(int code) {
    switch (code) {
        case ISAL_INVALID_BLOCK: return "invalid block type";
        case ISAL_INVALID_SYMBOL: return "invalid code";
        case ISAL_INVALID_LOOKBACK: return "invalid distance too far back";
        case ISAL_INVALID_WRAPPER: return "incorrect header check";
        case ISAL_UNSUPPORTED_METHOD: return "unknown compression method";
        case ISAL_INCORRECT_CHECKSUM: return "incorrect data check";
        case ISAL_NEED_DICT: return "need dictionary";
        default: return "inflate error " + std::to_string(code);
    }
}

// Reads exactly the bytes asked for from the records of an image file, or reports why it could not.
// A file that starts like gzip is inflated member after member (bytes after the last member that do not
// start another one are ignored, as zlib's gzread does); any other file is the records themselves.
// ISA-L inflates straight into the caller's buffer and checks every member's CRC-32 at its end.
class VlInput {
public:
    VlInput() : scratch_(new std::uint8_t[kChunkBytes]) {}
    ~VlInput() {
        if (fd_ >= 0) ::close(fd_);
    }
    VlInput(const VlInput&) = delete;
    VlInput& operator=(const VlInput&) = delete;

    bool open(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return false;
        // A small file needs no large buffer: most images of a library are a few kilobytes.
        struct stat info {};
        if (::fstat(fd_, &info) == 0 && info.st_size >= 0) {
            inputBytes_ = static_cast<std::size_t>(std::clamp<std::int64_t>(info.st_size + 1, 64, static_cast<std::int64_t>(kInputBytes)));
        }
        input_.reset(new std::uint8_t[inputBytes_]);
        while (available_ < 2 && topUp()) {
        }
        gzip_ = available_ >= 2 && next_[0] == 0x1f && next_[1] == 0x8b;
        if (gzip_) startMember();
        return true;
    }

    // Room for one chunk (kChunkBytes) of records, shared by every read of the stream.
    std::uint8_t* scratch() { return scratch_.get(); }

    bool read(std::uint8_t* into, std::size_t size) {
        while (size > 0) {
            std::size_t got = 0;
            if (!step(into, std::min<std::size_t>(size, kChunkBytes * 16), got)) return false;
            into += got;
            size -= got;
        }
        return true;
    }

    // Reads on to the end, so that every checksum is verified, counting the bytes the stream still
    // delivers in `rest`; false when the stream is damaged or cut short.
    bool finishCleanly(std::uint64_t& rest) {
        rest = 0;
        std::size_t got = 0;
        while (step(scratch_.get(), kChunkBytes, got)) rest += got;
        return cleanEnd_;
    }

    std::string problem() const {
        if (readError_ != 0) return errnoText(readError_);
        if (inflateError_ != 0) return "the compressed data is damaged: " + inflateErrorText(inflateError_);
        return "it ends early";
    }

private:
    // Moves what is left of the input to the front and reads more behind it; false at the end of the
    // file or on a read error (kept in readError_).
    bool topUp() {
        if (available_ > 0 && next_ != input_.get()) std::memmove(input_.get(), next_, available_);
        next_ = input_.get();
        while (true) {
            if (available_ == inputBytes_) return false;  // cannot happen: a step always uses some input
            const ssize_t got = ::read(fd_, input_.get() + available_, inputBytes_ - available_);
            if (got > 0) {
                available_ += static_cast<std::size_t>(got);
                return true;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) readError_ = errno;
            return false;
        }
    }

    void startMember() {
        // Left uninitialised: isal_inflate_init() sets up what inflating reads.
        if (!state_) state_.reset(new inflate_state);
        isal_inflate_init(state_.get());
        state_->crc_flag = ISAL_GZIP;
        memberDone_ = false;
    }

    // Produces up to n bytes; false at the end of the data (cleanEnd_ tells whether it ended where it
    // may) or on an error.
    bool step(std::uint8_t* out, std::size_t n, std::size_t& produced) {
        produced = 0;
        if (!gzip_) {
            if (available_ == 0 && !topUp()) {
                cleanEnd_ = readError_ == 0;
                return false;
            }
            produced = std::min(n, available_);
            std::memcpy(out, next_, produced);
            next_ += produced;
            available_ -= produced;
            return true;
        }
        if (memberDone_) {
            while (available_ < 2 && topUp()) {
            }
            if (available_ < 2 || next_[0] != 0x1f || next_[1] != 0x8b) {
                cleanEnd_ = readError_ == 0;
                return false;
            }
            startMember();
        }
        if (available_ == 0 && !topUp()) return false;  // the member is cut short
        state_->next_in = next_;
        state_->avail_in = static_cast<std::uint32_t>(available_);
        state_->next_out = out;
        state_->avail_out = static_cast<std::uint32_t>(n);
        const int code = isal_inflate(state_.get());
        produced = n - state_->avail_out;
        next_ = state_->next_in;
        available_ = state_->avail_in;
        if (code < 0) {
            inflateError_ = code;
            return false;
        }
        if (state_->block_state == ISAL_BLOCK_FINISH) memberDone_ = true;
        return true;
    }

    int fd_ = -1;
    std::size_t inputBytes_ = kInputBytes;
    std::unique_ptr<std::uint8_t[]> input_;    // file bytes; next_/available_ is what is not yet used
    std::uint8_t* next_ = nullptr;
    std::size_t available_ = 0;
    std::unique_ptr<std::uint8_t[]> scratch_;  // left uninitialised: every byte is read before use
    std::unique_ptr<inflate_state> state_;     // large: on the heap, and only for gzip files
    bool gzip_ = false;
    bool memberDone_ = false;
    bool cleanEnd_ = false;
    int readError_ = 0;
    int inflateError_ = 0;
};

bool refuse(const std::string& why, const std::string& path, const std::string& context) {
    VOK::log().error("Unable to read image file, " + why + ": " + path, context);
    return false;
}

// A code no cell can hold counts as beyond the font whatever count the caller allows, so that it is
// flagged (and the file not overwritten) rather than silently changed.
bool glyphOutOfRange(std::int32_t glyph, int glyphCount) {
    return glyph < 0 || glyph >= glyphCount || glyph >= XCell::Code::kCodes;
}

// Decodes n records into cells of the art slot. Never fails: a glyph beyond the font becomes a space
// and is noted.
void decodeCells(const std::uint8_t* at, std::size_t n, int glyphCount, XCell* cells, bool& outOfRange) {
    for (std::size_t i = 0; i < n; ++i, at += kVlCellBytes) {
        XCell& cell = cells[i];
        std::int32_t glyph = getInt32(at);
        if (glyphOutOfRange(glyph, glyphCount)) {
            glyph = 32;
            outOfRange = true;
        }
        cell.fontSlot = kArtFontSlot;
        cell.setGlyph(glyph);
        cell.fore = XColor(at[4], at[5], at[6]);
        cell.back = XColor(at[7], at[8], at[9]);
    }
}

// Hands the records of one layer of `count` cells to use(records, n), a chunk at a time.
template <typename Use>
bool streamLayer(VlInput& in, std::int64_t count, Use&& use) {
    std::uint8_t* const chunk = in.scratch();
    const std::size_t chunkCells = kChunkBytes / kVlCellBytes;
    for (std::int64_t left = count; left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, chunkCells));
        if (!in.read(chunk, n * kVlCellBytes)) return false;
        use(chunk, n);
        left -= static_cast<std::int64_t>(n);
    }
    return true;
}

// Reads one layer straight into the storage its grid then takes over: room for every cell is reserved
// at once (the reader has already refused sizes beyond the largest image), but the cells are written
// only as the stream delivers them, so a forged header costs address space, not memory, and no cell
// is ever copied.
bool readLayer(VlInput& in, int width, int height, int glyphCount, ImageLayer& layer, bool& outOfRange) {
    std::vector<XCell> cells;
    cells.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const bool ok = streamLayer(in, static_cast<std::int64_t>(width) * height,
                                [&](const std::uint8_t* records, std::size_t n) {
                                    const std::size_t first = cells.size();
                                    cells.resize(first + n);
                                    decodeCells(records, n, glyphCount, cells.data() + first, outOfRange);
                                });
    return ok && layer.adopt(width, height, std::move(cells));
}

// The shape read from the header and layer records.
struct VlShape {
    int version = kVlVersion;
    int layerCount = 0;
    int width = 0;
    int height = 0;
};

// The records end with the last layer. Bytes after it are damage (a layer count that lost a layer, two
// files run together) unless they form a block this reader recognises, and it recognises none: any
// byte there refuses the file, before an autosave could write the shorter image over it. The stream is
// read to its end either way, so that every checksum is verified.
bool checkAfterLastLayer(VlInput& in, const std::string& path, const std::string& context) {
    std::uint64_t rest = 0;
    if (!in.finishCleanly(rest)) return refuse(in.problem(), path, context);
    if (rest == 1) return refuse("1 byte follows the last layer", path, context);
    if (rest > 1) return refuse(std::to_string(rest) + " bytes follow the last layer", path, context);
    return true;
}

// Reads the header and the layer records, refusing what no image can be, and hands each layer's cells
// to readCells(layerIndex, width, height), which reads them from `in`. When stopEarly, asked once the
// first layer's size is known, says so, it stops there. Logs and returns false on any refusal.
template <typename ReadCells>
bool parseVl(VlInput& in, const std::string& path, const std::string& context,
             const std::function<bool(const VlShape&)>& stopEarly, VlShape& shape, ReadCells&& readCells) {
    std::uint8_t header[kVlHeaderBytes];
    if (!in.read(header, sizeof header)) return refuse(in.problem(), path, context);
    // Negating INT32_MIN would overflow; such a value is no version anyone wrote, but still one layout.
    const std::int64_t version = -static_cast<std::int64_t>(getInt32(header));
    shape.version = static_cast<int>(std::clamp<std::int64_t>(version, INT_MIN, INT_MAX));
    const std::int32_t layerCount = getInt32(header + 4);
    if (layerCount < 1 || layerCount > kMaxLayers) {
        return refuse("layer count " + std::to_string(layerCount) + " is outside 1~9", path, context);
    }
    shape.layerCount = layerCount;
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
        if (layer == 0) {
            shape.width = width;
            shape.height = height;
            if (stopEarly && stopEarly(shape)) return true;
        } else if (width != shape.width || height != shape.height) {
            return refuse(name + " but layer 1 is " + std::to_string(shape.width) + "x" +
                              std::to_string(shape.height),
                          path, context);
        }
        if (!readCells(layer, width, height)) return refuse(in.problem(), path, context);
    }
    return checkAfterLastLayer(in, path, context);
}

bool openInput(VlInput& in, const std::string& path, const std::string& context) {
    if (in.open(path)) return true;
    VOK::log().error("Unable to open file for reading: " + path, context);
    return false;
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

std::optional<std::string> vlShapeRefusal(const std::vector<const ImageLayer*>& layers) {
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const ImageLayer& layer = *layers[i];
        if (layer.width() > kMaxImageSide || layer.height() > kMaxImageSide) {
            return "layer " + std::to_string(i + 1) + " is " + std::to_string(layer.width()) + "x" +
                   std::to_string(layer.height()) + ", larger than the largest image (" +
                   std::to_string(kMaxImageSide) + "x" + std::to_string(kMaxImageSide) + ")";
        }
    }
    return std::nullopt;
}

std::optional<std::string> vlShapeRefusal(const std::vector<ImageLayer>& layers) {
    return vlShapeRefusal(vlLayers(layers));
}

bool writeVlFile(const std::string& path, const std::vector<const ImageLayer*>& layers,
                 const std::string& context, std::string* failure) {
    // A file the reader would refuse is never written: the old file, if any, stays.
    if (const auto refusal = vlShapeRefusal(layers)) {
        VOK::log().error("Unable to save file, " + *refusal + ": " + path, context);
        if (failure != nullptr) *failure = *refusal;
        return false;
    }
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

namespace {

// Reads the cells (keepCells) or only checks them; both apply every refusal and note the glyph range.
// A stream larger than upTo bytes gets its header and first layer size checked only.
bool readOrCheck(const std::string& path, int glyphCount, VlReadResult& result, const std::string& context,
                 std::uint64_t upTo, bool keepCells) {
    VlInput in;
    if (!openInput(in, path, context)) return false;
    VlReadResult read;
    VlShape shape;
    const auto tooLarge = [&](const VlShape& first) {
        read.deferred = vlRecordBytes(first.layerCount, first.width, first.height) > upTo;
        return read.deferred;
    };
    const bool ok = parseVl(in, path, context, tooLarge, shape, [&](int, int width, int height) {
        if (keepCells) {
            return readLayer(in, width, height, glyphCount, read.layers.emplace_back(), read.outOfRangeGlyphs);
        }
        return streamLayer(in, static_cast<std::int64_t>(width) * height,
                           [&](const std::uint8_t* records, std::size_t n) {
                               for (std::size_t i = 0; i < n; ++i) {
                                   if (glyphOutOfRange(getInt32(records + i * kVlCellBytes), glyphCount)) {
                                       read.outOfRangeGlyphs = true;
                                   }
                               }
                           });
    });
    if (!ok) return false;
    read.version = shape.version;
    read.layerCount = shape.layerCount;
    read.width = shape.width;
    read.height = shape.height;
    result = std::move(read);
    return true;
}

}  // namespace

bool readVlFile(const std::string& path, int glyphCount, VlReadResult& result, const std::string& context) {
    return readOrCheck(path, glyphCount, result, context, UINT64_MAX, true);
}

bool checkVlFile(const std::string& path, int glyphCount, VlReadResult& result, const std::string& context,
                 std::uint64_t fullCheckUpTo) {
    return readOrCheck(path, glyphCount, result, context, fullCheckUpTo, false);
}
