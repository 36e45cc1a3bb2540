/*
 * Exports small consoles as PNG and XPM files and checks what was written against the cells it
 * came from. One fixture supplies fonts and layouts, draws a console from formulas of x and y, and
 * compares a loaded PNG with that console cell by cell. The font set has to be selected before an
 * export, since pixel sizes follow from it. A second fixture swaps in a font set of double width
 * and reuses the same helpers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/io/ExportFile.h"
#include "app/io/ImageExport.h"
#include "app/io/PngExport.h"
#include "engine/Console.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/PngCells.h"
#include "tests/support/PngImage.h"

namespace {

// The last flag drops subfolders: "images/sub/foo.vl" gives "images/sub/foo" without it and
// "images/foo" with it. In the last case the dot belongs to a folder, so it must not be cut off
// like an extension.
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
        // The order matters: the wide fixture replaces the entry at index 1 and leaves index 0
        // alone.
        o.layouts = {XGlyphLayout(XGlyphLayout::_STANDARD, 16, 16), layout_};
        return o;
    }
    // An image console of the art slot with a few distinct cells.
    Console* makeArt(int w, int h) {
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(engine().selectFontSet(fontSet_, false));
        auto* art = new Console(&root(), w, h, 0, 0, 1, true);
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                // Every third cell in row-major order is blank (glyph 32), the others count up
                // from 65: in a console five wide, (1,0) gets 66 and (3,0) gets 32. The colour
                // components stay within 0 to 255 up to x = 12 and y = 8.
                art->putGlyph(x, y, (x + y * w) % 3 == 0 ? 32 : 65 + x + y, XColor(10 * x, 200, 30 * y),
                              XColor(255 - 20 * x, 5 * y, 77), BLEND_SET);
            }
        }
        return art;
    }
    // The caller passes the pixel size of a whole cell, so a font spanning two glyph widths needs
    // twice the glyph width here.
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
    // Comparing rfind at position 0 tests for a prefix; the text after the bracket is left open.
    EXPECT_EQ(errors[0].rfind("Unable to write PNG file: out/pic.png (", 0), 0u) << errors[0];

    // The failure message would otherwise still stand before the success message.
    shown.clear();
    ASSERT_TRUE(exportPng(cellImageOf(art->cells, "pic"), "pic",
                          [&](const std::string& t) { shown.push_back(t); }));
    EXPECT_EQ(shown, std::vector<std::string>{"Exported pic.png"});
    PngImage png;
    ASSERT_TRUE(png.load("pic.png"));
    // In PNG, colour type 6 is RGB with alpha, here with 8 bits per channel.
    EXPECT_EQ(png.colorType, 6);
    EXPECT_EQ(png.bitDepth, 8);
    ASSERT_EQ(png.width, 5 * kGlyphW);
    ASSERT_EQ(png.height, 3 * kGlyphH);
    expectCells(png, *art, kGlyphW, kGlyphH);
}

TEST_F(PngExport, XpmOfOneBlankCellIsOneColourOfTwelveRows) {
    ASSERT_TRUE(engine().selectFontSet(fontSet_, false));
    // Black on black leaves a single colour, whose key is a space, so each pixel row is eight
    // spaces in quotes.
    CellImage image(1, 1, CellImageCell{32, colorBlack, colorBlack});
    std::vector<std::string> shown;
    ASSERT_TRUE(exportImage(ExportFormat::Xpm, image, {}, "one", [&](const std::string& t) { shown.push_back(t); }));
    EXPECT_EQ(shown, std::vector<std::string>{"Exported one.xpm"});
    std::string want =
        "/* XPM */\r\nstatic char *xpm[] = {\r\n/* columns rows colors chars-per-pixel */\r\n"
        "\"8 12 1 1\",\r\n/* colors */\r\n\"  c #000000\",\r\n/* pixels */";
    for (int y = 0; y < 12; ++y) want += std::string("\r\n\"        \"") + (y < 11 ? "," : "");
    EXPECT_EQ(TempFolder::read("one.xpm"), want + "\r\n};");
}

class WidePngExport : public PngExport {
protected:
    // Set in the constructor, so it is in place before a test body calls makeArt.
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
    // Four cells of 2 * 8 pixels are 64 columns and two of 12 are 24 rows. The colour count that
    // follows is not compared.
    EXPECT_NE(xpm.find("\r\n\"64 24 "), std::string::npos) << xpm.substr(0, 120);
}

}  // namespace
