#include "engine/GzipParallel.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kWindowBytes = 32768;  // deflate's history: what a piece may refer back to

struct Piece {
    std::uint64_t offset = 0;
    std::size_t size = 0;
    bool last = false;
    std::vector<std::uint8_t> raw;     // dictionary followed by the piece's own bytes
    std::vector<std::uint8_t> packed;  // its deflate blocks
    std::uint32_t crc = 0;
    bool ok = false;
};

void compressPiece(Piece& piece, const GzipProducer& produce, int level) {
    const std::size_t dictionary = static_cast<std::size_t>(std::min<std::uint64_t>(piece.offset, kWindowBytes));
    piece.raw.resize(dictionary + piece.size);
    produce(piece.offset - dictionary, piece.raw.data(), piece.raw.size());
    const std::uint8_t* own = piece.raw.data() + dictionary;
    piece.crc = static_cast<std::uint32_t>(::crc32(0L, own, static_cast<uInt>(piece.size)));

    z_stream z{};
    if (::deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    if (dictionary > 0 &&
        ::deflateSetDictionary(&z, piece.raw.data(), static_cast<uInt>(dictionary)) != Z_OK) {
        ::deflateEnd(&z);
        return;
    }
    piece.packed.resize(::deflateBound(&z, static_cast<uLong>(piece.size)) + 16);
    z.next_in = const_cast<Bytef*>(own);
    z.avail_in = static_cast<uInt>(piece.size);
    z.next_out = piece.packed.data();
    z.avail_out = static_cast<uInt>(piece.packed.size());
    // A sync flush ends the piece on a byte boundary with no final mark, so the next piece's blocks follow.
    const int result = ::deflate(&z, piece.last ? Z_FINISH : Z_SYNC_FLUSH);
    piece.ok = piece.last ? result == Z_STREAM_END : result == Z_OK && z.avail_in == 0;
    piece.packed.resize(z.total_out);
    ::deflateEnd(&z);
    piece.raw = {};
}

void putLe32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

bool writeGzipParallel(std::uint64_t totalBytes, const GzipProducer& produce, const GzipSink& sink,
                       const GzipParallelOptions& options, std::string* failure) {
    auto fail = [&](const std::string& why) {
        if (failure != nullptr) *failure = why;
        return false;
    };
    // Pieces must fit zlib's 32-bit counters.
    const std::size_t pieceBytes = std::clamp<std::size_t>(options.pieceBytes, kWindowBytes, UINT_MAX / 2);
    unsigned threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
    threads = std::clamp(threads, 1u, 16u);
    const int level = std::clamp(options.level, 1, 9);

    // Fixed header: deflate, no name, no time, Unix.
    const std::uint8_t header[10] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};
    if (!sink(header, sizeof header)) return fail("write failed");

    const std::uint64_t pieceCount = std::max<std::uint64_t>(1, (totalBytes + pieceBytes - 1) / pieceBytes);
    auto pieceAt = [&](std::uint64_t index, Piece& piece) {
        piece.offset = index * pieceBytes;
        piece.size = static_cast<std::size_t>(std::min<std::uint64_t>(pieceBytes, totalBytes - piece.offset));
        piece.last = index + 1 == pieceCount;
        piece.ok = false;
        compressPiece(piece, produce, level);
    };
    std::uint32_t crc = static_cast<std::uint32_t>(::crc32(0L, Z_NULL, 0));
    auto emit = [&](const Piece& piece) {
        crc = static_cast<std::uint32_t>(::crc32_combine(crc, piece.crc, static_cast<z_off_t>(piece.size)));
        if (!piece.ok) return fail("compression failed");
        if (!sink(piece.packed.data(), piece.packed.size())) return fail("write failed");
        return true;
    };

    bool ok = true;
    if (pieceCount == 1 || threads == 1) {
        // One piece (a small image) or one thread: compressed right here, without a thread.
        Piece piece;
        for (std::uint64_t i = 0; ok && i < pieceCount; ++i) {
            pieceAt(i, piece);
            ok = emit(piece);
        }
    } else {
        // A fixed pool of workers takes the pieces in order into a ring of two slots per worker; this
        // thread writes each piece as soon as it is done, while the later ones compress. Writing overlaps
        // compression, memory stays at the ring whatever the size, and no thread is started per piece.
        const std::uint64_t ring = static_cast<std::uint64_t>(threads) * 2;
        std::vector<Piece> slots(static_cast<std::size_t>(ring));
        std::vector<bool> done(static_cast<std::size_t>(ring), false);
        std::mutex lock;
        std::condition_variable changed;
        std::uint64_t nextToTake = 0;  // the next piece a worker compresses
        std::uint64_t written = 0;     // pieces handed to the sink; their slots are free again
        bool stop = false;
        auto work = [&] {
            std::unique_lock<std::mutex> guard(lock);
            for (;;) {
                changed.wait(guard, [&] { return stop || (nextToTake < pieceCount && nextToTake < written + ring); });
                if (stop || nextToTake >= pieceCount) return;
                const std::uint64_t index = nextToTake++;
                guard.unlock();
                Piece& slot = slots[static_cast<std::size_t>(index % ring)];
                pieceAt(index, slot);
                guard.lock();
                done[static_cast<std::size_t>(index % ring)] = true;
                changed.notify_all();
            }
        };
        const unsigned workers = static_cast<unsigned>(std::min<std::uint64_t>(threads, pieceCount));
        std::vector<std::thread> pool;
        pool.reserve(workers);
        for (unsigned i = 0; i < workers; ++i) pool.emplace_back(work);
        for (std::uint64_t i = 0; i < pieceCount; ++i) {
            const std::size_t at = static_cast<std::size_t>(i % ring);
            {
                std::unique_lock<std::mutex> guard(lock);
                changed.wait(guard, [&] { return static_cast<bool>(done[at]); });
            }
            ok = emit(slots[at]);
            std::lock_guard<std::mutex> guard(lock);
            done[at] = false;
            slots[at].packed = {};
            ++written;
            if (!ok) stop = true;
            changed.notify_all();
            if (!ok) break;
        }
        // Workers still compressing read the caller's data: they finish before this returns.
        {
            std::lock_guard<std::mutex> guard(lock);
            stop = true;
        }
        changed.notify_all();
        for (std::thread& t : pool) t.join();
    }
    if (!ok) return false;
    std::uint8_t trailer[8];
    putLe32(trailer, crc);
    putLe32(trailer + 4, static_cast<std::uint32_t>(totalBytes));  // the length modulo 2^32, as gzip stores it
    if (!sink(trailer, sizeof trailer)) return fail("write failed");
    return true;
}
