// Paint tools on a 1000 x 1000 layer, recorded for undo as the user's edits are: a flood fill of the
// whole layer, its undo and its redo, a 1000-cell line, and a paste of a full-layer copy; and the fill
// preview in half-block and symmetric drawing. Each reports
// time per cell written (ns/cell, and the unrecorded fill of the Fill preview, shown with an SI prefix:
// "4.2n" is 4.2 ns).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/document/CArt.h"
#include "app/ui/CopyBuffer.h"
#include "app/ui/FloodFill.h"
#include "app/ui/ToolShapes.h"
#include "engine/Console.h"

namespace {

constexpr int kSide = 1000;

struct Scene {
    DocumentSettings settings;
    std::unique_ptr<Console> canvas;  // owns the image
    CArt* image = nullptr;
    Brush brush;

    Scene() {
        settings.defaultImageBackground = {0, 0, 40};
        settings.defaultImageWidth = kSide;
        settings.defaultImageHeight = kSide;
        settings.undoHistory = 2;  // older strokes are dropped, so memory stays flat over many iterations
        canvas = std::make_unique<Console>(nullptr, 60, 60, 0, 0);
        image = new CArt(canvas.get(), settings, 0);
        brush.glyph = 'a';
    }
    ImageLayer& cells() { return image->layer(0)->cells; }
    BrushTarget target() { return {cells(), &image->history(), 0}; }
};

void perCell(benchmark::State& state, double cells) {
    state.counters["ns/cell"] = benchmark::Counter(cells * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Alternating brush glyphs: every fill replaces the whole layer again.
void BM_FloodFillLayer(benchmark::State& state) {
    Scene scene;
    FloodFill fill;
    int glyph = 'a';
    for (auto _ : state) {
        glyph = glyph == 'a' ? 'b' : 'a';
        scene.brush.glyph = glyph;
        BrushTarget t = scene.target();
        fill.fill(scene.brush, t, {kSide / 2, kSide / 2}, state.range(0) == 8);
        t.closeAction();
    }
    perCell(state, double(kSide) * kSide);
}
BENCHMARK(BM_FloodFillLayer)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// The yardstick of the fills above: a plain 4-way stack fill over the same cells that writes the glyph
// and nothing else (no brush channels, no undo).
void BM_PlainStackFill4(benchmark::State& state) {
    Scene scene;
    ImageLayer& grid = scene.cells();
    std::int32_t glyph = 'a';
    std::vector<XPoint> stack;
    for (auto _ : state) {
        const std::int32_t from = grid(kSide / 2, kSide / 2).glyph;
        glyph = glyph == 'a' ? 'b' : 'a';
        stack.assign(1, {kSide / 2, kSide / 2});
        while (!stack.empty()) {
            const XPoint c = stack.back();
            stack.pop_back();
            XCell& cell = grid(c.x, c.y);
            if (cell.glyph != from) continue;
            cell.glyph = glyph;
            if (c.x > 0) stack.push_back({c.x - 1, c.y});
            if (c.x + 1 < kSide) stack.push_back({c.x + 1, c.y});
            if (c.y > 0) stack.push_back({c.x, c.y - 1});
            if (c.y + 1 < kSide) stack.push_back({c.x, c.y + 1});
        }
        benchmark::DoNotOptimize(grid.data());
    }
    perCell(state, double(kSide) * kSide);
}
BENCHMARK(BM_PlainStackFill4)->Unit(benchmark::kMillisecond);

// The fill preview of every frame while the Fill tool hovers: the same fill, nothing recorded.
void BM_FloodFillPreview(benchmark::State& state) {
    Scene scene;
    FloodFill fill;
    ImageLayer preview = scene.cells();
    for (auto _ : state) {
        state.PauseTiming();
        preview = scene.cells();
        state.ResumeTiming();
        BrushTarget t{preview};
        fill.fill(scene.brush, t, {kSide / 2, kSide / 2}, false);
    }
    perCell(state, double(kSide) * kSide);
}
BENCHMARK(BM_FloodFillPreview)->Unit(benchmark::kMillisecond);

// The same preview in the draw modes, whose fill finds its region first: half-block pixels (twice the
// cells' count, Arg 1) and a left-right symmetric fill (Arg 2). Per cell of the layer.
void BM_FloodFillPreviewInDrawModes(benchmark::State& state) {
    Scene scene;
    FloodFill fill;
    ImageLayer preview = scene.cells();
    scene.brush.fore = {200, 0, 0};
    for (auto _ : state) {
        state.PauseTiming();
        preview = scene.cells();
        state.ResumeTiming();
        BrushTarget t{preview};
        if (state.range(0) == 1) t.modes.halfBlocks = true;
        if (state.range(0) == 2) t.modes.symmetry = Symmetry::LeftRight;
        fill.fill(scene.brush, t, {kSide / 2, kSide / 2}, false);
    }
    perCell(state, double(kSide) * kSide);
}
BENCHMARK(BM_FloodFillPreviewInDrawModes)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_FloodFillUndo(benchmark::State& state) {
    Scene scene;
    FloodFill fill;
    BrushTarget t = scene.target();
    fill.fill(scene.brush, t, {0, 0}, false);
    t.closeAction();
    for (auto _ : state) {
        scene.image->history().undo(*scene.image);
        state.PauseTiming();
        scene.image->history().redo(*scene.image);
        state.ResumeTiming();
    }
    perCell(state, double(kSide) * kSide);
}
BENCHMARK(BM_FloodFillUndo)->Unit(benchmark::kMillisecond);

void BM_FloodFillRedo(benchmark::State& state) {
    Scene scene;
    FloodFill fill;
    BrushTarget t = scene.target();
    fill.fill(scene.brush, t, {0, 0}, false);
    t.closeAction();
    for (auto _ : state) {
        state.PauseTiming();
        scene.image->history().undo(*scene.image);
        state.ResumeTiming();
        scene.image->history().redo(*scene.image);
    }
    perCell(state, double(kSide) * kSide);
}
BENCHMARK(BM_FloodFillRedo)->Unit(benchmark::kMillisecond);

void BM_Line1000(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        BrushTarget t = scene.target();
        drawLine(scene.brush, t, {0, 0}, {kSide - 1, kSide / 3});
        t.closeAction();
    }
    perCell(state, kSide);
}
BENCHMARK(BM_Line1000)->Unit(benchmark::kMicrosecond);

void BM_PasteFullLayer(benchmark::State& state) {
    Scene scene;
    for (int x = 0; x < kSide; ++x) {
        for (int y = 0; y < kSide; ++y)
            scene.cells()(x, y) = imageCell((x + y) % 200 + 33, {200, 100, 0}, {0, 0, 40});
    }
    CopyBuffer::copyLayers(*scene.image);
    for (auto _ : state) CopyBuffer::paste(*scene.image, {0, 0}, scene.brush);
    perCell(state, double(kSide) * kSide);
}
BENCHMARK(BM_PasteFullLayer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
