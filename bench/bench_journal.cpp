// What the recovery journal adds to an edit of a 2000 x 2000 image of nine layers: a flood fill of a
// whole layer, a paste of 500 x 500 cells, a merge of two layers. Each edit runs as the program runs
// it (recorded for undo, which notes the touched tiles for the journal either way); then the main
// thread's part of the journal, taking the frame (the changed tiles and the new undo records), is
// timed on its own. Counters: edit_ms (the edit, journal off), take_ms (the journal's main-thread
// part), ratio ((edit + take) / edit, the cost of the edit with the journal on against the same edit
// with it off), and writer_ms (encoding and compressing that frame, which the writer thread does).
// BM_SmallEdit shows that one cell changed on the large image takes one tile, not the image.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/document/CArt.h"
#include "app/document/JournalSnapshot.h"
#include "app/ui/Brush.h"
#include "app/ui/CopyBuffer.h"
#include "app/ui/FloodFill.h"
#include "app/ui/LayerOperations.h"
#include "engine/Console.h"

namespace {

constexpr int kSide = 2000;
constexpr int kLayers = 9;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

struct Scene {
    DocumentSettings settings;
    std::unique_ptr<Console> canvas;
    CArt* image = nullptr;
    ImageEntry entry{"images/big.vl", settings, false};
    Brush brush;

    Scene() {
        settings.defaultImageBackground = {0, 0, 40};
        settings.defaultImageWidth = kSide;
        settings.defaultImageHeight = kSide;
        settings.undoHistory = 2;  // memory stays flat over many iterations
        canvas = std::make_unique<Console>(nullptr, 60, 60, 0, 0);
        image = new CArt(canvas.get(), settings, 0);
        for (int i = 1; i < kLayers; ++i) image->insertLayer(i);
        for (int i = 0; i < kLayers; ++i) {
            ImageLayer& cells = image->layer(i)->cells;
            for (int x = 0; x < kSide; ++x) {
                for (int y = 0; y < kSide; ++y) {
                    if ((x + y + i) % 3 == 0)
                        cells(x, y) = imageCell(33 + (x * 7 + y + i) % 90, {200, 0, 0}, {0, 0, 40});
                }
            }
        }
        brush.glyph = 'a';
        // The journal starts with the image as it is.
        (void)editedImageFrame(*image, entry, true, false);
    }
};

struct Totals {
    double edit = 0;
    double take = 0;
    double writer = 0;
};

// Runs `edit` each iteration and then takes the journal's frame, timing both parts.
template <typename Edit>
void measure(benchmark::State& state, Scene& scene, Edit&& edit) {
    Totals totals;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        edit();
        totals.edit += msSince(start);
        const Clock::time_point taking = Clock::now();
        JournalFrame frame = editedImageFrame(*scene.image, scene.entry, false, false);
        totals.take += msSince(taking);
        state.PauseTiming();
        const Clock::time_point writing = Clock::now();
        benchmark::DoNotOptimize(encodeJournalFrame(frame).size());
        totals.writer += msSince(writing);
        frame = {};
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["edit_ms"] = totals.edit / n;
    state.counters["take_ms"] = totals.take / n;
    state.counters["ratio"] = (totals.edit + totals.take) / totals.edit;
    state.counters["writer_ms"] = totals.writer / n;
}

void BM_FillWholeLayer(benchmark::State& state) {
    Scene scene;
    FloodFill fill;
    int glyph = 'a';
    scene.image->setActiveLayer(4);
    // One region of equal cells: every fill covers the whole layer.
    scene.image->layer(4)->cells.fill(imageCell('a', colorBlack, {0, 0, 40}));
    scene.brush.fore = colorBlack;
    scene.brush.back = {0, 0, 40};
    (void)editedImageFrame(*scene.image, scene.entry, false, false);
    measure(state, scene, [&] {
        glyph = glyph == 'a' ? 'b' : 'a';
        scene.brush.glyph = glyph;
        BrushTarget t{scene.image->activeLayerConsole()->cells, &scene.image->history(), 4};
        fill.fill(scene.brush, t, {kSide / 2, kSide / 2}, false);
        t.closeAction();
    });
}
BENCHMARK(BM_FillWholeLayer)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_Paste500(benchmark::State& state) {
    Scene scene;
    scene.image->setActiveLayer(2);
    CopyBuffer::copy(*scene.image, {100, 100}, {599, 599}, false, 0, {}, colorKey);
    int at = 0;
    measure(state, scene, [&] {
        at = (at + 37) % 1400;
        CopyBuffer::paste(*scene.image, {at, 1400 - at}, scene.brush);
    });
}
BENCHMARK(BM_Paste500)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MergeLayers(benchmark::State& state) {
    Scene scene;
    measure(state, scene, [&] {
        // Keeps nine layers: a new top layer, taken into the journal, before each merge removes one.
        state.PauseTiming();
        if (scene.image->layerCount() < kLayers) {
            LayerOperations(*scene.image).newLayer(kLayers - 1, true);
            (void)editedImageFrame(*scene.image, scene.entry, false, false);
        }
        scene.image->setActiveLayer(kLayers - 1);
        state.ResumeTiming();
        LayerOperations(*scene.image).merge();
    });
}
BENCHMARK(BM_MergeLayers)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_SmallEdit(benchmark::State& state) {
    Scene scene;
    int x = 0;
    double tiles = 0;
    for (auto _ : state) {
        x = (x + 97) % kSide;
        XCell& cell = scene.image->layer(3)->cells(x, x);
        scene.image->history().actionChangedCell({XPoint(x, x), cell, 3});
        cell = imageCell('q', colorBlack, colorBlack);
        scene.image->history().actionComplete();
        JournalFrame frame = editedImageFrame(*scene.image, scene.entry, false, false);
        tiles += static_cast<double>(frame.tiles.size());
    }
    state.counters["tiles"] = tiles / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SmallEdit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
