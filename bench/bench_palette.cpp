// Palette work that runs once per image cell: the nearest-colour search of the colour-to-palette mapping
// and the colour walk of palette extraction, on images of typical and large sizes.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/ui/Palette.h"

namespace {

Palette fullPalette() {
    Palette p("Bench");
    for (int i = 0; i < Palette::kEntries; ++i) {
        p.at(i % Palette::kWidth, i / Palette::kWidth) =
            XColor::fromHSV(i * 1.875f, 0.4f + (i % 6) * 0.1f, 0.3f + (i % 7) * 0.1f);
    }
    return p;
}

// Colours of an image walk: a smooth gradient, so nearly every cell misses the palette.
std::vector<XColor> imageColors(int cells) {
    std::vector<XColor> colors;
    colors.reserve(static_cast<std::size_t>(cells));
    for (int i = 0; i < cells; ++i) colors.emplace_back(i % 251, (i / 7) % 241, (i / 13) % 239);
    return colors;
}

void BM_FindClosestColor(benchmark::State& state) {
    const Palette palette = fullPalette();
    const std::vector<XColor> colors = imageColors(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        XColor out;
        for (const XColor& c : colors) {
            palette.findClosestColor(c, out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// 80 x 25 (a text screen), 200 x 100, 500 x 500 cells.
BENCHMARK(BM_FindClosestColor)->Arg(2000)->Arg(20000)->Arg(250000);

void BM_ExtractColors(benchmark::State& state) {
    // Fore and back of every cell of nine layers, with few distinct colours as drawn images have.
    std::vector<XColor> walk;
    const int cells = static_cast<int>(state.range(0));
    for (int i = 0; i < cells * 2 * 9; ++i)
        walk.emplace_back(i % 150 + 1, (i % 150) * 3 % 256, 40);  // 150 colours
    for (auto _ : state) {
        Palette p;
        benchmark::DoNotOptimize(p.extractColors(walk));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(walk.size()));
}
BENCHMARK(BM_ExtractColors)->Arg(2000)->Arg(250000);

}  // namespace

BENCHMARK_MAIN();
