// Start-up of the real executable over an image library of 500 images (80 x 50 cells, three layers)
// beside zlib alone decompressing the same files, in the same run.
// The library scan reads every image once; its cost is the start-up with the library minus the
// start-up with an empty library. Counters: scan_ms (that difference), zlib_ms (gzread of all 500
// files into memory) and ratio = scan_ms / zlib_ms; the goal is a ratio of at most 1.5.
// BM_ReadLibraryImages reads the same files with the image reader in process, which separates the
// reader's cost from the rest of the scan (listing, entries).
// BM_StartupWithLargeImage: the same start-up over a library of one 2000 x 2000 x 9 image that is never
// opened, beside the empty library. Counters: time_ratio (goal at most 1.5) and extra_MB, the peak
// resident memory above the empty start (goal at most 100).
// BM_ExportAll: -exportAll of the 500 images on every core against one core (see there).
// Each run is a batch export of a name that is not in the library: the scan happens, nothing is
// written. Runs use SDL's dummy video driver unless the environment chooses one.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/document/ImageCells.h"
#include "app/document/VlFormat.h"
#include "BenchRun.h"

namespace fs = std::filesystem;

using benchrun::best;
using benchrun::runOnce;

namespace {

constexpr int kImages = 500;
constexpr int kWidth = 80;
constexpr int kHeight = 50;
constexpr int kLayers = 3;

// Art-like layers: runs of one glyph and colour with some noise, transparent holes in upper layers.
std::vector<ImageLayer> makeImage(std::mt19937& rng) {
    std::vector<ImageLayer> layers;
    std::uniform_int_distribution<int> any(0, 255);
    for (int l = 0; l < kLayers; ++l) {
        ImageLayer layer(kWidth, kHeight, blankImageCell());
        XCell run =
            imageCell(any(rng), XColor(any(rng), any(rng), any(rng)), XColor(any(rng), any(rng), any(rng)));
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (any(rng) < 40) {
                    run = imageCell(any(rng), XColor(any(rng), any(rng), any(rng)),
                                    XColor(any(rng), any(rng), any(rng)));
                }
                layer(x, y) = (l > 0 && any(rng) < 90) ? blankImageCell() : run;
            }
        }
        layers.push_back(std::move(layer));
    }
    return layers;
}

// The largest image the benchmark keeps in its library: banded art over every layer.
std::vector<ImageLayer> largeImage() {
    std::vector<ImageLayer> image;
    for (int l = 0; l < 9; ++l) {
        ImageLayer grid(2000, 2000, blankImageCell());
        for (int x = 0; x < 2000; ++x) {
            for (int y = 0; y < 2000; ++y) {
                if ((x / 7 + y / 5 + l) % 3 == 0) continue;
                grid(x, y) = imageCell(176 + (x / 3 + y / 2) % 4, XColor(40 * ((x / 9) % 6), 30 * (y % 8), 200),
                                       XColor(16 * ((y / 4) % 16), 0, (x * 7 + y) % 3 * 60));
            }
        }
        image.push_back(std::move(grid));
    }
    return image;
}

struct Workspace {
    fs::path full;
    fs::path empty;
    fs::path large;
    std::vector<std::string> files;

    Workspace() {
        const fs::path root =
            fs::temp_directory_path() / ("velmora_bench_library_" + std::to_string(getpid()));
        full = root / "full";
        empty = root / "empty";
        large = root / "large";
        for (const fs::path& dir : {full, empty, large}) {
            fs::create_directories(dir / "images");
            for (const char* data : {"data", "vok"}) {
                fs::copy(fs::path(VELMORA_SOURCE_DIR) / data, dir / data, fs::copy_options::recursive);
            }
        }
        std::mt19937 rng(1234);
        for (int i = 0; i < kImages; ++i) {
            // A few folders, as a real library has.
            const fs::path path =
                full / "images" / ("set" + std::to_string(i % 5)) / ("image" + std::to_string(i) + ".vl");
            fs::create_directories(path.parent_path());
            writeVlFile(path.string(), makeImage(rng), "bench");
            files.push_back(path.string());
        }
        writeVlFile((large / "images" / "large.vl").string(), largeImage(), "bench");
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(full.parent_path(), ignored);
    }
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

double zlibOnce(const std::vector<std::string>& files, std::vector<std::uint8_t>& buffer) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& f : files) {
        gzFile in = gzopen(f.c_str(), "rb");
        if (in == nullptr) return -1;
        gzbuffer(in, 128 * 1024);
        std::size_t used = 0;
        for (;;) {
            if (buffer.size() - used < 65536) buffer.resize(buffer.size() + 262144);
            const int n = gzread(in, buffer.data() + used, static_cast<unsigned>(buffer.size() - used));
            if (n <= 0) break;
            used += static_cast<std::size_t>(n);
        }
        gzclose(in);
        benchmark::DoNotOptimize(buffer.data());
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_StartupEmptyLibrary(benchmark::State& state) {
    Workspace& w = workspace();
    for (auto _ : state) {
        if (runOnce(w.empty) < 0) state.SkipWithError("the executable failed");
    }
}

void BM_ZlibDecompressLibrary(benchmark::State& state) {
    Workspace& w = workspace();
    std::vector<std::uint8_t> buffer;
    for (auto _ : state) zlibOnce(w.files, buffer);
    state.counters["files"] = kImages;
}

// The reader alone, in process, on the same files: what of the scan is the reading of the images.
void BM_ReadLibraryImages(benchmark::State& state) {
    Workspace& w = workspace();
    for (auto _ : state) {
        for (const std::string& f : w.files) {
            VlReadResult read;
            if (!readVlFile(f, 256, read, "bench")) state.SkipWithError("read failed");
            benchmark::DoNotOptimize(read.layers.data());
        }
    }
}

void BM_StartupWithLibrary(benchmark::State& state) {
    Workspace& w = workspace();
    for (auto _ : state) {
        if (runOnce(w.full) < 0) state.SkipWithError("the executable failed");
    }
    // The comparison, measured here in the same run: best of several of each.
    std::vector<std::uint8_t> buffer;
    const double full = best(5, [&] { return runOnce(w.full); });
    const double empty = best(5, [&] { return runOnce(w.empty); });
    const double zlib = best(5, [&] { return zlibOnce(w.files, buffer); });
    state.counters["startup_ms"] = full;
    state.counters["empty_ms"] = empty;
    state.counters["scan_ms"] = full - empty;
    state.counters["zlib_ms"] = zlib;
    state.counters["ratio"] = (full - empty) / zlib;
}

void BM_StartupWithLargeImage(benchmark::State& state) {
    Workspace& w = workspace();
    const std::vector<std::string> args{"-export:__not_in_library__"};
    auto run = [&](const fs::path& dir) {
        std::vector<std::string> all{"-basedir:" + dir.string()};
        all.insert(all.end(), args.begin(), args.end());
        return benchrun::runExecutable(dir, all);
    };
    for (auto _ : state) {
        if (!run(w.large).ok) state.SkipWithError("the executable failed");
    }
    double largeMs = 1e300;
    double emptyMs = 1e300;
    long largeKiB = 0;
    long emptyKiB = 0;
    for (int i = 0; i < 5; ++i) {
        const benchrun::Run withImage = run(w.large);
        const benchrun::Run without = run(w.empty);
        largeMs = std::min(largeMs, withImage.ms);
        emptyMs = std::min(emptyMs, without.ms);
        largeKiB = std::max(largeKiB, withImage.peakKiB);
        emptyKiB = std::max(emptyKiB, without.peakKiB);
    }
    state.counters["large_ms"] = largeMs;
    state.counters["empty_ms"] = emptyMs;
    state.counters["time_ratio"] = largeMs / emptyMs;
    state.counters["extra_MB"] = static_cast<double>(largeKiB - emptyKiB) / 1024.0;
}

// Every PNG under dir, by path, with its bytes.
std::map<std::string, std::string> pngsUnder(const fs::path& dir) {
    std::map<std::string, std::string> pngs;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.path().extension() != ".png") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        pngs[entry.path().string()] = bytes.str();
    }
    return pngs;
}

// -exportAll of the 500 images with every core against the same export held to one core (the
// process's CPU affinity, which the program takes as its number of workers), in the same run. Counters:
// all_ms, one_ms, ratio = all_ms / one_ms, limit = 2 / cores (cores counted up to 16), and identical = 1
// when both runs wrote the same PNG files byte for byte.
void BM_ExportAll(benchmark::State& state) {
    Workspace& w = workspace();
    const fs::path images = w.full / "images";
    auto exportAll = [&] { return benchrun::runExecutable(w.full, {"-basedir:" + w.full.string(), "-exportAll"}); };
    for (auto _ : state) {
        if (!exportAll().ok) state.SkipWithError("the executable failed");
    }
    cpu_set_t every;
    CPU_ZERO(&every);
    sched_getaffinity(0, sizeof every, &every);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &every)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    double oneMs = 1e300;
    double allMs = 1e300;
    for (int i = 0; i < 3; ++i) {
        sched_setaffinity(0, sizeof one, &one);  // the child inherits it
        const benchrun::Run single = exportAll();
        sched_setaffinity(0, sizeof every, &every);
        if (!single.ok) state.SkipWithError("the one-core export failed");
        oneMs = std::min(oneMs, single.ms);
    }
    const auto oneCorePngs = pngsUnder(images);
    for (const auto& [path, bytes] : oneCorePngs) fs::remove(path);
    for (int i = 0; i < 3; ++i) allMs = std::min(allMs, exportAll().ms);
    const auto allCorePngs = pngsUnder(images);
    const int cores = std::min(CPU_COUNT(&every), 16);
    state.counters["all_ms"] = allMs;
    state.counters["one_ms"] = oneMs;
    state.counters["ratio"] = allMs / oneMs;
    state.counters["limit"] = 2.0 / cores;
    state.counters["pngs"] = static_cast<double>(allCorePngs.size());
    state.counters["identical"] = !allCorePngs.empty() && allCorePngs == oneCorePngs ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_ZlibDecompressLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLibraryImages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupEmptyLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupWithLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupWithLargeImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAll)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The start-up's news check stays on this machine and fails at once (nothing normally listens on
    // the discard port): no name lookup or remote server in the measured time.
    setenv("VELMORA_NEWS_SERVER", "127.0.0.1:9", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
