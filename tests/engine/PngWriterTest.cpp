/*
 * Checks the PNG writer by saving small SDL surfaces and loading the files again with a test
 * reader. Painted surfaces have a colour that can be computed from the position, so one pixel is
 * enough to show a wrong channel order or row offset. The tests cover how the surface format picks
 * the PNG colour type, how a colour key becomes transparency, how the compression level reaches
 * zlib, and how failures are reported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/PngWriter.h"
#include "engine/XSurface.h"
#include "tests/support/CaseName.h"
#include "tests/support/PngImage.h"
#include "tests/support/TempFolder.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

// The FLEVEL bits of the zlib stream header inside the first IDAT chunk.
int zlibLevelBits(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The chunk data starts right after the four letters: the first zlib header byte is at idat +
    // 4, and the second, whose top two bits hold the level, at idat + 5. Without such a chunk the
    // result is -1, which no table row expects.
    const std::size_t idat = bytes.find("IDAT");
    return idat == std::string::npos ? -1 : (static_cast<unsigned char>(bytes[idat + 5]) >> 6);
}

// Red is 20 times x and green 30 times y, each cut to a byte: red wraps from x = 13, where 260
// becomes 4.
void paint(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            Uint32 px =
                SDL_MapRGBA(s->format, static_cast<Uint8>(x * 20), static_cast<Uint8>(y * 30), 77, 200);
            // Rows are found by pitch because they may be padded. Copying just the pixel's own
            // bytes keeps a three-byte pixel from spilling into the next one; this takes the low
            // bytes of px to come first in memory.
            std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel, &px,
                        s->format->BytesPerPixel);
        }
}

struct KindCase {
    const char* name;
    Uint32 format;
    // PNG's own numbers: 2 is RGB, 3 is palette and 6 is RGB with alpha.
    int colorType;
    bool alphaKept;
};

class PngKinds : public ::testing::TestWithParam<KindCase> {};

}  // namespace

TEST_P(PngKinds, ColourTypeAndPixelsFollowTheSurface) {
    TempFolder dir;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 5, 4, 32, GetParam().format);
    ASSERT_NE(s, nullptr);
    paint(s);
    ASSERT_EQ(savePng(s, dir / "k.png"), 0) << SDL_GetError();
    SDL_FreeSurface(s);
    PngImage png;
    ASSERT_TRUE(png.load(dir / "k.png"));
    EXPECT_EQ(png.colorType, GetParam().colorType);
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.width, 5);
    // Pixel (3, 2) has red 3 * 20 and green 2 * 30, both 60; blue is 77, so swapped red and blue
    // would show.
    EXPECT_TRUE(png.isColor(3, 2, 60, 60, 77));
    // The painted alpha of 200 must survive where it is kept; an image without alpha reads as
    // opaque.
    EXPECT_EQ(png.at(3, 2)[3], GetParam().alphaKept ? 200 : 255);
}

// RGB888 uses four bytes per pixel but has no alpha, so it must still give plain RGB. ARGB8888 has
// alpha, but not in the byte order that PNG stores.
INSTANTIATE_TEST_SUITE_P(
    Table, PngKinds,
    ::testing::Values(KindCase{"RgbaBytesAsTheyStand", SDL_PIXELFORMAT_RGBA32, 6, true},
                      KindCase{"WindowLayoutThroughTemporaryCopy", SDL_PIXELFORMAT_RGB888, 2, false},
                      KindCase{"RgbBytes", SDL_PIXELFORMAT_RGB24, 2, false},
                      KindCase{"AlphaInOtherByteOrder", SDL_PIXELFORMAT_ARGB8888, 6, true}),
    caseName<KindCase>);

TEST(PngWriter, SurfaceHolderKindsGiveRgbaAndRgb) {
    TempFolder dir;
    XSurface holder;
    ASSERT_TRUE(holder.create(3, 2, true));
    EXPECT_EQ(holder.get()->format->Amask, 0xFF000000u);
    ASSERT_EQ(holder.save(dir / "a.png"), 0);
    // The same holder is filled again, so create must replace the surface it already has.
    ASSERT_TRUE(holder.create(3, 2, false));
    EXPECT_EQ(holder.get()->format->BitsPerPixel, 24);
    ASSERT_EQ(holder.save(dir / "b.png"), 0);
    PngImage a, b;
    ASSERT_TRUE(a.load(dir / "a.png"));
    ASSERT_TRUE(b.load(dir / "b.png"));
    EXPECT_EQ(a.colorType, 6);
    EXPECT_EQ(b.colorType, 2);
}

TEST(PngWriter, PaletteWithColourKeyWritesTransparencyUpToTheKey) {
    TempFolder dir;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 1, 8, SDL_PIXELFORMAT_INDEX8);
    ASSERT_NE(s, nullptr);
    SDL_Color colors[6] = {{0, 0, 0, 255},  {10, 0, 0, 255},   {0, 20, 0, 255},
                           {0, 0, 30, 255}, {40, 40, 40, 255}, {9, 9, 9, 255}};
    SDL_SetPaletteColors(s->format->palette, colors, 0, 6);
    // Pixel x gets palette index x + 1, so the four pixels use indices 1 to 4 and index 0 stays
    // unused.
    for (int x = 0; x < 4; ++x) static_cast<Uint8*>(s->pixels)[x] = static_cast<Uint8>(x + 1);
    ASSERT_EQ(savePng(s, dir / "plain.png"), 0);
    // The plain file has to be saved first, because the key stays on the surface from here on.
    SDL_SetColorKey(s, SDL_TRUE, 3);
    ASSERT_EQ(savePng(s, dir / "keyed.png"), 0);
    SDL_FreeSurface(s);
    PngImage plain, keyed;
    ASSERT_TRUE(plain.load(dir / "plain.png"));
    ASSERT_TRUE(keyed.load(dir / "keyed.png"));
    EXPECT_EQ(plain.colorType, 3);
    EXPECT_EQ(std::count(plain.chunks.begin(), plain.chunks.end(), "tRNS"), 0);
    // The list holds one alpha for each index from 0 to the key: 0 to 2 are opaque and 3 is
    // transparent. Later palette entries need none, as PNG takes them as opaque.
    EXPECT_EQ(keyed.trns, (std::vector<std::uint8_t>{255, 255, 255, 0}));
    EXPECT_TRUE(keyed.isColor(0, 0, 10, 0, 0));
    EXPECT_EQ(keyed.at(2, 0)[3], 0) << "the key's pixels are transparent";
}

struct LevelCase {
    const char* name;
    int level;
    int zlibLevelBits;  // 0 fastest/stored, 2 default, 3 best
};

class PngCompression : public ::testing::TestWithParam<LevelCase> {};

TEST_P(PngCompression, LevelReachesTheCompressor) {
    TempFolder dir;
    XSurface holder;
    ASSERT_TRUE(holder.create(16, 16, false));
    paint(holder.get());
    ASSERT_EQ(savePng(holder.get(), dir / "c.png", GetParam().level), 0);
    // The header bits show the level zlib was given, which the size of such a small image would
    // not show reliably.
    EXPECT_EQ(zlibLevelBits(dir / "c.png"), GetParam().zlibLevelBits);
}

// Level -1 asks for zlib's default. Values above nine are cut to nine, so 12 gives the same bits
// as 9.
INSTANTIATE_TEST_SUITE_P(Table, PngCompression,
                         ::testing::Values(LevelCase{"Stored", 0, 0}, LevelCase{"Default", -1, 2},
                                           LevelCase{"Best", 9, 3}, LevelCase{"AboveNineActsAsNine", 12, 3}),
                         caseName<LevelCase>);

TEST(PngWriter, FailuresReturnMinusOne) {
    TempFolder dir;
    EXPECT_EQ(writePng(nullptr, nullptr, -1), -1);
    XSurface holder;
    ASSERT_TRUE(holder.create(2, 2, true));
    EXPECT_EQ(savePng(holder.get(), dir / "missing/folder/x.png"), -1);
    char tiny[10];
    // The ten bytes hold the eight-byte PNG signature but not what follows, so the write fails
    // partway through.
    SDL_RWops* full = SDL_RWFromMem(tiny, sizeof tiny);
    EXPECT_EQ(writePng(holder.get(), full, -1), -1);
    EXPECT_STREQ(SDL_GetError(), "Unknown error writing PNG");
    // writePng leaves the target open even when it fails; closing it is up to the caller.
    SDL_RWclose(full);
}
