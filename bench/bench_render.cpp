// Cell rendering: an idle frame, a frame with one changed cell and a full redraw of the root console,
// each beside a plain loop that fills every cell's back colour and copies its glyph's pixels from a
// prepared sheet, at 78 x 60, 240 x 90 and 480 x 180 cells of 8 x 12 pixels. The target is an
// off-screen surface in the window surface's usual format (32-bit XRGB).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Console.h"
#include "engine/XFonts.h"
#include "engine/XRenderer.h"
#include "engine/XRoot.h"

namespace {

constexpr int kGlyphW = 8;
constexpr int kGlyphH = 12;

bool glyphPixel(int image, int x, int y) { return ((x * 3 + y * 5 + image) % 7) < 3 && image != 0; }

// One font set with one 16 x 16 sheet, white glyphs on black (an alpha sheet), made in memory.
struct Scene {
    XFonts fonts;
    std::unique_ptr<XRoot> root;
    Console* canvas = nullptr;
    SDL_Surface* target = nullptr;
    XRenderer renderer;

    Scene(int w, int h) {
        XGlyphLayout layout(XGlyphLayout::_STANDARD, 16, 16);
        layout.resetMapping();
        layout.mapCodes(0, 255, 0, 0);
        XGlyphLayout::setLayouts({layout});
        SDL_Surface* sheet =
            SDL_CreateRGBSurfaceWithFormat(0, 16 * kGlyphW, 16 * kGlyphH, 24, SDL_PIXELFORMAT_RGB24);
        for (int y = 0; y < sheet->h; ++y)
            for (int x = 0; x < sheet->w; ++x) {
                const bool ink = glyphPixel(x / kGlyphW + (y / kGlyphH) * 16, x % kGlyphW, y % kGlyphH);
                std::memset(static_cast<Uint8*>(sheet->pixels) + y * sheet->pitch + x * 3, ink ? 255 : 0, 3);
            }
        XFontData* data = fonts.addData();
        data->name = "bench";
        data->prepare(sheet, 16, 16);
        auto set = std::make_unique<XFontSet>(fonts);
        set->name = "bench";
        set->glyphWidth = kGlyphW;
        set->glyphHeight = kGlyphH;
        set->sheets.push_back(data);
        fonts.sets.push_back(std::move(set));
        fonts.current = 0;
        renderer.setFonts(&fonts);
        root = std::make_unique<XRoot>(w, h);
        canvas = new Console(root.get(), w, h, 0, 0);
        // An image-like mix: varied glyphs, a few colour pairs per region.
        const XColor fores[] = {XColor(255, 255, 255), XColor(255, 200, 0), XColor(0, 200, 255),
                                XColor(120, 255, 120)};
        const XColor backs[] = {XColor(0, 0, 0), XColor(0, 0, 96), XColor(64, 0, 0), XColor(30, 30, 30)};
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                canvas->putGlyph(x, y, 33 + (x * 7 + y * 13) % 200, fores[(x / 6 + y) % 4],
                                 backs[(x / 20 + y / 10) % 4], BLEND_SET);
        target = SDL_CreateRGBSurfaceWithFormat(0, w * kGlyphW, h * kGlyphH, 32, SDL_PIXELFORMAT_RGB888);
        root->compose();
        std::vector<SDL_Rect> dirty;
        renderer.renderChanged(*root, target, {0, 0}, true, dirty);
    }
    ~Scene() {
        root.reset();
        SDL_FreeSurface(target);
        XGlyphLayout::setLayouts({});
    }
};

void args(benchmark::internal::Benchmark* b) {
    b->Args({78, 60})->Args({240, 90})->Args({480, 180})->Unit(benchmark::kMicrosecond);
}

void BM_IdleFrame(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<SDL_Rect> dirty;
    for (auto _ : state) {
        s.root->compose();
        dirty.clear();
        s.renderer.renderChanged(*s.root, s.target, {0, 0}, false, dirty);
        benchmark::DoNotOptimize(dirty.data());
    }
}
BENCHMARK(BM_IdleFrame)->Apply(args);

void BM_OneChangedCell(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<SDL_Rect> dirty;
    int g = 0;
    for (auto _ : state) {
        s.canvas->putGlyph(3, 3, 'A' + (g++ & 7), XColor(255, 255, 255), XColor(0, 0, 0), BLEND_SET);
        s.root->compose();
        dirty.clear();
        s.renderer.renderChanged(*s.root, s.target, {0, 0}, false, dirty);
        benchmark::DoNotOptimize(dirty.data());
    }
}
BENCHMARK(BM_OneChangedCell)->Apply(args);

// Every cell drawn: what scrolling or dragging a large image costs per frame.
void BM_FullRedraw(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<SDL_Rect> dirty;
    for (auto _ : state) {
        dirty.clear();
        s.renderer.renderChanged(*s.root, s.target, {0, 0}, true, dirty);
        benchmark::DoNotOptimize(s.target->pixels);
    }
    state.counters["ns/cell"] =
        benchmark::Counter(static_cast<double>(state.range(0) * state.range(1)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullRedraw)->Apply(args);

// The same full redraw with the composition of the frame in front of it.
void BM_FullFrame(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<SDL_Rect> dirty;
    for (auto _ : state) {
        s.root->compose();
        dirty.clear();
        s.renderer.renderChanged(*s.root, s.target, {0, 0}, true, dirty);
        benchmark::DoNotOptimize(s.target->pixels);
    }
}
BENCHMARK(BM_FullFrame)->Apply(args);

// The yardstick: per cell, fill the back colour, then copy the glyph's set pixels from a sheet already
// tinted in the fore colour. No change detection, no colour pairs, no composition.
void BM_PlainFillAndCopy(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    const int sheetW = 16 * kGlyphW;
    std::vector<Uint32> sheet(static_cast<std::size_t>(sheetW) * 16 * kGlyphH);
    for (int y = 0; y < 16 * kGlyphH; ++y)
        for (int x = 0; x < sheetW; ++x)
            sheet[static_cast<std::size_t>(y) * sheetW + x] =
                glyphPixel(x / kGlyphW + (y / kGlyphH) * 16, x % kGlyphW, y % kGlyphH) ? 0xFFFFFFu : 0u;
    SDL_Surface* t = s.target;
    const SDL_PixelFormat* f = t->format;
    for (auto _ : state) {
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                const XCell& cell = s.root->cells(x, y);
                const Uint32 back = SDL_MapRGB(f, cell.back.r, cell.back.g, cell.back.b);
                const int image = cell.glyphImage();
                const Uint32* src = &sheet[static_cast<std::size_t>((image / 16) * kGlyphH) * sheetW +
                                           (image % 16) * kGlyphW];
                for (int py = 0; py < kGlyphH; ++py) {
                    Uint32* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(t->pixels) +
                                                            (y * kGlyphH + py) * t->pitch) +
                                  x * kGlyphW;
                    std::fill_n(dst, kGlyphW, back);
                    const Uint32* row = src + static_cast<std::size_t>(py) * sheetW;
                    for (int px = 0; px < kGlyphW; ++px)
                        if (row[px] != 0) dst[px] = row[px];
                }
            }
        }
        benchmark::DoNotOptimize(t->pixels);
    }
    state.counters["ns/cell"] =
        benchmark::Counter(static_cast<double>(w * h),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainFillAndCopy)->Apply(args);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
