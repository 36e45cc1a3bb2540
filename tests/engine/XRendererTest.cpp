#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Console.h"
#include "engine/PngWriter.h"
#include "engine/XFonts.h"
#include "engine/XRenderer.h"
#include "engine/XRoot.h"
#include "engine/XSurface.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/PngImage.h"

namespace {

class Render : public EngineFixture {
protected:
    Options options() const override {
        Options o;
        o.fixtureFonts = true;
        return o;
    }
    // Checks the pixels of console cell (col, 0) in png against the fixture glyph drawn at scale.
    void expectCell(const PngImage& png, int col, int glyph, const XColor& fore, const XColor& back, int cw,
                    int ch, int scale) {
        const int image = XGlyphLayout::imageOf(0, glyph);
        int wrong = 0;
        for (int y = 0; y < ch; ++y) {
            for (int x = 0; x < cw; ++x) {
                const bool ink = glyph != 32 && glyphPixel(image, x / scale, y / scale);
                const XColor& want = ink ? fore : back;
                if (!png.isColor(col * cw + x, y, want.r, want.g, want.b)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "cell " << col << " glyph " << glyph;
    }
    std::vector<Uint32> screenPixels() {
        SDL_Surface* s = engine().screen();
        std::vector<Uint32> out;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                out.push_back(
                    *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4));
        return out;
    }
};

}  // namespace

TEST_F(Render, GlyphShapesInForeColourOnBackColour) {
    ASSERT_TRUE(engine().selectFontSet("Fixture 8x12", false));
    Console con(nullptr, 4, 1, 0, 0);
    con.putGlyph(0, 0, 'A', XColor(255, 0, 0), XColor(0, 0, 255), BLEND_SET);
    con.putGlyph(1, 0, 'g', XColor(0, 200, 0), XColor(10, 10, 10), BLEND_SET);
    con.putGlyph(2, 0, 32, XColor(1, 2, 3), XColor(250, 250, 0), BLEND_SET);
    con.putGlyph(3, 0, 'x', XColor(7, 7, 7), XColor(7, 7, 7), BLEND_SET);
    ASSERT_TRUE(con.renderToPng("cells"));
    PngImage png;
    ASSERT_TRUE(png.load("cells.png"));
    EXPECT_EQ(png.width, 32);
    EXPECT_EQ(png.height, 12);
    EXPECT_EQ(png.colorType, 6);
    EXPECT_EQ(png.bitDepth, 8);
    expectCell(png, 0, 'A', XColor(255, 0, 0), XColor(0, 0, 255), 8, 12, 1);
    expectCell(png, 1, 'g', XColor(0, 200, 0), XColor(10, 10, 10), 8, 12, 1);
    expectCell(png, 2, 32, XColor(1, 2, 3), XColor(250, 250, 0), 8, 12, 1);
    expectCell(png, 3, 32, XColor(7, 7, 7), XColor(7, 7, 7), 8, 12, 1);
}

TEST_F(Render, ForeInTheSheetsKeyColourStaysVisible) {
    ASSERT_TRUE(engine().selectFontSet("Fixture 6x10", false));
    ASSERT_EQ(engine().fonts().currentSheet(0)->bytesPerPixel, 3)
        << "magenta paper makes a colour-keyed sheet";
    Console con(nullptr, 1, 1, 0, 0);
    con.putGlyph(0, 0, 'M', colorKey, colorBlack, BLEND_SET);
    ASSERT_TRUE(con.renderToPng("key"));
    PngImage png;
    ASSERT_TRUE(png.load("key.png"));
    expectCell(png, 0, 'M', XColor(254, 0, 255), colorBlack, 6, 10, 1);
}

// The largest image at the default font is a picture of 3.2 GB: its last rows lie past 2^31 bytes,
// where an int offset turns negative. A surface just past that size, drawn by one column of cells at
// its right edge, keeps the test quick.
TEST_F(Render, RowsPastTwoGigabytesAreAddressedWhole) {
    ASSERT_TRUE(engine().selectFontSet("Fixture 8x12", false));
    const int w = 16384;  // 64 KiB rows
    const int h = 33000;  // 2.16e9 bytes
    if (const std::string why = XSurface::refusal(w, h, true); !why.empty()) GTEST_SKIP() << why;
    XSurface surface;
    ASSERT_TRUE(surface.create(w, h, true)) << SDL_GetError();
    ASSERT_GT(XSurface::byteSize(w, h, true), std::uint64_t{1} << 31);
    const int rows = h / kGlyphH;
    Console column(nullptr, 1, rows, 0, 0);
    column.fillBack(XColor(0, 0, 200));
    column.putGlyph(0, rows - 1, 'A', XColor(255, 0, 0), XColor(0, 200, 0), BLEND_SET);
    XRenderer renderer;
    renderer.render(column, surface.get(), {w - kGlyphW, 0});

    const int image = XGlyphLayout::imageOf(0, 'A');
    int wrong = 0;
    for (int y = 0; y < kGlyphH; ++y) {
        for (int x = 0; x < kGlyphW; ++x) {
            const std::uint8_t* p =
                XSurface::pixelAt(surface.get(), w - kGlyphW + x, (rows - 1) * kGlyphH + y);
            const XColor want = glyphPixel(image, x, y) ? XColor(255, 0, 0) : XColor(0, 200, 0);
            if (p[0] != want.r || p[1] != want.g || p[2] != want.b || p[3] != 255) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "the last cell, past 2^31 bytes";
    const std::uint8_t* top = XSurface::pixelAt(surface.get(), w - 1, 0);
    EXPECT_EQ(top[2], 200) << "the first cell";

    // The PNG writer hands libpng the same rows; stored uncompressed, every byte of them comes out.
    std::uint64_t written = 0;
    SDL_RWops* counter = SDL_AllocRW();
    ASSERT_NE(counter, nullptr);
    counter->hidden.unknown.data1 = &written;
    counter->write = [](SDL_RWops* rw, const void*, size_t size, size_t count) -> size_t {
        *static_cast<std::uint64_t*>(rw->hidden.unknown.data1) += size * count;
        return count;
    };
    EXPECT_EQ(writePng(surface.get(), counter, 0), 0) << SDL_GetError();
    SDL_FreeRW(counter);
    EXPECT_GT(written, XSurface::byteSize(w, h, true));
}

TEST_F(Render, ScaledSetReplicatesEverySheetPixel) {
    ASSERT_EQ(engine().fonts().currentSet()->name, "Fixture 16x24");
    Console con(nullptr, 2, 1, 0, 0);
    con.putGlyph(0, 0, 'Z', colorWhite, XColor(0, 0, 80), BLEND_SET);
    con.putGlyph(1, 0, '(', XColor(200, 100, 50), colorBlack, BLEND_SET);
    ASSERT_TRUE(con.renderToPng("big"));
    PngImage png;
    ASSERT_TRUE(png.load("big.png"));
    EXPECT_EQ(png.width, 32);
    expectCell(png, 0, 'Z', colorWhite, XColor(0, 0, 80), 16, 24, 2);
    expectCell(png, 1, '(', XColor(200, 100, 50), colorBlack, 16, 24, 2);
    EXPECT_EQ(engine().fonts().currentSet()->mirrorH('('), ')') << "companions copied from the source set";
    EXPECT_EQ(engine().fonts().currentSet()->codePoint(219), 9608u);
    EXPECT_EQ(engine().fonts().currentSet()->codePoint(200), 63u);
}

TEST_F(Render, SecondFrameRedrawsOnlyTheChangedCell) {
    auto* con = new Console(&root(), 5, 2, 1, 1);
    con->fillBack(XColor(0, 40, 0));
    con->print(0, 0, "abcde");
    runFrames(9, 140);
    runFrames(1);
    const std::vector<Uint32> before = screenPixels();
    con->putGlyph(2, 1, 'Q', XColor(255, 255, 0), XColor(0, 0, 0), BLEND_SET);
    runFrames(1);
    EXPECT_EQ(engine().renderer().lastDrawn(), 1u);
    const std::vector<Uint32> after = screenPixels();
    const int cw = engine().glyphWidth();
    const int ch = engine().glyphHeight();
    const int w = engine().screen()->w;
    int changedOutside = 0;
    int changedInside = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const int x = static_cast<int>(i) % w;
        const int y = static_cast<int>(i) / w;
        const bool inCell = x / cw == 3 && y / ch == 2;
        if (before[i] != after[i]) ++(inCell ? changedInside : changedOutside);
    }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_GT(changedInside, 0);
}

namespace {

class WideRender : public EngineFixture {
protected:
    Options options() const override {
        Options o;
        o.layouts = {XGlyphLayout(XGlyphLayout::_STANDARD, 16, 16),
                     XGlyphLayout(XGlyphLayout::_WIDE, 16, 16)};
        o.fontConfig = "\"Wide\" fixture8x12 16 16 fixture16x12 16 16 - - 1\n";
        return o;
    }
};

}  // namespace

TEST_F(WideRender, WideConsolePngCountsTheSpanAndRootShowsBothHalves) {
    Console con(nullptr, 3, 2, 0, 0, 1);
    con.putGlyph(0, 0, 'W', colorWhite, colorBlack, BLEND_SET);
    ASSERT_TRUE(con.renderToPng("wide"));
    PngImage png;
    ASSERT_TRUE(png.load("wide.png"));
    EXPECT_EQ(png.width, 16 * 3);
    EXPECT_EQ(png.height, 12 * 2);
    const int image = XGlyphLayout::imageOf(1, 'W');
    int wrong = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            if (png.isColor(x, y, 255, 255, 255) != glyphPixel(image, x, y)) ++wrong;
    EXPECT_EQ(wrong, 0);

    // Composed into the root, the glyph's halves are sub-cells 0 and 1 of two base cells.
    auto* onRoot = new Console(&root(), 3, 2, 4, 0, 1);
    onRoot->putGlyph(0, 0, 'W', colorWhite, colorBlack, BLEND_SET);
    runFrames(1);
    SDL_Surface* s = engine().screen();
    wrong = 0;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(
                *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch + (32 + x) * 4),
                s->format, &r, &g, &b);
            if ((r == 255) != glyphPixel(image, x, y)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

namespace {

// The pixels every cell must come out as, worked out pixel by pixel from the sheets' coverage: the
// back colour, the glyph's coverage blended from it towards fore, a fore in a keyed sheet's key moved
// off it, and the back colour alone for blank cells and glyphs off their sheet. The renderer's blocks,
// cache and row copies must give exactly these.
class ReferencePixels {
public:
    ReferencePixels(const XFonts& fonts, int cw, int ch) : fonts_(fonts), cw_(cw), ch_(ch) {}

    XColor at(const XCell& cell, int sub, int x, int y) const {
        const auto& layouts = XGlyphLayout::layouts();
        const int slot = layouts.size() <= 1 ? 0 : cell.fontSlot;
        const XFontData* data = fonts_.currentSheet(slot);
        if (cell.glyph == 32 || cell.fore == cell.back || data == nullptr || data->sheet == nullptr)
            return cell.back;
        const XGlyphLayout& layout = layouts[static_cast<std::size_t>(std::min<int>(slot, layouts.size() - 1))];
        const int image = cell.glyphImage();
        const int spanX = XGlyphLayout::spanX(layout.type);
        if (sub < 0 || sub >= XGlyphLayout::subCells(layout.type)) sub = 0;
        const int sx = (image % layout.columns) * data->glyphWidth + (sub % spanX) * cw_;
        const int sy = (image / layout.columns) * data->glyphHeight + (sub / spanX) * ch_;
        if (image < 0 || image >= layout.columns * layout.rows || sx + cw_ > data->sheetWidth() ||
            sy + ch_ > data->sheetHeight())
            return cell.back;
        XColor fore = cell.fore;
        if (data->bytesPerPixel == 3 && fore == data->keyColor) fore.r = fore.r == 255 ? 254 : fore.r + 1;
        const int a = data->coverageAt(sx + x, sy + y);
        const XColor& b = cell.back;
        return XColor((b.r * (255 - a) + fore.r * a + 127) / 255, (b.g * (255 - a) + fore.g * a + 127) / 255,
                      (b.b * (255 - a) + fore.b * a + 127) / 255);
    }

private:
    const XFonts& fonts_;
    int cw_;
    int ch_;
};

constexpr int kCellW = 8;
constexpr int kCellH = 12;
const XColor kUntouched(1, 2, 3);  // the target's pixels before drawing

// Two sheets made in memory for a set of 8 x 12 cells: slot 0 an alpha sheet with antialiased edges,
// slot 1 a sheet on magenta paper (colour-keyed) with only 8 of its layout's 16 glyph rows; a third
// layout, when asked for, has no sheet at all. Codes map to images one to one.
struct MemorySheets {
    XFonts fonts;

    static int coverage(int image, int x, int y) {
        if (image == 0) return 0;
        const int v = (x * 5 + y * 3 + image * 7) % 11;
        return v < 3 ? 255 : v == 3 ? 128 : v == 4 ? 40 : 0;
    }

    explicit MemorySheets(int layoutCount) {
        std::vector<XGlyphLayout> layouts;
        for (int i = 0; i < layoutCount; ++i) {
            XGlyphLayout l(XGlyphLayout::_STANDARD, 16, 16);
            l.resetMapping();
            l.mapCodes(0, 255, 0, 0);
            layouts.push_back(l);
        }
        XGlyphLayout::setLayouts(layouts);
        SDL_Surface* alpha = SDL_CreateRGBSurfaceWithFormat(0, 16 * kCellW, 16 * kCellH, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < alpha->h; ++y)
            for (int x = 0; x < alpha->w; ++x) {
                std::uint8_t* p = XSurface::pixelAt(alpha, x, y);
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<std::uint8_t>(coverage(x / kCellW + (y / kCellH) * 16, x % kCellW, y % kCellH));
            }
        XFontData* a = fonts.addData();
        a->name = "alpha";
        a->layout = 0;
        a->prepare(alpha, 16, 16);
        auto set = std::make_unique<XFontSet>(fonts);
        set->name = "memory";
        set->glyphWidth = kCellW;
        set->glyphHeight = kCellH;
        set->sheets.push_back(a);
        if (layoutCount > 1) {
            SDL_Surface* keyed = SDL_CreateRGBSurfaceWithFormat(0, 16 * kCellW, 8 * kCellH, 24, SDL_PIXELFORMAT_RGB24);
            for (int y = 0; y < keyed->h; ++y)
                for (int x = 0; x < keyed->w; ++x) {
                    std::uint8_t* p = XSurface::pixelAt(keyed, x, y);
                    const bool ink = coverage(x / kCellW + (y / kCellH) * 16, x % kCellW, y % kCellH) != 0;
                    p[0] = ink ? 20 : 255;
                    p[1] = ink ? 200 : 0;
                    p[2] = ink ? 20 : 255;
                }
            XFontData* k = fonts.addData();
            k->name = "keyed";
            k->layout = 1;
            k->prepare(keyed, 16, 8);
            set->sheets.push_back(k);
        }
        fonts.sets.push_back(std::move(set));
        fonts.current = 0;
    }
    ~MemorySheets() { XGlyphLayout::setLayouts({}); }
};

struct FastPathCase {
    const char* name;
    int layouts;       // glyph layouts (and so sheets) in use
    int cols, rows;    // console cells
    int targetW, targetH;  // pixels
    XPoint origin;
    bool keyTransparent;
    std::function<XCell(int x, int y)> cell;
};

void PrintTo(const FastPathCase& c, std::ostream* os) { *os << c.name; }

XCell makeCell(int slot, int glyph, const XColor& fore, const XColor& back) {
    XCell c;
    c.setFontSlot(slot);
    c.setGlyph(glyph);
    c.fore = fore;
    c.back = back;
    return c;
}

XColor pixelOf(SDL_Surface* s, int x, int y) {
    const std::uint8_t* p = XSurface::pixelAt(s, x, y);
    Uint32 v = 0;
    std::memcpy(&v, p, s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return XColor(r, g, b);
}

// Pixels of target that differ from the cells drawn at origin by the reference.
int wrongPixels(SDL_Surface* target, const XGrid<XCell>& cells, XPoint origin, const ReferencePixels& ref) {
    int wrong = 0;
    for (int py = 0; py < target->h; ++py) {
        for (int px = 0; px < target->w; ++px) {
            const int lx = px - origin.x;
            const int ly = py - origin.y;
            const int cx = lx >= 0 ? lx / kCellW : -1;
            const int cy = ly >= 0 ? ly / kCellH : -1;
            // A cell is drawn only when it lies wholly on the target.
            const bool drawn = cx >= 0 && cy >= 0 && cx < cells.width() && cy < cells.height() &&
                               origin.x + cx * kCellW >= 0 && origin.y + cy * kCellH >= 0 &&
                               origin.x + (cx + 1) * kCellW <= target->w &&
                               origin.y + (cy + 1) * kCellH <= target->h;
            const XColor want = drawn ? ref.at(cells(cx, cy), 0, lx % kCellW, ly % kCellH) : kUntouched;
            if (!(pixelOf(target, px, py) == want)) ++wrong;
        }
    }
    return wrong;
}

void clearTo(SDL_Surface* s, const XColor& c) {
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c.r, c.g, c.b));
}

class RenderFastPath : public ::testing::TestWithParam<FastPathCase> {};

}  // namespace

// Each case is drawn three ways, each twice (the second time from prepared blocks): a console onto a
// 32-bit target, the composed root onto it in full and then with a few cells changed, and the console
// onto a 24-bit export surface.
TEST_P(RenderFastPath, DrawsTheReferencePixels) {
    const FastPathCase& c = GetParam();
    MemorySheets sheets(c.layouts);
    const ReferencePixels ref(sheets.fonts, kCellW, kCellH);
    XRenderer renderer;
    renderer.setFonts(&sheets.fonts);

    Console console(nullptr, c.cols, c.rows, 0, 0);
    for (int x = 0; x < c.cols; ++x)
        for (int y = 0; y < c.rows; ++y) console.putCell(x, y, c.cell(x, y));
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, c.targetW, c.targetH, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(target, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        clearTo(target, kUntouched);
        renderer.render(console, target, c.origin);
        EXPECT_EQ(wrongPixels(target, console.cells, c.origin, ref), 0) << "console, pass " << pass;
    }

    // The root under the console: blank where a transparent cell lets it show (unless the console
    // shows the key colour as it is).
    XRoot root(c.cols, c.rows);
    auto* onRoot = new Console(&root, c.cols, c.rows, 0, 0);
    onRoot->keyTransparent = c.keyTransparent;
    for (int x = 0; x < c.cols; ++x)
        for (int y = 0; y < c.rows; ++y) onRoot->putCell(x, y, c.cell(x, y));
    root.compose();
    std::vector<SDL_Rect> dirty;
    clearTo(target, kUntouched);
    renderer.renderChanged(root, target, c.origin, true, dirty);
    EXPECT_EQ(wrongPixels(target, root.cells, c.origin, ref), 0) << "root, full";
    bool keyShown = false;
    for (int x = 0; x < c.cols; ++x)
        for (int y = 0; y < c.rows; ++y) keyShown = keyShown || root.cells(x, y).back == colorKey;
    EXPECT_EQ(keyShown, !c.keyTransparent && c.name == std::string("TransparentBack"));
    for (int k = 0; k < 3; ++k) {
        const int x = (k * 7) % c.cols;
        const int y = (k * 5) % c.rows;
        onRoot->putCell(x, y, makeCell(c.layouts - 1, 65 + k, XColor(9, 99, 199), XColor(k * 40, 0, 60)));
    }
    root.compose();
    dirty.clear();
    renderer.renderChanged(root, target, c.origin, false, dirty);
    EXPECT_LE(renderer.lastDrawn(), 3u);
    EXPECT_EQ(wrongPixels(target, root.cells, c.origin, ref), 0) << "root, changed cells";
    SDL_FreeSurface(target);

    XSurface narrow;
    ASSERT_TRUE(narrow.create(c.targetW, c.targetH, false));
    for (int pass = 0; pass < 2; ++pass) {
        clearTo(narrow.get(), kUntouched);
        renderer.render(console, narrow.get(), c.origin);
        EXPECT_EQ(wrongPixels(narrow.get(), console.cells, c.origin, ref), 0) << "24-bit, pass " << pass;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderFastPath,
    ::testing::Values(
        // Varied glyphs with antialiased edges in varied opaque colours, and blank cells among them.
        FastPathCase{"Opaque", 1, 20, 6, 20 * kCellW, 6 * kCellH, {0, 0}, true,
                     [](int x, int y) {
                         return makeCell(0, (x * 7 + y * 13) % 40 == 0 ? 32 : 1 + (x * 7 + y * 13) % 255,
                                         XColor(255, 40 * (x % 6), 30 * y), XColor(10 * (y % 4), 0, 20 * (x % 3)));
                     }},
        // Backs in the key colour, fores in the keyed sheet's key and fores equal to the back.
        FastPathCase{"TransparentBack", 2, 12, 5, 12 * kCellW, 5 * kCellH, {0, 0}, false,
                     [](int x, int y) {
                         const XColor fore = (x + y) % 3 == 0 ? colorKey : XColor(200, 200, 0);
                         const XColor back = x % 2 == 0 ? colorKey : (y == 4 ? fore : XColor(0, 0, 90));
                         return makeCell(y % 2, 1 + x * 9 + y, fore, back);
                     }},
        FastPathCase{"TransparentBackComposedAway", 2, 12, 5, 12 * kCellW, 5 * kCellH, {0, 0}, true,
                     [](int x, int y) {
                         return makeCell(y % 2, 1 + x * 9 + y, XColor(200, 200, 0),
                                         x % 2 == 0 ? colorKey : XColor(0, 0, 90));
                     }},
        // Slot 1's sheet has glyph rows 0-7 only (images 128 and up are empty), codes past the
        // mapping draw image 0, and slot 2 has no sheet.
        FastPathCase{"PartialGlyphSetsAndSlots", 3, 16, 6, 16 * kCellW, 6 * kCellH, {0, 0}, true,
                     [](int x, int y) {
                         const int glyph = y == 5 ? 300 + x : 100 + x * 5 + y * 3;
                         return makeCell((x + y) % 3, glyph, XColor(250, 250, 250), XColor(0, 60, 0));
                     }},
        // One layout: cells of slot 1 draw with it, their glyph found through a slot it does not have.
        FastPathCase{"OneLayoutForEverySlot", 1, 10, 3, 10 * kCellW, 3 * kCellH, {0, 0}, true,
                     [](int x, int y) { return makeCell(x % 2, 20 + x + y, colorWhite, XColor(40, 0, 0)); }},
        // The console hangs over every edge: only cells wholly on the target are drawn.
        FastPathCase{"CellsAtTheSurfaceEdge", 2, 12, 6, 10 * kCellW - 3, 5 * kCellH - 5, {-5, -7}, true,
                     [](int x, int y) {
                         return makeCell(x % 2, 1 + x + y * 12, XColor(255, 128, 0), XColor(0, 0, 40 * (y % 3)));
                     }},
        // More glyph and colour combinations than the prepared blocks hold (8 MiB of them), and more
        // colour pairs than are kept: the cache is dropped and refilled while one frame is drawn.
        FastPathCase{"MoreBlocksThanTheCacheHolds", 1, 200, 120, 200 * kCellW, 120 * kCellH, {0, 0}, true,
                     [](int x, int y) {
                         const int n = x + y * 200;
                         return makeCell(0, 1 + n % 255, XColor(255, n / 255, 0), XColor(0, 0, 50));
                     }},
        FastPathCase{"MoreColourPairsThanTheCacheHolds", 1, 80, 40, 80 * kCellW, 40 * kCellH, {0, 0}, true,
                     [](int x, int y) {
                         const int n = x + y * 80;
                         return makeCell(0, 1 + n % 200, XColor(n % 256, n / 256, 7), XColor(0, 0, 0));
                     }}),
    [](const ::testing::TestParamInfo<FastPathCase>& param) { return std::string(param.param.name); });
