// Saving and loading native image files beside zlib alone compressing and decompressing the same
// records in memory (the floor any file writer stands on), and the undo memory of one large stroke.
// The ratio save / zlib-compress and load / zlib-decompress is the cost of the format, the checks and
// the durable replace (flush to disk, rename).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/document/UndoHistory.h"
#include "app/document/VlFormat.h"
#include "engine/JLog.h"

namespace {

// Cell art as it is drawn: runs of a few glyphs over banded colours, compressible but not trivially.
std::vector<ImageLayer> artImage(int width, int height, int layers) {
    std::vector<ImageLayer> image;
    for (int l = 0; l < layers; ++l) {
        ImageLayer grid(width, height, blankImageCell());
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                const unsigned h = static_cast<unsigned>(x * 73856093 ^ y * 19349663 ^ l * 83492791);
                if ((x / 7 + y / 5 + l) % 3 == 0) continue;  // transparent areas
                grid(x, y) = imageCell(static_cast<int>(176 + (x / 3 + y / 2) % 4 + (h % 17 == 0 ? 40 : 0)),
                                       XColor(40 * ((x / 9) % 6), 30 * (y % 8), 200),
                                       XColor(16 * ((y / 4) % 16), 0, static_cast<int>(h % 3 * 60)));
            }
        }
        image.push_back(std::move(grid));
    }
    return image;
}

struct Fixture {
    std::vector<ImageLayer> image;
    std::vector<std::uint8_t> raw;     // the records
    std::vector<std::uint8_t> packed;  // zlib's gzip stream of them
    std::string path;
};

std::string scratchFolder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_vl-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        std::atexit([] { std::filesystem::remove_all(scratchFolder()); });
        return pattern;
    }();
    return folder;
}

std::vector<std::uint8_t> zlibCompress(const std::vector<std::uint8_t>& raw) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(deflateBound(&z, raw.size()));
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::size_t zlibDecompress(const std::vector<std::uint8_t>& packed, std::vector<std::uint8_t>& into) {
    z_stream z{};
    inflateInit2(&z, 15 + 16);
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = into.data();
    z.avail_out = static_cast<uInt>(into.size());
    inflate(&z, Z_FINISH);
    const std::size_t n = z.total_out;
    inflateEnd(&z);
    return n;
}

Fixture& fixture(int width, int height, int layers) {
    static std::map<std::tuple<int, int, int>, Fixture> cache;
    auto [it, fresh] = cache.try_emplace({width, height, layers});
    Fixture& f = it->second;
    if (fresh) {
        f.image = artImage(width, height, layers);
        f.raw = encodeVl(f.image);
        f.packed = zlibCompress(f.raw);
        f.path = scratchFolder() + "/" + std::to_string(width) + "x" + std::to_string(height) + "x" +
                 std::to_string(layers) + ".vl";
        if (!writeVlFile(f.path, f.image, "bench")) std::abort();
    }
    return f;
}

void setLabels(benchmark::State& state, const Fixture& f) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.raw.size()));
    state.counters["raw_MB"] = static_cast<double>(f.raw.size()) / 1e6;
    state.counters["file_MB"] = static_cast<double>(f.packed.size()) / 1e6;
}

void BM_SaveVl(benchmark::State& state) {
    Fixture& f = fixture(state.range(0), state.range(1), state.range(2));
    for (auto _ : state) {
        if (!writeVlFile(f.path, f.image, "bench")) state.SkipWithError("save failed");
    }
    setLabels(state, f);
    // The saved file against zlib's one stream of the same records at the same level.
    state.counters["size_vs_zlib"] =
        static_cast<double>(std::filesystem::file_size(f.path)) / static_cast<double>(f.packed.size());
}

void BM_ZlibCompress(benchmark::State& state) {
    Fixture& f = fixture(state.range(0), state.range(1), state.range(2));
    for (auto _ : state) benchmark::DoNotOptimize(zlibCompress(f.raw));
    setLabels(state, f);
}

void BM_ZlibDecompress(benchmark::State& state) {
    Fixture& f = fixture(state.range(0), state.range(1), state.range(2));
    std::vector<std::uint8_t> into(f.raw.size());
    for (auto _ : state) {
        if (zlibDecompress(f.packed, into) != f.raw.size()) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(into.data());
    }
    setLabels(state, f);
}

// zlib inflating the file's bytes into fresh memory, as any loader must fill new pages: the yardstick
// of loading. Milliseconds of one run.
double zlibInflateFreshMs(const Fixture& f) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<std::uint8_t[]> memory(new std::uint8_t[f.raw.size()]);
    z_stream z{};
    inflateInit2(&z, 15 + 16);
    z.next_in = const_cast<Bytef*>(f.packed.data());
    z.avail_in = static_cast<uInt>(f.packed.size());
    z.next_out = memory.get();
    z.avail_out = static_cast<uInt>(f.raw.size());
    inflate(&z, Z_FINISH);
    const bool ok = z.total_out == f.raw.size();
    inflateEnd(&z);
    benchmark::DoNotOptimize(memory.get());
    if (!ok) std::abort();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double loadMs(const Fixture& f) {
    const auto start = std::chrono::steady_clock::now();
    VlReadResult read;
    if (!readVlFile(f.path, 256, read, "bench")) std::abort();
    benchmark::DoNotOptimize(read.layers.data());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ZlibDecompressFresh(benchmark::State& state) {
    Fixture& f = fixture(state.range(0), state.range(1), state.range(2));
    for (auto _ : state) zlibInflateFreshMs(f);
    setLabels(state, f);
}

// The file read into cells. Counters: load_ms and zlib_ms (best of five each, taken in turn in this
// run) and ratio = load_ms / zlib_ms; the goal is a ratio of at most 1.0 for 2000 x 2000 x 9.
void BM_LoadVl(benchmark::State& state) {
    Fixture& f = fixture(state.range(0), state.range(1), state.range(2));
    for (auto _ : state) loadMs(f);
    setLabels(state, f);
    double load = 1e300;
    double zlib = 1e300;
    for (int i = 0; i < 5; ++i) {
        load = std::min(load, loadMs(f));
        zlib = std::min(zlib, zlibInflateFreshMs(f));
    }
    state.counters["load_ms"] = load;
    state.counters["zlib_ms"] = zlib;
    state.counters["ratio"] = load / zlib;
}

// Heap bytes an undo history holds per changed cell after one stroke over a 1000 x 1000 layer.
void BM_UndoStrokeMemory(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    double perCell = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        {
            UndoHistory history;
            for (int x = 0; x < side; ++x) {
                for (int y = 0; y < side; ++y) history.actionChangedCell({XPoint(x, y), XCell{}, 0});
            }
            history.actionComplete();
            perCell = static_cast<double>(mallinfo2().uordblks - before) / (static_cast<double>(side) * side);
            benchmark::DoNotOptimize(history.recordCount());
        }
    }
    state.counters["bytes_per_cell"] = perCell;
    state.counters["entry_bytes"] = sizeof(UndoCellEntry);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({80, 25, 1})->Args({200, 100, 3})->Args({2000, 2000, 9})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SaveVl)->Apply(sizes);
BENCHMARK(BM_ZlibCompress)->Apply(sizes);
BENCHMARK(BM_LoadVl)->Apply(sizes);
BENCHMARK(BM_ZlibDecompress)->Apply(sizes);
BENCHMARK(BM_ZlibDecompressFresh)->Apply(sizes);
BENCHMARK(BM_UndoStrokeMemory)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
