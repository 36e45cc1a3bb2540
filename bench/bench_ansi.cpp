// ANSI art import: parsing a 100 KB file in process beside reading the same bytes from disk, and the
// start-up of the real executable over a library of 200 ANSI files beside reading their bytes.
// BM_ImportAnsi100KB parses; BM_ReadAnsi100KB reads the file into memory; the counter ratio of the
// first is import time / read time. BM_StartupWithAnsiLibrary: every run imports all 200 files (their
// .vl twins are removed before each run) and lists them in a second scan; scan_ms is the start-up
// minus the start-up with an empty library, read_ms the reading of the 200 files, ratio their quotient.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchRun.h"
#include "app/io/AnsiFormat.h"
#include "engine/JLog.h"

namespace fs = std::filesystem;
using benchrun::best;
using benchrun::runOnce;

namespace {

constexpr int kFiles = 200;

// An 80-column picture in the sixteen colours with runs of one colour and blank stretches, encoded.
std::string makeAnsi(int rows, std::uint32_t seed) {
    CellImage image(80, rows, CellImageCell{32, colorBlack, colorBlack});
    std::uint32_t state = seed;
    const auto next = [&state] {
        // Unsigned overflow wraps, so a seed gives the same sequence each time. The low bits of
        // such a generator repeat after short periods, so the top 24 are used.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    CellImageCell run{65, kAnsiNormalColors[1], kAnsiNormalColors[4]};
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < 80; ++x) {
            // A new run starts at about one cell in 16 and carries on across row ends.
            if (next() % 16 == 0) {
                // Glyphs range from 33 to 122. Braces evaluate their parts left to right, which
                // fixes the order of the next() calls and so the picture for a seed.
                run = CellImageCell{static_cast<std::int32_t>(33 + next() % 90),
                                    (next() & 1) != 0 ? kAnsiBrightColors[next() % 8] : kAnsiNormalColors[next() % 8],
                                    kAnsiNormalColors[next() % 8]};
            }
            // About one cell in five keeps the blank it was created with.
            if (next() % 5 != 0) image.at(x, y) = run;
        }
    }
    AnsiExportSettings settings;
    // The code leaves through the reference and a bright match returns true: normal colour 1 as
    // background gives 41 and false, bright colour 1 as foreground gives 31 and true.
    settings.ansiCode = [](const XColor& color, bool fore, int& code, const XPoint&) {
        for (int x = 0; x < 8; ++x) {
            if (color == kAnsiNormalColors[static_cast<std::size_t>(x)]) {
                code = (fore ? 30 : 40) + x;
                return false;
            }
            if (fore && color == kAnsiBrightColors[static_cast<std::size_t>(x)]) {
                code = 30 + x;
                return true;
            }
        }
        code = fore ? 37 : 47;
        return true;
    };
    return encodeAnsi(image, settings);
}

// A file that cannot be opened comes back as an empty string, without an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Workspace {
    fs::path root;
    fs::path full;
    fs::path empty;
    std::string piece;  // about 100 KB
    std::string piecePath;
    std::vector<std::string> files;

    // Builds two data roots that differ in the ANSI files, so the start-up over one minus the
    // start-up over the other leaves the cost of the library. The process id in the name keeps
    // simultaneous runs apart.
    Workspace() {
        root = fs::temp_directory_path() / ("velmora_bench_ansi_" + std::to_string(getpid()));
        full = root / "full";
        empty = root / "empty";
        for (const fs::path& dir : {full, empty}) {
            fs::create_directories(dir / "images");
            for (const char* data : {"data", "vok"})
                fs::copy(fs::path(VELMORA_SOURCE_DIR) / data, dir / data, fs::copy_options::recursive);
        }
        // Grows the picture by 20 rows at a time until its encoding reaches 102400 bytes, so the
        // size lands slightly above 100 KB.
        int rows = 100;
        while ((piece = makeAnsi(rows, 7)).size() < 100 * 1024) rows += 20;
        piecePath = (root / "piece.ans").string();
        std::ofstream(piecePath, std::ios::binary) << piece;
        for (int i = 0; i < kFiles; ++i) {
            // Spreads the files over the folders set0 to set4, 40 in each; the heights below run
            // from 25 to 54 rows, and each file has its own seed.
            const fs::path path = full / "images" / ("set" + std::to_string(i % 5)) / ("art" + std::to_string(i) + ".ans");
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << makeAnsi(25 + i % 30, static_cast<std::uint32_t>(i));
            files.push_back(path.string());
        }
    }
    ~Workspace() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void removeTwins() const {
        // The extension is replaced on a temporary path, so files keeps its .ans names. Removing a
        // twin that does not exist is no error, which covers the first run.
        for (const std::string& f : files) fs::remove(fs::path(f).replace_extension(".vl"));
    }
};

Workspace& workspace() {
    // Built on first use and shared by the benchmarks, so the files are written once; the
    // destructor clears them at normal program exit.
    static Workspace w;
    return w;
}

double readOnce(const std::vector<std::string>& files) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& f : files) benchmark::DoNotOptimize(readFile(f).size());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double importOnce(const std::string& bytes) {
    const auto start = std::chrono::steady_clock::now();
    AnsiImport out;
    parseAnsi(bytes, "piece.ans", 256, out);
    benchmark::DoNotOptimize(out.image.cells.data());
    // The time is taken before out is destroyed, so freeing the image is not counted.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReadAnsi100KB(benchmark::State& state) {
    Workspace& w = workspace();
    for (auto _ : state) benchmark::DoNotOptimize(readFile(w.piecePath).size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(w.piece.size()));
}

void BM_ImportAnsi100KB(benchmark::State& state) {
    Workspace& w = workspace();
    for (auto _ : state) {
        AnsiImport out;
        if (parseAnsi(w.piece, "piece.ans", 256, out) != AnsiParse::Imported) state.SkipWithError("import failed");
        benchmark::DoNotOptimize(out.image.cells.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(w.piece.size()));
    // The counters come from separate timings after the measured loop. The minimum of 20 is the
    // run least disturbed by other work, and using it on both sides keeps the ratio steady.
    const double import = best(20, [&] { return importOnce(w.piece); });
    const double read = best(20, [&] { return readOnce({w.piecePath}); });
    state.counters["bytes"] = static_cast<double>(w.piece.size());
    state.counters["import_ms"] = import;
    state.counters["read_ms"] = read;
    state.counters["ratio"] = import / read;
}

void BM_StartupWithAnsiLibrary(benchmark::State& state) {
    Workspace& w = workspace();
    for (auto _ : state) {
        // Deleting 200 twins is preparation and must stay out of the measured time.
        state.PauseTiming();
        w.removeTwins();
        state.ResumeTiming();
        if (runOnce(w.full) < 0) state.SkipWithError("the executable failed");
    }
    const double full = best(5, [&] {
        // Needed before every run here as well: the previous run left its twins behind, and the
        // next would not import again.
        w.removeTwins();
        return runOnce(w.full);
    });
    const double emptyRun = best(5, [&] { return runOnce(w.empty); });
    const double read = best(5, [&] { return readOnce(w.files); });
    state.counters["startup_ms"] = full;
    state.counters["empty_ms"] = emptyRun;
    state.counters["scan_ms"] = full - emptyRun;
    state.counters["read_ms"] = read;
    // With 500 ms full, 300 ms empty and 4 ms of reading, the scan takes 200 ms and the ratio is
    // 50.
    state.counters["ratio"] = (full - emptyRun) / read;
}

}  // namespace

BENCHMARK(BM_ReadAnsi100KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImportAnsi100KB)->Unit(benchmark::kMicrosecond);
// A fixed count stops the library from choosing its own number of iterations, each of which starts
// the whole program.
BENCHMARK(BM_StartupWithAnsiLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    // Has to happen before any run, since runOnce hands this environment to the executable. The 0
    // keeps a value that is already set.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // setInstance gets the address of this local, which lives until main returns and so outlasts
    // the benchmarks.
    JLog log("bench_ansi.log");
    JLog::setInstance(&log);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
