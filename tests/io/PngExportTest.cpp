/*
 * Exports cell images as PNG and XPM and checks the outcome against the cells, against text
 * spelled out here or against a second render of the same picture. The fixtures differ in the
 * options they hand to EngineFixture, which set the fonts and glyph layouts a test runs with. A
 * font set is selected before an image is exported, because the size of a cell in pixels, and so
 * that of the picture, follows from it. Failures are checked through the return value, the message
 * callback, the error log and the missing file. The size limit is also tested on plain numbers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/io/ExportFile.h"
#include "app/io/ImageExport.h"
#include "app/io/PngExport.h"
#include "app/io/XpmExport.h"
#include "engine/Console.h"
#include "engine/XSurface.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/PngCells.h"
#include "tests/support/PngImage.h"

namespace {

// With false the image's own path loses its extension; with true only the name is kept and put
// straight into the base folder, so "sub" drops out. In the last case the dot belongs to the
// folder "my.art": cutting there would give "images/my".
TEST(ExportBaseName, ImagePathOrBaseFolder) {
    EXPECT_EQ(exportBaseName("images/sub/foo.vl", "foo", "images", false), "images/sub/foo");
    EXPECT_EQ(exportBaseName("images/sub/foo.vl", "foo", "images", true), "images/foo");
    EXPECT_EQ(exportBaseName("images/unnamed.vl", "unnamed", "images", false), "images/unnamed");
    EXPECT_EQ(exportBaseName("images/my.art/foo", "foo", "images", false), "images/my.art/foo");
}

class PngExport : public EngineFixture {
protected:
    Options options() const override {
        Options o;
        o.fixtureFonts = true;
        // The order matters: WidePngExport replaces entry 1, the one that holds layout_, and
        // leaves entry 0 as it is.
        o.layouts = {XGlyphLayout(XGlyphLayout::_STANDARD, 16, 16), layout_};
        return o;
    }
    // An image console of the art slot with a few distinct cells.
    Console* makeArt(int w, int h) {
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function has to return a pointer.
        EXPECT_TRUE(engine().selectFontSet(fontSet_, false));
        auto* art = new Console(&root(), w, h, 0, 0, 1, true);
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                // Counting row by row, each third cell is blank: in a 5 x 3 image (3,0) and (1,1)
                // are, while (4,2) counts 14 and gets glyph 71. The colours stay within 0 to 255
                // up to 13 columns and 9 rows, as 255 - 20 * 12 is 15 and 30 * 8 is 240.
                art->putGlyph(x, y, (x + y * w) % 3 == 0 ? 32 : 65 + x + y, XColor(10 * x, 200, 30 * y),
                              XColor(255 - 20 * x, 5 * y, 77), BLEND_SET);
            }
        }
        return art;
    }
    // cw and ch are the size of a whole cell in the picture, so a wide font passes twice the glyph
    // width. The checks are not fatal, so one run names each cell that has wrong pixels.
    void expectCells(const PngImage& png, const Console& art, int cw, int ch) {
        for (int y = 0; y < art.getHeight(); ++y) {
            for (int x = 0; x < art.getWidth(); ++x) {
                const XCell& cell = art.getCell(x, y);
                EXPECT_EQ(wrongCellPixels(png, x, y, cw, ch, XGlyphLayout::imageOf(1, cell.glyph),
                                          cell.glyph == 32, cell.fore, cell.back),
                          0)
                    << "cell " << x << "," << y;
            }
        }
    }
    XGlyphLayout layout_{XGlyphLayout::_STANDARD, 16, 16};
    // The set makeArt() selects by name. A derived fixture changes it in its constructor, before
    // the test body runs.
    std::string fontSet_ = "Fixture 8x12";
};

TEST_F(PngExport, WritesRgbaOfEveryCellAndReports) {
    Console* art = makeArt(5, 3);
    std::vector<std::string> shown;
    // The folder does not exist: the write fails, is logged and is not reported as exported.
    EXPECT_FALSE(exportPng(cellImageOf(art->cells, "pic"), "out/pic",
                           [&](const std::string& t) { shown.push_back(t); }));
    EXPECT_FALSE(std::filesystem::exists("out/pic.png"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Unable to write out/pic.png");
    const std::vector<std::string> errors = messages(JLog::ERROR);
    ASSERT_EQ(errors.size(), 1u);
    // rfind() from position 0 can only match at the start, so this tests a prefix and leaves the
    // reason in the brackets open.
    EXPECT_EQ(errors[0].rfind("Unable to write PNG file: out/pic.png (", 0), 0u) << errors[0];

    // The callback appends, so the failure text has to go before the whole list is compared again.
    shown.clear();
    ASSERT_TRUE(exportPng(cellImageOf(art->cells, "pic"), "pic",
                          [&](const std::string& t) { shown.push_back(t); }));
    EXPECT_EQ(shown, std::vector<std::string>{"Exported pic.png"});
    PngImage png;
    ASSERT_TRUE(png.load("pic.png"));
    // Colour type 6 is RGB with alpha in PNG, here with eight bits a channel.
    EXPECT_EQ(png.colorType, 6);
    EXPECT_EQ(png.bitDepth, 8);
    ASSERT_EQ(png.width, 5 * kGlyphW);
    ASSERT_EQ(png.height, 3 * kGlyphH);
    expectCells(png, *art, kGlyphW, kGlyphH);
}

TEST_F(PngExport, XpmOfOneBlankCellIsOneColourOfTwelveRows) {
    ASSERT_TRUE(engine().selectFontSet(fontSet_, false));
    // Fore and back are the same black, so the picture has one colour whatever the glyph draws.
    CellImage image(1, 1, CellImageCell{32, colorBlack, colorBlack});
    std::vector<std::string> shown;
    ASSERT_TRUE(exportImage(ExportFormat::Xpm, image, {}, "one", [&](const std::string& t) { shown.push_back(t); }));
    EXPECT_EQ(shown, std::vector<std::string>{"Exported one.xpm"});
    std::string want =
        "/* XPM */\r\nstatic char *xpm[] = {\r\n/* columns rows colors chars-per-pixel */\r\n"
        "\"8 12 1 1\",\r\n/* colors */\r\n\"  c #000000\",\r\n/* pixels */";
    // The one colour is spelled as a space, so a row is eight spaces in quotes. The last row has
    // no comma, and the line break stands before each row, which is why the closing line brings
    // its own.
    for (int y = 0; y < 12; ++y) want += std::string("\r\n\"        \"") + (y < 11 ? "," : "");
    EXPECT_EQ(TempFolder::read("one.xpm"), want + "\r\n};");
}

class WidePngExport : public PngExport {
protected:
    // Has to match the quoted name in fontConfig below, or makeArt() finds no such set.
    WidePngExport() { fontSet_ = "Fixture wide"; }
    Options options() const override {
        Options o = PngExport::options();
        o.layouts[1] = XGlyphLayout(XGlyphLayout::_WIDE, 16, 16);
        o.fontConfig = "\"Fixture wide\" fixture8x12 16 16 fixture16x12 16 16 - - 1\n";
        return o;
    }
};

TEST_F(WidePngExport, CountsTheFontSpan) {
    Console* art = makeArt(4, 2);
    // The file is named after the second argument, not after the image's own name "pic". No
    // message callback is given, and the export still has to succeed.
    ASSERT_TRUE(exportPng(cellImageOf(art->cells, "pic"), "wide", {}));
    PngImage png;
    ASSERT_TRUE(png.load("wide.png"));
    ASSERT_EQ(png.width, 4 * 2 * kGlyphW);
    ASSERT_EQ(png.height, 2 * kGlyphH);
    EXPECT_EQ(png.colorType, 6);
    expectCells(png, *art, 2 * kGlyphW, kGlyphH);

    // The XPM counts the span too.
    ASSERT_TRUE(exportImage(ExportFormat::Xpm, cellImageOf(art->cells, "wide"), {}, "wide", {}));
    const std::string xpm = TempFolder::read("wide.xpm");
    // 4 cells of 2 * 8 pixels make 64 columns, 2 rows of 12 make 24. The colour count that follows
    // is left open.
    EXPECT_NE(xpm.find("\r\n\"64 24 "), std::string::npos) << xpm.substr(0, 120);
}

// The band export against the whole-surface export it replaced, on the shipped fonts: pictures of one
// band and of several (a last band shorter than the others), transparent cells among opaque ones, and
// every font set's glyph size.
class BandPngExport : public EngineFixture {
protected:
    Options options() const override {
        Options o;
        o.fontFilter = XFonts::FILTER_KEEP;
        return o;
    }
};

TEST_F(BandPngExport, IsByteForByteTheWholeSurfaceExport) {
    struct Picture {
        const char* name;
        std::int32_t w, h;
    };
    const XFonts& fonts = engine().fonts();
    for (const Picture& p : {Picture{"OneCell", 1, 1}, Picture{"OneBand", 30, 7}, Picture{"ManyBands", 130, 300}}) {
        CellImage image(p.w, p.h);
        // A fixed seed gives the same cells in each run. With a 32-bit unsigned the first step
        // yields 1873839200: glyph 111, fore (132,200,176), and (state >> 13) % 5 is 0, so the
        // single cell of OneCell has a transparent back.
        unsigned state = 99;
        for (CellImageCell& c : image.cells) {
            state = state * 1103515245u + 12345u;
            c.glyph = static_cast<std::int32_t>(state >> 24);
            c.fore = XColor(static_cast<int>(state >> 8) & 255, 200, static_cast<int>(state >> 16) & 255);
            c.back = (state >> 13) % 5 == 0 ? colorKey : XColor(10, static_cast<int>(state >> 4) & 255, 60);
        }
        // The two small pictures go through each font set, the 130 cells wide one through sets 0,
        // 4, 8 and so on.
        for (std::size_t set = 0; set < fonts.sets.size(); set += (p.w > 100 ? 4 : 1)) {
            SCOPED_TRACE(std::string(p.name) + " at " + fonts.sets[set]->name);
            engine().selectFontSet(static_cast<int>(set), false);
            std::string whole;
            std::string bands;
            std::string failure;
            ASSERT_TRUE(wholeSurfacePngOf(image, whole, failure)) << failure;
            ASSERT_TRUE(pngOf(image, bands, failure)) << failure;
            // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure text,
            // which shows the two sizes instead.
            EXPECT_TRUE(whole == bands) << whole.size() << " bytes against " << bands.size();
            // The XPM likewise, against the text of one surface of the whole picture.
            XSurface surface;
            ASSERT_TRUE(renderCellImage(image, false, surface));
            // The pitch goes along with the width because a surface row can take more bytes than
            // its pixels need.
            const ExportText wholeXpm = xpmOf(static_cast<const std::uint8_t*>(surface.get()->pixels), surface.get()->w,
                                              surface.get()->h, static_cast<std::size_t>(surface.get()->pitch));
            const ExportText bandXpm = xpmOfImage(image);
            EXPECT_EQ(wholeXpm.refusal, bandXpm.refusal);
            EXPECT_TRUE(wholeXpm.bytes == bandXpm.bytes) << wholeXpm.bytes.size() << " bytes against " << bandXpm.bytes.size();
        }
    }
}

// The largest image (2500 x 2500 cells, the resize dialog's limit) at the largest shipped font set is
// within the one picture limit of both programs, as PNG and as XPM; a picture beyond it is refused
// before anything is rendered, with a message, and the program goes on.
class LargestPngExport : public EngineFixture {
protected:
    Options options() const override {
        Options o;
        o.fontFilter = XFonts::FILTER_KEEP;  // every shipped set, whatever the test desktop holds
        return o;
    }
};

TEST_F(LargestPngExport, AtTheLargestFontIsWithinTheLimitAndBeyondItRefused) {
    const XFonts& fonts = engine().fonts();
    if (fonts.sets.size() < 2) GTEST_SKIP() << "the shipped fonts are not in this tree";
    // Index of the set with the largest glyph area; among equals the first one stays.
    int largest = 0;
    for (std::size_t i = 0; i < fonts.sets.size(); ++i)
        if (fonts.sets[i]->glyphWidth * fonts.sets[i]->glyphHeight >
            fonts.sets[largest]->glyphWidth * fonts.sets[largest]->glyphHeight)
            largest = static_cast<int>(i);
    engine().selectFontSet(largest, false);
    // Read after the selection, since both follow the selected set.
    const int cw = engine().glyphWidth();
    const int ch = engine().glyphHeight();
    const CellImage image(2500, 2500, CellImageCell{32, colorBlack, XColor(0, 0, 90)});
    EXPECT_EQ(pictureRefusal(2500 * cw, 2500 * ch), "");
    EXPECT_FALSE(refuseTooLarge(image, true, "big.png", "exportPng()", {}, kArtFontSlot, false));
    EXPECT_FALSE(refuseTooLarge(image, false, "big.xpm", "CArt::exportXpm()", {}, kArtFontSlot, false));

    // The fewest cells whose width passes 1000000 pixels: with glyphs 8 wide, 125001 cells make
    // 1000008. A single row leaves the side, not the pixel count, as the limit that is hit.
    const int wide = 1000000 / cw + 1;
    const CellImage beyond(wide, 1, CellImageCell{32, colorBlack, XColor(0, 0, 90)});
    for (const char* format : {"png", "xpm"}) {
        SCOPED_TRACE(format);
        std::vector<std::string> shown;
        const ExportMessage show = [&](const std::string& t) { shown.push_back(t); };
        EXPECT_FALSE(std::string(format) == "png" ? exportPng(beyond, "wide", show) : exportXpm(beyond, "wide", show));
        EXPECT_EQ(shown, std::vector<std::string>{"Unable to export: picture too large"});
        EXPECT_FALSE(std::filesystem::exists(std::string("wide.") + format));
        // back() takes the newest error, which holds even if the one of the format before is still
        // listed. The assertion above it keeps back() off an empty vector.
        const std::vector<std::string> errors = messages(JLog::ERROR);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.back().rfind("Unable to export wide." + std::string(format) + ": picture too large (" +
                                          std::to_string(static_cast<std::int64_t>(wide) * cw) + "x" +
                                          std::to_string(ch) + " pixels has a side longer than 1000000 pixels)",
                                      0),
                  0u)
            << errors.back();
    }

    // Still running: the next frames draw, and a small image exports at the same font.
    runFrames(2);
    EXPECT_TRUE(exportPng(CellImage(3, 2, CellImageCell{32, colorBlack, XColor(0, 0, 90)}), "small", {}));
    PngImage png;
    ASSERT_TRUE(png.load("small.png"));
    EXPECT_EQ(png.width, 3 * cw);
}

struct RefusalCase {
    const char* name;
    // 64 bits, because a product such as 100000 * 100000 does not fit into 32.
    std::int64_t width, height;
    std::string refusal;
};

class PictureLimit : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PictureLimit, IsTheSameForEveryPixelExport) {
    EXPECT_EQ(pictureRefusal(GetParam().width, GetParam().height), GetParam().refusal);
}

// An empty refusal means the size is accepted. 50000 x 90000 is 4500000000 pixels, more than 32
// bits hold but under 8589934592, and a side of exactly 1000000 still passes. 1000001 x 2 fails by
// its side alone, 100000 x 100000 by its pixel count alone.
INSTANTIATE_TEST_SUITE_P(
    Table, PictureLimit,
    ::testing::Values(RefusalCase{"LargestImageAtTheLargestFont", 50000, 90000, ""},
                      RefusalCase{"TallestSide", 4, 1000000, ""},
                      RefusalCase{"SideTooLong", 1000001, 2, "1000001x2 pixels has a side longer than 1000000 pixels"},
                      RefusalCase{"TooManyPixels", 100000, 100000,
                                  "100000x100000 pixels are more than the 8589934592 pixels a picture may have"},
                      RefusalCase{"Empty", 0, 5, "0x5 pixels is no picture"}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
