// Memory of a loaded image: the resident growth of the process when a 2000 x 2000 x 9 image is read
// from its file and made the edited image the way the editor opens it (the browser entry reads the
// file, the edited image takes the layers over), in bytes per layer cell and against the 12 bytes a
// cell may cost. Peak growth is reported beside it: the reader's buffers on top of the layers.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/document/CArt.h"
#include "app/document/ImageEntry.h"
#include "app/document/VlFormat.h"
#include "engine/Console.h"

namespace {

constexpr int kSide = 2000;
constexpr int kLayers = 9;
constexpr double kLimitBytesPerCell = 12.0;

// Kilobytes from /proc/self/status: VmRSS now, or VmHWM, the peak since the last resetPeak().
long statusKiB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key + ":") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return -1;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// One layer of drawn-looking cells, written nine times: the file costs the memory of one layer.
std::string writeImage(const std::string& folder) {
    ImageLayer grid(kSide, kSide, blankImageCell());
    for (int x = 0; x < kSide; ++x) {
        for (int y = 0; y < kSide; ++y) {
            if ((x / 7 + y / 5) % 3 == 0) continue;  // transparent areas
            grid(x, y) = imageCell(176 + (x / 3 + y / 2) % 4, XColor(40 * ((x / 9) % 6), 30 * (y % 8), 200),
                                   XColor(16 * ((y / 4) % 16), 0, 60));
        }
    }
    const std::string path = folder + "/big.vl";
    const std::vector<const ImageLayer*> layers(kLayers, &grid);
    if (!writeVlFile(path, layers, "bench")) std::abort();
    return path;
}

void BM_LoadedImageMemory(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "bench_memory-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) std::abort();
    const std::string path = writeImage(folder);
    malloc_trim(0);

    DocumentSettings settings;
    settings.defaultImageWidth = 80;
    settings.defaultImageHeight = 50;
    Console canvas(nullptr, 120, 60, 0, 0);
    double perCell = 0, peakPerCell = 0;
    for (auto _ : state) {
        auto* art = new CArt(&canvas, settings, 0);
        ImageEntry start("start.vl", settings, false);
        ImageEntry big(path, settings);
        malloc_trim(0);
        const long before = statusKiB("VmRSS");
        resetPeak();
        if (!big.init()) state.SkipWithError("load failed");
        art->swap(start, big);
        malloc_trim(0);
        const long after = statusKiB("VmRSS");
        const long peak = statusKiB("VmHWM");
        const double cells = double(kSide) * kSide * kLayers;
        perCell = double(after - before) * 1024.0 / cells;
        peakPerCell = double(peak - before) * 1024.0 / cells;
        state.PauseTiming();
        canvas.removeSubconsole(art);
        state.ResumeTiming();
    }
    state.counters["bytes/cell"] = perCell;
    state.counters["vs_limit"] = perCell / kLimitBytesPerCell;
    state.counters["peak_bytes/cell"] = peakPerCell;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadedImageMemory)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
