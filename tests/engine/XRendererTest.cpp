#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/Console.h"
#include "engine/PngWriter.h"
#include "engine/XRenderer.h"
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
