// Exports of the flattened image: each text format of a 1000 x 1000 image, built in memory and written
// through the atomic export file (temporary file, flush to disk, rename), beside one fwrite of the same
// bytes to a plain file; the XPM of a 200 x 200 image beside the PNG export of the same image, both
// rendered with an in-memory 8 x 12 font; the band PNG encoder beside the whole-surface one. Files go
// to a temporary folder removed at the end.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/io/CddaExport.h"
#include "app/io/ImageExport.h"
#include "app/io/PngExport.h"
#include "app/io/TextExport.h"
#include "engine/Console.h"
#include "engine/XFonts.h"
#include "engine/XGlyphLayout.h"

namespace {

constexpr int kGlyphW = 8;
constexpr int kGlyphH = 12;

// Varied glyphs and colours, all of them in the game's colour table so the record logs nothing.
CellImage sampleImage(int w, int h) {
    CellImage image(w, h);
    image.name = "bench";
    const CddaColorTable& table = cddaColors();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.at(x, y) = CellImageCell{33 + (x * 7 + y * 13) % 200, table[static_cast<std::size_t>((x / 6 + y) % 16)].color,
                                           table[static_cast<std::size_t>((x / 20 + y / 10) % 4)].color};
    return image;
}

TextExportSettings identityTable() {
    TextExportSettings s;
    s.fontSetName = "bench";
    for (std::uint32_t i = 0; i < 256; ++i) s.codePoints.push_back(i < 128 ? i : 0x2500 + i);
    return s;
}

// One font set whose two sheets (interface and image) are 16 x 16 glyphs made in memory.
struct Fonts {
    XFonts fonts;
    Fonts() {
        XGlyphLayout layout(XGlyphLayout::_STANDARD, 16, 16);
        layout.resetMapping();
        layout.mapCodes(0, 255, 0, 0);
        XGlyphLayout::setLayouts({layout, layout});
        auto set = std::make_unique<XFontSet>(fonts);
        set->name = "bench";
        set->glyphWidth = kGlyphW;
        set->glyphHeight = kGlyphH;
        for (int slot = 0; slot < 2; ++slot) {
            SDL_Surface* sheet =
                SDL_CreateRGBSurfaceWithFormat(0, 16 * kGlyphW, 16 * kGlyphH, 24, SDL_PIXELFORMAT_RGB24);
            for (int y = 0; y < sheet->h; ++y)
                for (int x = 0; x < sheet->w; ++x) {
                    const int image = x / kGlyphW + (y / kGlyphH) * 16;
                    const bool ink = image != 0 && ((x * 3 + y * 5 + image) % 7) < 3;
                    std::memset(static_cast<Uint8*>(sheet->pixels) + y * sheet->pitch + x * 3, ink ? 255 : 0, 3);
                }
            XFontData* data = fonts.addData();
            data->name = "bench" + std::to_string(slot);
            data->prepare(sheet, 16, 16);
            set->sheets.push_back(data);
        }
        fonts.sets.push_back(std::move(set));
        fonts.current = 0;
        XFonts::setInstance(&fonts);
    }
    ~Fonts() {
        XFonts::setInstance(nullptr);
        XGlyphLayout::setLayouts({});
    }
};

const ExportFormat kTextFormats[] = {ExportFormat::Txt, ExportFormat::Csv, ExportFormat::Xml, ExportFormat::BBCode,
                                     ExportFormat::Cdda};

ExportText bytesOf(ExportFormat format, const CellImage& image, const TextExportSettings& settings) {
    switch (format) {
        case ExportFormat::Txt: return txtOf(image, settings);
        case ExportFormat::Csv: return ExportText{csvOf(image), {}};
        case ExportFormat::Xml: return ExportText{xmlOf(image), {}};
        case ExportFormat::BBCode: return bbcodeOf(image, settings);
        default: return cddaOf(image, settings);
    }
}

void textArgs(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < 5; ++i) b->Arg(i);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

const CellImage& bigImage() {
    static const CellImage image = sampleImage(1000, 1000);
    return image;
}

// The whole export: the bytes built, written to a temporary file, flushed to disk and renamed.
void BM_TextExport(benchmark::State& state) {
    const ExportFormat format = kTextFormats[state.range(0)];
    const TextExportSettings settings = identityTable();
    state.SetLabel(exportFormatInfo(format).suffix);
    std::size_t bytes = bytesOf(format, bigImage(), settings).bytes.size();
    for (auto _ : state) {
        if (!exportImage(format, bigImage(), settings, "bench", {})) state.SkipWithError("export failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_TextExport)->Apply(textArgs);

// Only the bytes in memory.
void BM_TextBytes(benchmark::State& state) {
    const ExportFormat format = kTextFormats[state.range(0)];
    const TextExportSettings settings = identityTable();
    state.SetLabel(exportFormatInfo(format).suffix);
    for (auto _ : state) benchmark::DoNotOptimize(bytesOf(format, bigImage(), settings).bytes.data());
}
BENCHMARK(BM_TextBytes)->Apply(textArgs);

// The yardstick: the same bytes, already built, written with one fwrite to a plain file.
void BM_FwriteSameBytes(benchmark::State& state) {
    const ExportFormat format = kTextFormats[state.range(0)];
    const std::string bytes = bytesOf(format, bigImage(), identityTable()).bytes;
    state.SetLabel(exportFormatInfo(format).suffix);
    for (auto _ : state) {
        std::FILE* f = std::fopen("plain.out", "wb");
        if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
            state.SkipWithError("fwrite failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size() * state.iterations()));
}
BENCHMARK(BM_FwriteSameBytes)->Apply(textArgs);

void BM_XpmExport(benchmark::State& state) {
    Fonts fonts;
    const CellImage image = sampleImage(200, 200);
    for (auto _ : state) {
        if (!exportImage(ExportFormat::Xpm, image, identityTable(), "bench", {})) state.SkipWithError("XPM failed");
    }
}
BENCHMARK(BM_XpmExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngExportSameImage(benchmark::State& state) {
    Fonts fonts;
    const CellImage image = sampleImage(200, 200);
    for (auto _ : state) {
        if (!exportPng(image, "bench", {})) state.SkipWithError("PNG failed");
    }
}
BENCHMARK(BM_PngExportSameImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The PNG bytes of a 600 x 600 image (4800 x 7200 pixels), encoded band by band as every export now
// does, beside the same bytes from one surface of the whole picture (132 MB here): the time of the
// bands against the whole surface (goal at most 1.1 times).
void BM_PngBytes(benchmark::State& state, bool bands) {
    Fonts fonts;
    const CellImage image = sampleImage(600, 600);
    std::string bytes;
    std::string failure;
    for (auto _ : state) {
        const bool ok = bands ? pngOf(image, bytes, failure) : wholeSurfacePngOf(image, bytes, failure);
        if (!ok) state.SkipWithError("PNG failed");
    }
    state.counters["png_MB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
}
BENCHMARK_CAPTURE(BM_PngBytes, bands, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PngBytes, whole_surface, false)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velmora_bench_export_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
    return 0;
}
