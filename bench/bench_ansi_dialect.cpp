// The ANSI export for terminals in 24-bit colour with UTF-8 glyphs, of a 2000 x 2000 image whose every
// cell changes colour: built in memory and written through the atomic export file, beside one fwrite
// of the same bytes to a plain file. BM_TrueColorExport2000 reports counter ratio = export time /
// fwrite time (the fwrite measured in the same run, best of three); BM_FwriteSameBytes is the yardstick
// on its own. Files go to a temporary folder removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/io/AnsiDialects.h"
#include "app/io/ExportFile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSide = 2000;

CellImage sampleImage() {
    CellImage image(kSide, kSide);
    image.name = "bench";
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            image.at(x, y) = CellImageCell{33 + (x * 7 + y * 13) % 200, XColor(x % 256, y % 256, (x + y) % 256),
                                           XColor((x * 3) % 256, (y * 5) % 256, 40)};
        }
    }
    return image;
}

AnsiDialectSettings trueColorUtf8() {
    AnsiDialectSettings s;
    s.colors = AnsiColors::TrueColor;
    s.utf8 = true;
    for (std::uint32_t i = 0; i < 256; ++i) s.codePoints.push_back(i >= 32 && i < 127 ? i : 0x2500 + i % 0xA0);
    return s;
}

const CellImage& image() {
    static const CellImage kImage = sampleImage();
    return kImage;
}

fs::path folder() {
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("velmora-bench-dialect-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

double fwriteSeconds(const std::string& bytes) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        std::FILE* f = std::fopen((folder() / "plain.ans").c_str(), "wb");
        if (f == nullptr) return 0;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void BM_TrueColorExport2000(benchmark::State& state) {
    const AnsiDialectSettings settings = trueColorUtf8();
    const std::string file = (folder() / "bench.ans").string();
    std::size_t bytes = 0;
    double seconds = 1e9;
    for (auto _ : state) {
        const auto start = Clock::now();
        const ExportText text = encodeAnsiDialect(image(), settings);
        if (!text.ok() || !writeExportFile(file, text.bytes, "bench", {})) state.SkipWithError("export failed");
        seconds = std::min(seconds, std::chrono::duration<double>(Clock::now() - start).count());
        bytes = text.bytes.size();
    }
    const ExportText text = encodeAnsiDialect(image(), settings);
    const double plain = fwriteSeconds(text.bytes);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["fwrite_ms"] = plain * 1e3;
    state.counters["ratio"] = plain > 0 ? seconds / plain : 0;
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_TrueColorExport2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_FwriteSameBytes(benchmark::State& state) {
    const ExportText text = encodeAnsiDialect(image(), trueColorUtf8());
    for (auto _ : state) {
        std::FILE* f = std::fopen((folder() / "plain.ans").c_str(), "wb");
        if (f == nullptr || std::fwrite(text.bytes.data(), 1, text.bytes.size(), f) != text.bytes.size() ||
            std::fclose(f) != 0)
            state.SkipWithError("fwrite failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.bytes.size() * state.iterations()));
}
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(folder(), ec);
    return 0;
}
