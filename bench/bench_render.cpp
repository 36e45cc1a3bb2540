// Cell rendering: an idle frame, a frame with one changed cell and a full redraw of the root console,
// each beside a plain loop that fills every cell's back colour and copies its glyph's pixels from a
// prepared sheet, at 78 x 60, 240 x 90 and 480 x 180 cells of 8 x 12 pixels. The target is an
// off-screen surface in the window surface's usual format (32-bit XRGB).
// BM_FullRedrawVsBlockCopy measures the full redraw of 480 x 180 cells of 8 x 16 pixels against the
// tightest loop that can draw the same picture: every cell's pixels prepared beforehand, each cell one
// row-by-row memcpy of its block into the surface. Counters: redraw_ms, copy_ms (best of interleaved
// runs) and ratio = redraw_ms / copy_ms; the goal is a ratio of at most 1.5.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/Console.h"
#include "engine/XFonts.h"
#include "engine/XRenderer.h"
#include "engine/XRoot.h"

namespace {

constexpr int kGlyphW = 8;
constexpr int kGlyphH = 12;
constexpr int kBigGlyphH = 16;  // the full-redraw comparison's font, 8 x 16

bool glyphPixel(int image, int x, int y) { return ((x * 3 + y * 5 + image) % 7) < 3 && image != 0; }

// One font set with one 16 x 16 sheet, white glyphs on black (an alpha sheet), made in memory.
struct Scene {
    XFonts fonts;
    std::unique_ptr<XRoot> root;
    Console* canvas = nullptr;
    SDL_Surface* target = nullptr;
    XRenderer renderer;

    int gw;
    int gh;

    Scene(int w, int h, int glyphW = kGlyphW, int glyphH = kGlyphH) : gw(glyphW), gh(glyphH) {
        XGlyphLayout layout(XGlyphLayout::_STANDARD, 16, 16);
        layout.resetMapping();
        layout.mapCodes(0, 255, 0, 0);
        XGlyphLayout::setLayouts({layout});
        SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, 16 * gw, 16 * gh, 24, SDL_PIXELFORMAT_RGB24);
        for (int y = 0; y < sheet->h; ++y)
            for (int x = 0; x < sheet->w; ++x) {
                const bool ink = glyphPixel(x / gw + (y / gh) * 16, x % gw, y % gh);
                std::memset(static_cast<Uint8*>(sheet->pixels) + y * sheet->pitch + x * 3, ink ? 255 : 0, 3);
            }
        XFontData* data = fonts.addData();
        data->name = "bench";
        data->prepare(sheet, 16, 16);
        auto set = std::make_unique<XFontSet>(fonts);
        set->name = "bench";
        set->glyphWidth = gw;
        set->glyphHeight = gh;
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
        target = SDL_CreateRGBSurfaceWithFormat(0, w * gw, h * gh, 32, SDL_PIXELFORMAT_RGB888);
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

// The full-redraw comparison's picture: 480 x 180 cells of 8 x 16 pixels, each cell's glyph, fore and
// back different from its neighbours'.
constexpr int kBigW = 480;
constexpr int kBigH = 180;

struct BigScene : Scene {
    BigScene() : Scene(kBigW, kBigH, kGlyphW, kBigGlyphH) {
        const XColor fores[] = {XColor(255, 255, 255), XColor(255, 200, 0), XColor(0, 200, 255),
                                XColor(120, 255, 120), XColor(255, 80, 80), XColor(170, 170, 170)};
        const XColor backs[] = {XColor(0, 0, 0), XColor(0, 0, 96), XColor(64, 0, 0), XColor(30, 30, 30)};
        for (int x = 0; x < kBigW; ++x)
            for (int y = 0; y < kBigH; ++y)
                canvas->putGlyph(x, y, 33 + (x * 7 + y * 13) % 200, fores[(x + 2 * y) % 6],
                                 backs[(x / 3 + y) % 4], BLEND_SET);
        root->compose();
    }
};

// The yardstick's material: every distinct (glyph, fore, back) of the picture prepared as a block of
// cw x ch pixels in the target's format, and for each cell, in row order, the block it shows.
struct PreparedBlocks {
    static constexpr int kBlockPixels = kGlyphW * kBigGlyphH;
    std::vector<Uint32> pixels;
    std::vector<std::uint32_t> cellBlock;  // y * width + x -> block number

    explicit PreparedBlocks(const BigScene& s) {
        std::map<std::tuple<int, Uint32, Uint32>, std::uint32_t> known;
        const SDL_PixelFormat* f = s.target->format;
        cellBlock.resize(static_cast<std::size_t>(kBigW) * kBigH);
        for (int y = 0; y < kBigH; ++y) {
            for (int x = 0; x < kBigW; ++x) {
                const XCell& cell = s.root->cells(x, y);
                const Uint32 fore = SDL_MapRGB(f, cell.fore.r, cell.fore.g, cell.fore.b);
                const Uint32 back = SDL_MapRGB(f, cell.back.r, cell.back.g, cell.back.b);
                const int image = cell.glyphImage();
                auto [it, added] = known.try_emplace({image, fore, back}, static_cast<std::uint32_t>(known.size()));
                if (added) {
                    for (int py = 0; py < kBigGlyphH; ++py)
                        for (int px = 0; px < kGlyphW; ++px)
                            pixels.push_back(glyphPixel(image, px, py) ? fore : back);
                }
                cellBlock[static_cast<std::size_t>(y) * kBigW + x] = it->second;
            }
        }
    }

    // The tight loop: per cell one block, copied row by row. Row order of cells writes the surface
    // front to back, the friendliest order for its memory.
    void copyAll(SDL_Surface* t) const {
        Uint8* base = static_cast<Uint8*>(t->pixels);
        const std::size_t pitch = static_cast<std::size_t>(t->pitch);
        const std::uint32_t* block = cellBlock.data();
        for (int y = 0; y < kBigH; ++y) {
            Uint8* rowBase = base + static_cast<std::size_t>(y) * kBigGlyphH * pitch;
            for (int x = 0; x < kBigW; ++x, ++block) {
                const Uint32* src = pixels.data() + std::size_t{*block} * kBlockPixels;
                Uint8* dst = rowBase + static_cast<std::size_t>(x) * kGlyphW * 4;
                for (int py = 0; py < kBigGlyphH; ++py)
                    std::memcpy(dst + py * pitch, src + py * kGlyphW, kGlyphW * 4);
            }
        }
    }
};

double msOf(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_BlockCopyYardstick(benchmark::State& state) {
    BigScene s;
    const PreparedBlocks blocks(s);
    for (auto _ : state) {
        blocks.copyAll(s.target);
        benchmark::DoNotOptimize(s.target->pixels);
    }
    state.counters["ns/cell"] =
        benchmark::Counter(static_cast<double>(kBigW * kBigH),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BlockCopyYardstick)->Unit(benchmark::kMicrosecond);

// The engine's full redraw of the same picture. Afterwards both are timed again, interleaved so that
// the load of a shared machine falls on both alike, and the best of each is compared; the two
// pictures are checked to be the same first.
void BM_FullRedrawVsBlockCopy(benchmark::State& state) {
    BigScene s;
    const PreparedBlocks blocks(s);
    std::vector<SDL_Rect> dirty;
    const auto redraw = [&] {
        dirty.clear();
        s.renderer.renderChanged(*s.root, s.target, {0, 0}, true, dirty);
        benchmark::DoNotOptimize(s.target->pixels);
    };
    const auto copy = [&] {
        blocks.copyAll(s.target);
        benchmark::DoNotOptimize(s.target->pixels);
    };
    for (auto _ : state) redraw();
    state.counters["ns/cell"] =
        benchmark::Counter(static_cast<double>(kBigW * kBigH),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    const std::size_t bytes = static_cast<std::size_t>(s.target->pitch) * s.target->h;
    redraw();
    const std::vector<Uint8> drawn(static_cast<Uint8*>(s.target->pixels),
                                   static_cast<Uint8*>(s.target->pixels) + bytes);
    std::memset(s.target->pixels, 0, bytes);
    copy();
    if (std::memcmp(drawn.data(), s.target->pixels, bytes) != 0) {
        state.SkipWithError("the redraw and the block copy drew different pictures");
        return;
    }
    double redrawMs = 1e9;
    double copyMs = 1e9;
    for (int k = 0; k < 30; ++k) {
        redrawMs = std::min(redrawMs, msOf(redraw));
        copyMs = std::min(copyMs, msOf(copy));
    }
    state.counters["redraw_ms"] = redrawMs;
    state.counters["copy_ms"] = copyMs;
    state.counters["ratio"] = redrawMs / copyMs;
}
BENCHMARK(BM_FullRedrawVsBlockCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
