/*
 * Tests turning text and PNG pictures into cell images, first in memory and then on files.
 * textToCells and pixelsToCells get data built here, so the choice of glyphs and colours is
 * checked without any file; pngCellSize gets names only. The ConversionFiles tests then write
 * inputs under images/, call txt2vl or png2vl, and read the resulting .vl file back with
 * readVlFile. Refusals are checked by the false return and the ERROR line handed back.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/document/VlFormat.h"
#include "app/io/Conversions.h"
#include "engine/PngWriter.h"
#include "tests/io/AnsiTestSupport.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/HostilePng.h"
#include "tests/support/ScopedLog.h"

using ansitest::logContains;

namespace {

const XColor kRed(200, 0, 0);
// writePng paints with the same blue and white, so cells read back from a file can be compared
// with these.
const XColor kBlue(0, 0, 255);
const XColor kWhite(255, 255, 255);

// ---- Text ----

struct TextCase {
    const char* name;
    std::string bytes;
    int width, height;
    std::vector<std::vector<int>> glyphs;  // rows
};

class TextCells : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextCells, BlackOnWhiteOneGlyphPerByte) {
    ScopedLog log;
    const CellImage image = textToCells(GetParam().bytes);
    ASSERT_EQ(image.width, GetParam().width);
    ASSERT_EQ(image.height, GetParam().height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            EXPECT_EQ(image.at(x, y).glyph,
                      GetParam().glyphs[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                << x << "," << y;
            EXPECT_EQ(image.at(x, y).fore, colorBlack);
            EXPECT_EQ(image.at(x, y).back, colorWhite);
        }
    }
}

// A line end at the very end of the text opens no further row, so the first case has 2 rows; "Hi"
// is padded with a space to the longest line, 3. Byte 0xb0 must come out as 176, not as a negative
// char. Bare line ends give rows of width 0.
INSTANTIATE_TEST_SUITE_P(
    Table, TextCells,
    ::testing::Values(TextCase{"TwoLines", "Hi\r\na b\r\n", 3, 2, {{72, 105, 32}, {97, 32, 98}}},
                      TextCase{"HighByte", "\xb0", 1, 1, {{176}}},
                      TextCase{"EmptyLinesOnly", "\n\n\n", 0, 3, {{}, {}, {}}},
                      TextCase{"LastLineWithoutEnd", "a\nbcd", 3, 2, {{97, 32, 32}, {98, 99, 100}}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// ---- PNG ----

struct SizeCase {
    const char* name;
    std::string file;
    XPoint size;
    bool warned;
};

class PngCellSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PngCellSize, FromTheName) {
    ScopedLog log;
    EXPECT_EQ(pngCellSize(GetParam().file), GetParam().size);
    EXPECT_EQ(logContains(log.log(), "WARNING: Cell size in file name"), GetParam().warned);
}

// Names without an underscore, two parts around an x and an extension, in that order, count as
// having no size and give 1x1 silently. Once that shape is there, a zero or a non-number still
// gives 1x1, but with a warning. In a_1x1_16x16.png the last underscore decides.
INSTANTIATE_TEST_SUITE_P(Table, PngCellSize,
                         ::testing::Values(SizeCase{"Given", "map_8x12.png", {8, 12}, false},
                                           SizeCase{"NoPattern", "box_art.png", {1, 1}, false},
                                           SizeCase{"DotBeforeSize", "a.b_8x8", {1, 1}, false},
                                           SizeCase{"CrossBeforeUnderscore", "x_8.png", {1, 1}, false},
                                           SizeCase{
                                               "LastOccurrencesCount", "a_1x1_16x16.png", {16, 16}, false},
                                           SizeCase{"ZeroWidth", "a_0x8.png", {1, 1}, true},
                                           SizeCase{"NotANumber", "tiles_axb.png", {1, 1}, true}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A picture of w x h pixels in `back` with the pixels of `ink` set to `fore`.
PixelPicture picture(int w, int h, const XColor& back, const std::vector<XPoint>& ink = {},
                     const XColor& fore = kWhite) {
    PixelPicture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(static_cast<std::size_t>(w * h), back);
    for (const XPoint& i : ink) p.pixels[static_cast<std::size_t>(i.y * w + i.x)] = fore;
    return p;
}

TEST(PixelCells, OneColourBlockIsASpaceOtherwiseTheFirstDifferentColour) {
    PixelPicture p = picture(4, 2, kBlue, {{3, 1}});
    p.pixels[2] = kRed;  // block 1: red on top, then white before blue in reading order
    p.pixels[3] = kRed;
    p.pixels[6] = kWhite;
    // Blocks of 2 x 2 cut the picture in two: the left one holds indices 0, 1, 4, 5 and the right
    // one 2, 3, 6, 7.
    const CellImage image = pixelsToCells(p, 2, 2, false);
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 1);
    EXPECT_EQ(image.at(0, 0), (CellImageCell{32, colorBlack, kBlue}));
    // Red is the block's first pixel and becomes the back; index 6 is the first pixel that
    // differs, so white becomes the fore. Without unique glyphs a mixed block is a question mark
    // (63).
    EXPECT_EQ(image.at(1, 0), (CellImageCell{63, kWhite, kRed}));
}

// One column of `blocks` blocks of 8 x 1 pixels; block b shows pattern b % period in binary.
PixelPicture patternStrip(int blocks, int period) {
    PixelPicture p = picture(8, blocks, colorBlack);
    for (int b = 0; b < blocks; ++b) {
        // With seven pattern bits, a period of 128 keeps up to 128 blocks distinct, while a period
        // of 1 leaves every block black.
        const int pattern = b % period;
        // The top-left pixel stays black so the back colour is black; bits 1..7 carry the pattern.
        for (int bit = 0; bit < 7; ++bit) {
            if ((pattern >> bit) & 1) p.pixels[static_cast<std::size_t>(b * 8 + bit + 1)] = kWhite;
        }
    }
    return p;
}

struct UniqueCase {
    const char* name;
    int row;  // the block (one per row) whose glyph is checked
    int glyph;
};

class UniqueGlyphs : public ::testing::TestWithParam<UniqueCase> {};

TEST_P(UniqueGlyphs, PatternsInOrderOfAppearance) {
    // 120 distinct patterns once each, then pattern 5 fifty more times: it becomes ".".
    PixelPicture p = patternStrip(120, 128);
    // Period 1 gives 50 black blocks; the loop then paints pattern 5 (bits 0 and 2) into pixels 1
    // and 3 of each row, as patternStrip would.
    PixelPicture extra = patternStrip(50, 1);
    for (int b = 0; b < 50; ++b) {
        for (int bit = 0; bit < 7; ++bit) {
            if ((5 >> bit) & 1) extra.pixels[static_cast<std::size_t>(b * 8 + bit + 1)] = kWhite;
        }
    }
    p.pixels.insert(p.pixels.end(), extra.pixels.begin(), extra.pixels.end());
    p.height += 50;
    const CellImage image = pixelsToCells(p, 8, 1, true);
    ASSERT_EQ(image.height, 170);
    EXPECT_EQ(image.at(0, GetParam().row).glyph, GetParam().glyph);
}

// Numbers follow first appearance: rows 0 to 30 take 1 to 31, and the next 80 patterns take
// numbers from 128 to 255, with gaps. After these 111 patterns, new ones get a question mark.
// Pattern 5 becomes a dot, yet its number 6 isn't handed on, since row 30 still has 31. Row 150 is
// one of the repeats, which start at row 120. The all-black first block is numbered too instead of
// becoming a space.
INSTANTIATE_TEST_SUITE_P(Table, UniqueGlyphs,
                         ::testing::Values(UniqueCase{"First", 0, 1}, UniqueCase{"Second", 1, 2},
                                           UniqueCase{"ThirtyFirst", 30, 31},
                                           UniqueCase{"ThirtySecond", 31, 128},
                                           UniqueCase{"HundredEleventh", 110, 255},
                                           UniqueCase{"HundredTwelfthIsQuestionMark", 111, 63},
                                           UniqueCase{"LaterStillQuestionMark", 119, 63},
                                           UniqueCase{"MostFrequentIsDot", 5, 46},
                                           UniqueCase{"ItsRepeatsToo", 150, 46}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(UniqueGlyphsOrder, ColumnByColumnAndTiesToTheFirst) {
    // 2 x 2 blocks of 8 x 1 pixels; in reading order P0 P1 / P2 P2, column by column P0 P2 P1 P2.
    PixelPicture p = picture(16, 2, colorBlack);
    p.pixels[8 + 1] = kWhite;       // P1 at column 1, row 0
    p.pixels[16 + 2] = kWhite;      // P2 at column 0, row 1
    p.pixels[16 + 8 + 2] = kWhite;  // P2 at column 1, row 1
    const CellImage twice = pixelsToCells(p, 8, 1, true);
    EXPECT_EQ(twice.at(0, 0).glyph, 1);
    // Going down column 0 first, P0 is number 1, P2 is 2 and P1 is 3; 2 stays unused because P2
    // becomes the dot.
    EXPECT_EQ(twice.at(1, 0).glyph, 3);
    EXPECT_EQ(twice.at(0, 1).glyph, 46);  // P2, the most frequent
    EXPECT_EQ(twice.at(1, 1).glyph, 46);
    // Every pattern once: the first position wins the tie.
    p.pixels[16 + 8 + 2] = colorBlack;
    p.pixels[16 + 8 + 3] = kWhite;
    const CellImage once = pixelsToCells(p, 8, 1, true);
    // All four counts are 1, so the dot goes to the block at (0, 0) and the rest keep 2, 3 and 4,
    // column by column.
    EXPECT_EQ(once.at(0, 0).glyph, 46);
    EXPECT_EQ(once.at(0, 1).glyph, 2);
    EXPECT_EQ(once.at(1, 0).glyph, 3);
    EXPECT_EQ(once.at(1, 1).glyph, 4);
}

// ---- The conversions on files ----

class ConversionFiles : public EngineFixture {
protected:
    Options options() const override {
        Options o;
        o.fixtureFonts = true;
        return o;
    }
    // Saves a blue picture with single white pixels as PNG. It returns void because ASSERT_EQ
    // can't be used in a function that returns a value.
    void writePng(const std::string& path, int w, int h, const std::vector<XPoint>& ink = {}) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 255, 255));
        for (const XPoint& i : ink) {
            SDL_Rect r{i.x, i.y, 1, 1};
            SDL_FillRect(s, &r, SDL_MapRGBA(s->format, 255, 255, 255, 255));
        }
        std::filesystem::create_directories("images");
        ASSERT_EQ(savePng(s, path), 0);
        SDL_FreeSurface(s);
    }
    VlReadResult read(const std::string& path) {
        VlReadResult r;
        // EXPECT rather than ASSERT, as this function returns a value.
        EXPECT_TRUE(readVlFile(path, 256, r, "test")) << path;
        return r;
    }
};

TEST_F(ConversionFiles, TextNamesWithAndWithoutExtension) {
    folder().write("images/logo.txt", "Hi\r\na b\r\n");
    for (const std::string name : {"logo", "logo.txt"}) {
        // Without this the second round could pass on the file left by the first.
        std::filesystem::remove("images/logo.vl");
        EXPECT_TRUE(txt2vl(name)) << name;
        const VlReadResult r = read("images/logo.vl");
        ASSERT_EQ(r.layers.size(), 1u);
        EXPECT_EQ(r.layers[0].width(), 3);
        EXPECT_EQ(r.layers[0].height(), 2);
        EXPECT_EQ(r.layers[0](1, 0).glyph, 105);
        EXPECT_EQ(r.layers[0](2, 1).glyph, 98);
        EXPECT_EQ(r.layers[0](0, 0).back, colorWhite);
    }
    EXPECT_TRUE(txt2vl(""));  // nothing asked, nothing done
}

struct FailureCase {
    const char* name;
    std::string file, content;  // written under images/ when file is not empty
    bool png;
    std::string argument;
    std::string error;  // the ERROR line handed back
};

std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// ConversionFiles already brings the gtest test class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class ConversionFailures : public ConversionFiles, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ConversionFailures, ReportedAndNothingWritten) {
    const FailureCase& c = GetParam();
    // An empty file name writes nothing, which is how the missing-input cases come about.
    if (!c.file.empty()) folder().write("images/" + c.file, c.content);
    std::string failure;
    const bool ok = c.png ? png2vl(c.argument, false, &failure) : txt2vl(c.argument, &failure);
    EXPECT_FALSE(ok);
    EXPECT_EQ(failure, c.error);
    // The output name is the argument up to its first dot; with no dot, find gives npos and substr
    // keeps the whole name.
    EXPECT_FALSE(std::filesystem::exists("images/" + c.argument.substr(0, c.argument.find('.')) + ".vl"));
}

// The messages are compared in full. The huge PNG is only a signature and the start of a header,
// its length given as 29 because the bytes contain zeros. Its sides read 65536 each, so the
// refusal has to come from the header, before any pixels are needed. In 32 bits the product 65536
// x 65536 would wrap to 0 and pass the limit.
INSTANTIATE_TEST_SUITE_P(
    Table, ConversionFailures,
    ::testing::Values(
        FailureCase{"MissingText", "", "", false, "none",
                    "ERROR: Unable to open images/none.txt, quitting | txt2vl()"},
        FailureCase{"EmptyText", "empty.txt", "", false, "empty",
                    "ERROR: No data found in images/empty.txt, quitting | txt2vl()"},
        // Only empty lines: an image without cells, which no reader opens.
        FailureCase{"OnlyEmptyLines", "blank.txt", "\n\n\r\n", false, "blank",
                    "ERROR: No data found in images/blank.txt, quitting | txt2vl()"},
        // Taller than the largest image the editor opens.
        FailureCase{
            "TallerThanTheEditorOpens", "tall.txt", repeated("x\n", 2501), false, "tall",
            "ERROR: Image too large to convert: images/tall.txt (1x2501 cells, at most 2500 a side) | "
            "txt2vl()"},
        FailureCase{
            "WiderThanTheEditorOpens", "wide.txt", std::string(3000, 'w'), false, "wide",
            "ERROR: Image too large to convert: images/wide.txt (3000x1 cells, at most 2500 a side) | "
            "txt2vl()"},
        FailureCase{"MissingPng", "", "", true, "none",
                    "ERROR: Unable to open images/none.png, quitting | png2vl()"},
        FailureCase{"UndecodablePng", "bad.png", "not a picture", true, "bad",
                    "ERROR: Unable to decode images/bad.png as PNG (not a PNG file (no PNG signature)) | png2vl()"},
        FailureCase{"PngEndsAfterAText", "text.png", hostilepng::endsAfterText(), true, "text",
                    "ERROR: Unable to decode images/text.png as PNG (the data ends inside a chunk) | png2vl()"},
        FailureCase{
            "ForgedHugePng", "huge.png",
            std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\0\0\0\x01\0\0\x08\x02\0\0\0", 29), true,
            "huge",
            "ERROR: Picture too large to convert: images/huge.png (65536x65536 pixels, at most 16777216) | "
            "png2vl()"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(ConversionFiles, PngSizeMustDivideByTheCellSize) {
    // 24 x 16 pixels make 3 x 2 cells of 8 x 8, and the pixel at (9, 3) falls into column 1 (9 /
    // 8) of row 0.
    writePng("images/tiles_8x8.png", 24, 16, {{9, 3}});
    EXPECT_TRUE(png2vl("tiles_8x8", false));
    const VlReadResult r = read("images/tiles_8x8.vl");
    ASSERT_EQ(r.layers.size(), 1u);
    EXPECT_EQ(r.layers[0].width(), 3);
    EXPECT_EQ(r.layers[0].height(), 2);
    EXPECT_EQ(r.layers[0](1, 0).glyph, 63);
    EXPECT_EQ(r.layers[0](1, 0).fore, kWhite);
    EXPECT_EQ(r.layers[0](1, 0).back, kBlue);
    EXPECT_EQ(r.layers[0](0, 0).glyph, 32);

    // 16 divides by 8 but 20 leaves 4 pixels over; one bad side is enough for a refusal.
    writePng("images/odd_8x8.png", 20, 16);
    std::string failure;
    EXPECT_FALSE(png2vl("odd_8x8.png", false, &failure));
    EXPECT_EQ(
        failure,
        "ERROR: \"odd_8x8.png\" image dimensions are not a multiple of filename-specified character size "
        "(8x8) | png2vl()");
    EXPECT_FALSE(std::filesystem::exists("images/odd_8x8.vl"));
}

TEST_F(ConversionFiles, ZeroCellSizeFallsBackToPixels) {
    writePng("images/a_0x8.png", 3, 2);
    EXPECT_TRUE(png2vl("a_0x8", false));
    EXPECT_TRUE(
        logged("Cell size in file name \"a_0x8.png\" is not a positive number (0x8), using 1x1 | png2vl()"));
    EXPECT_EQ(read("images/a_0x8.vl").layers[0].width(), 3);
}

TEST_F(ConversionFiles, TooManyCellsRefused) {
    // Height and width each fit, the product does not.
    std::string line(2100, 'x');
    std::string text;
    // 2100 is under the side limit of 2500, but 2100 x 2100 = 4410000 is over 4194304.
    for (int i = 0; i < 2100; ++i) text += line + "\n";
    folder().write("images/wide.txt", text);
    std::string failure;
    EXPECT_FALSE(txt2vl("wide", &failure));
    EXPECT_EQ(failure,
              "ERROR: Image too large to convert: images/wide.txt (2100x2100 cells, at most 4194304) | "
              "txt2vl()");
    // The largest image the editor opens converts.
    std::string tallest;
    for (int i = 0; i < 2500; ++i) tallest += "x\n";
    folder().write("images/tallest.txt", tallest);
    EXPECT_TRUE(txt2vl("tallest"));
}

}  // namespace
