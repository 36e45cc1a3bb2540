// The parallel gzip writer against zlib's own reader and the gzip tool: one member, the same bytes back.
#include "engine/GzipParallel.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempFolder.h"

namespace {

// Compressible but not trivial: runs of a few values with a slow drift.
std::vector<std::uint8_t> sampleBytes(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    std::uint32_t h = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence, and with it the
        // test data, is the same on each run and platform.
        h = h * 1103515245u + 12345u;
        // The first part runs through 0 to 12, seven bytes each, and repeats after 91 bytes. When
        // the top byte of h divides by 29, 100 is added: at i = 20 the value is 20 / 7 = 2, or
        // 102. The largest sum, 112, fits a byte.
        bytes[i] = static_cast<std::uint8_t>((i / 7) % 13 + ((h >> 24) % 29 == 0 ? 100 : 0));
    }
    return bytes;
}

// Compresses from memory to memory. The source callback only reads raw, so several threads may run
// it at once. The sink appends without a lock, so the result is right only if the writer hands
// over its output one block at a time and in file order.
std::vector<std::uint8_t> gzipOf(const std::vector<std::uint8_t>& raw, const GzipParallelOptions& options) {
    std::vector<std::uint8_t> file;
    std::string why;
    const bool ok = writeGzipParallel(
        raw.size(), [&](std::uint64_t offset, std::uint8_t* out, std::size_t n) {
            std::copy(raw.begin() + static_cast<std::ptrdiff_t>(offset),
                      raw.begin() + static_cast<std::ptrdiff_t>(offset + n), out);
        },
        [&](const std::uint8_t* data, std::size_t n) {
            file.insert(file.end(), data, data + n);
            return true;
        },
        options, &why);
    EXPECT_TRUE(ok) << why;
    return file;
}

std::vector<std::uint8_t> gunzip(const std::string& path) {
    gzFile gz = gzopen(path.c_str(), "rb");
    std::vector<std::uint8_t> out;
    std::uint8_t buffer[65536];
    int got;
    while ((got = gzread(gz, buffer, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + got);
    int code = Z_OK;
    // The loop above ends on 0 at the end of the data and on -1 after an error; gzerror tells the
    // two apart. It has to be asked before gzclose frees the handle.
    gzerror(gz, &code);
    EXPECT_EQ(code, Z_OK);
    gzclose(gz);
    return out;
}

// Sizes count raw bytes: the whole input, and the part of it that makes one piece.
struct GzipCase {
    const char* name;
    std::size_t bytes;
    std::size_t piece;
    unsigned threads;
};

class GzipParallelRoundTrip : public ::testing::TestWithParam<GzipCase> {};

TEST_P(GzipParallelRoundTrip, ZlibAndGzipReadTheSameBytes) {
    TempFolder folder;
    const auto raw = sampleBytes(GetParam().bytes);
    const auto file = gzipOf(raw, {6, GetParam().threads, GetParam().piece});
    const std::string path = folder / "data.gz";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the readers below open it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                 static_cast<std::streamsize>(file.size()));
    EXPECT_EQ(gunzip(path), raw);
    // A second reader beside zlib: the tool checks the CRC and length in the trailer and exits
    // with 0 only if they fit. It must be on the PATH.
    EXPECT_EQ(std::system(("gzip -t " + path).c_str()), 0);
}

// The rows cover the edges of the split. 1'000'003 bytes in pieces of 32768 give 30 full pieces
// and a last one of 16963; 4 * 65536 gives four full pieces with no short one at the end; Empty
// has no data at all and must still give a valid file.
INSTANTIATE_TEST_SUITE_P(Table, GzipParallelRoundTrip,
                         ::testing::Values(GzipCase{"Empty", 0, 1 << 20, 4}, GzipCase{"OnePiece", 1000, 1 << 20, 4},
                                           GzipCase{"ManySmallPieces", 1'000'003, 32768, 8},
                                           GzipCase{"OneThread", 300'000, 65536, 1},
                                           GzipCase{"PieceBoundaryExact", 4 * 65536, 65536, 3}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The dictionary carried across pieces keeps the file as small as zlib's one stream (within 1%).
TEST(GzipParallel, SizeMatchesOneStream) {
    const auto raw = sampleBytes(8 << 20);
    const auto parallel = gzipOf(raw, {6, 8, 1 << 20});
    // compress2 takes the room in the buffer through this variable and returns the size it used.
    // The comparison below therefore uses the real compressed size, not the upper bound.
    uLongf bound = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> single(bound);
    ASSERT_EQ(compress2(single.data(), &bound, raw.data(), static_cast<uLong>(raw.size()), 6), Z_OK);
    EXPECT_LE(static_cast<double>(parallel.size()), 1.01 * static_cast<double>(bound));
}

// The sink accepts the first write and refuses the second. The input makes seven pieces, so work
// is left at that moment; a count of exactly 2 shows that the sink is not called again after its
// refusal.
TEST(GzipParallel, RefusedWriteStops) {
    std::string why;
    int writes = 0;
    const auto raw = sampleBytes(200'000);
    const bool ok = writeGzipParallel(
        raw.size(), [&](std::uint64_t offset, std::uint8_t* out, std::size_t n) {
            std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(offset), n, out);
        },
        [&](const std::uint8_t*, std::size_t) { return ++writes < 2; }, {6, 2, 32768}, &why);
    EXPECT_FALSE(ok);
    EXPECT_EQ(why, "write failed");
    EXPECT_EQ(writes, 2);
}

// A fixed pool does the work: however many pieces, their bytes are produced on at most `threads`
// threads, none of them the caller's.
TEST(GzipParallel, ManyPiecesShareAFixedPoolOfThreads) {
    const auto raw = sampleBytes(200 * 32768);
    std::mutex lock;
    std::set<std::thread::id> producers;
    std::vector<std::uint8_t> file;
    std::string why;
    ASSERT_TRUE(writeGzipParallel(
        raw.size(),
        [&](std::uint64_t offset, std::uint8_t* out, std::size_t n) {
            {
                // The source callback runs on several threads, so the set needs the lock. The copy
                // stays outside the block, so that the threads do not wait for each other while
                // they produce bytes.
                std::lock_guard<std::mutex> guard(lock);
                producers.insert(std::this_thread::get_id());
            }
            std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(offset), n, out);
        },
        [&](const std::uint8_t* data, std::size_t n) {
            file.insert(file.end(), data, data + n);
            return true;
        },
        {6, 3, 32768}, &why))
        << why;
    EXPECT_LE(producers.size(), 3u);
    // The source callback must not run on the thread that called writeGzipParallel().
    EXPECT_EQ(producers.count(std::this_thread::get_id()), 0u);
    TempFolder folder;
    const std::string path = folder / "pool.gz";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                 static_cast<std::streamsize>(file.size()));
    EXPECT_EQ(gunzip(path), raw);
}

}  // namespace
