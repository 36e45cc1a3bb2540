// The PNG export of the largest image (2500 x 2500 cells, the resize dialog's limit) by the real
// executable: a batch "-export:" run under SDL's dummy video driver, at three shipped font sets: 6 x 12
// (15000 x 30000 pixels), 8 x 16 (20000 x 40000) and 16 x 32 (40000 x 80000, 12.8 GB as one surface).
// The picture is rendered and encoded band by band, so the memory must stay flat across the three.
// Counters: peak_MB (the run's peak resident memory), above_MB (peak_MB less that of a run that reads
// the same library and image and exports nothing: the export's own memory, goal at most 64 MB),
// png_MB (the file written) and exported (1 when a PNG was written). The time is the whole run's wall
// time, start-up included (about 0.3 s of it).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchRun.h"
#include "app/document/ImageCells.h"
#include "app/document/VlFormat.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSide = 2500;

// An art-like image: varied glyphs in a few colour pairs per region, some blank cells.
std::vector<ImageLayer> makeImage() {
    ImageLayer layer(kSide, kSide, blankImageCell());
    const XColor fores[] = {XColor(255, 255, 255), XColor(255, 200, 0), XColor(0, 200, 255),
                            XColor(120, 255, 120)};
    const XColor backs[] = {XColor(0, 0, 0), XColor(0, 0, 96), XColor(64, 0, 0), XColor(30, 30, 30)};
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if ((x * 7 + y * 3) % 11 == 0) continue;
            layer(x, y) =
                imageCell(33 + (x * 7 + y * 13) % 200, fores[(x / 6 + y) % 4], backs[(x / 20 + y / 10) % 4]);
        }
    }
    std::vector<ImageLayer> layers;
    layers.push_back(std::move(layer));
    return layers;
}

struct Workspace {
    fs::path dir;
    Workspace() {
        dir = fs::temp_directory_path() / ("velmora_bench_export_" + std::to_string(getpid()));
        fs::create_directories(dir / "images");
        for (const char* data : {"data", "vok"})
            fs::copy(fs::path(VELMORA_SOURCE_DIR) / data, dir / data, fs::copy_options::recursive);
        writeVlFile((dir / "images" / "big.vl").string(), makeImage(), "bench");
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

// The peak memory of a run over the same library that opens the image and exports nothing.
long baselineKiB(const fs::path& dir) {
    static long kib = -1;
    if (kib < 0) {
        const benchrun::Run run =
            benchrun::runExecutable(dir, {"-basedir:" + dir.string(), "-open:big.vl", "-export:__not_in_library__"});
        kib = run.ok ? run.peakKiB : 0;
    }
    return kib;
}

void BM_ExportLargestImage(benchmark::State& state, const char* font) {
    Workspace& w = workspace();
    std::ofstream(w.dir / "Velmora.cfg") << "startFont=\"" << font << "\"\nunlimitedFontSize=1\n";
    const long baseline = baselineKiB(w.dir);
    const fs::path png = w.dir / "images" / "big.png";
    benchrun::Run last;
    for (auto _ : state) {
        std::error_code ignored;
        fs::remove(png, ignored);
        last = benchrun::runExecutable(w.dir, {"-basedir:" + w.dir.string(), "-export:big.vl"});
        if (!last.ok) {
            state.SkipWithError("the executable failed");
            return;
        }
        state.SetIterationTime(last.ms / 1000.0);
    }
    std::error_code ec;
    const auto size = fs::file_size(png, ec);
    state.counters["peak_MB"] = static_cast<double>(last.peakKiB) / 1024.0;
    state.counters["above_MB"] = static_cast<double>(last.peakKiB - baseline) / 1024.0;
    state.counters["png_MB"] = ec ? 0.0 : static_cast<double>(size) / (1024.0 * 1024.0);
    state.counters["exported"] = ec ? 0.0 : 1.0;
}

BENCHMARK_CAPTURE(BM_ExportLargestImage, font_6x12, "6x12")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ExportLargestImage, font_8x16, "8x16")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ExportLargestImage, font_16x32, "16x32")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
