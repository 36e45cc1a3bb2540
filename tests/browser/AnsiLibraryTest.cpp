// ANSI art files in the library: the scan imports each one, writes its .vl twin and lists it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "app/io/BinFormat.h"
#include "app/io/TextModeColors.h"
#include "app/io/XBinFormat.h"
#include "tests/browser/BrowserTestSupport.h"

namespace fs = std::filesystem;
using browsertest::BrowserUi;

namespace {

// Builds on the headless panel fixture. Each test writes source files first and then calls scan(),
// which makes a new panel over the folder.
class AnsiLibrary : public BrowserUi {
protected:
    // Reads the first n glyphs of row y from the entry's first parked layer. at(0) throws while no
    // layers are parked, so an entry whose cells are still on disk needs loadParkedCells() first.
    std::string rowGlyphs(const CPathButton* e, int y, int n) {
        std::string out;
        for (int x = 0; x < n; ++x) out += static_cast<char>(e->entry.parkedLayers.at(0)(x, y).glyph);
        return out;
    }
};

TEST_F(AnsiLibrary, ImportsWritesTheTwinAndListsIt) {
    // Two text lines, then 0x1a, which ends the picture: the SAUCE bytes after it must not turn
    // into cells.
    const std::string source = "\x1b[1;31mHi\r\n\x1b[0;44mthere\r\n\x1a" "SAUCE00 trailing record";
    folder().write("images/art/logo.ans", source);
    folder().write("images/LOUD.ANS", "caps");
    CImages& p = scan();
    CPathButton* logo = entry("logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->imagePath(), "images/art/logo.vl");
    EXPECT_TRUE(fs::exists("images/art/logo.vl"));
    EXPECT_EQ(folder().read(folder() / "images/art/logo.ans"), source);  // the source is left as it was
    ASSERT_TRUE(logo->entry.loadParkedCells());
    ASSERT_EQ(logo->entry.parkedLayers.size(), 1u);
    // The longest line has five characters, yet the layer is 80 wide. The line break after "there"
    // adds no third row.
    EXPECT_EQ(logo->entry.parkedLayers[0].width(), 80);
    EXPECT_EQ(logo->entry.parkedLayers[0].height(), 2);
    EXPECT_EQ(rowGlyphs(logo, 0, 3), "Hi ");
    EXPECT_EQ(rowGlyphs(logo, 1, 5), "there");
    // Bold plus red (1;31) gives the bright red. On the second line, 0 resets that before 44 sets
    // the blue background.
    EXPECT_EQ(logo->entry.parkedLayers[0](0, 0).fore, XColor(255, 85, 85));
    EXPECT_EQ(logo->entry.parkedLayers[0](0, 1).back, XColor(0, 0, 170));
    ASSERT_NE(entry("LOUD"), nullptr);
    EXPECT_TRUE(fs::exists("images/LOUD.vl"));
    EXPECT_TRUE(logged("Converting to .vl format: images/art/logo.ans"));
    EXPECT_EQ(p.imageCount(), 3);  // the start-up entry, LOUD and logo, each listed once
}

TEST_F(AnsiLibrary, XBinAndBinPicturesAreImportedToo) {
    CellImage xb(3, 2, CellImageCell{'x', kPcColors[12], kPcColors[1]});
    // The odd cell sits in the last column and row, so a picture cut short or transposed shows up.
    // Its colour parts 4, 8 and 12 are 1, 2 and 3 times four, which a 6-bit palette holds exactly.
    xb.at(2, 1) = CellImageCell{'y', XColor(4, 8, 12), kPcColors[15]};
    folder().write("images/pic.xb", encodeXBin(xb));
    // A .bin file has no header to state its width, so the picture is made at the default one.
    CellImage bin(kBinDefaultWidth, 2, CellImageCell{'b', kPcColors[14], kPcColors[4]});
    folder().write("images/deep/CAPS.BIN", encodeBin(bin));
    // Starts like an XBin file, but has "?" where the header's fifth byte is 0x1a.
    folder().write("images/bad.xb", "XBIN?");
    folder().write("images/none.bin", "");
    CImages& p = scan();
    EXPECT_EQ(p.imageCount(), 3);  // the start-up entry, pic and CAPS
    for (const auto& [name, twin, image] : {std::tuple{"pic", "images/pic.vl", &xb},
                                            std::tuple{"CAPS", "images/deep/CAPS.vl", &bin}}) {
        SCOPED_TRACE(name);
        CPathButton* e = entry(name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->imagePath(), twin);
        EXPECT_TRUE(fs::exists(twin));
        ASSERT_TRUE(e->entry.loadParkedCells());
        const ImageLayer& layer = e->entry.parkedLayers.at(0);
        // The sizes must match before the loops, which index both pictures by the source's width
        // and height.
        ASSERT_EQ(layer.width(), image->width);
        ASSERT_EQ(layer.height(), image->height);
        for (int x = 0; x < image->width; ++x) {
            for (int y = 0; y < image->height; ++y) {
                EXPECT_EQ(layer(x, y).glyph, image->at(x, y).glyph);
                EXPECT_EQ(layer(x, y).fore, image->at(x, y).fore);
                EXPECT_EQ(layer(x, y).back, image->at(x, y).back);
            }
        }
    }
    EXPECT_FALSE(fs::exists("images/bad.vl"));
    EXPECT_FALSE(fs::exists("images/none.vl"));
    EXPECT_TRUE(logged("Not an XBin file (no \"XBIN\" header): images/bad.xb | CPathButton::initXBinImport()"));
    EXPECT_TRUE(logged("File empty, ignoring: images/none.bin | CPathButton::initBinImport()"));
}

TEST_F(AnsiLibrary, ATwinAlreadyThereIsNotImportedAgain) {
    writeImage("images/logo.vl", 66);
    folder().write("images/logo.ans", "new text");
    scan();
    ASSERT_TRUE(entry("logo")->entry.loadParkedCells());
    // 66 is the glyph of the existing twin; an import would have put "n" (110) there.
    EXPECT_EQ(browsertest::firstGlyph(entry("logo")->entry.parkedLayers), 66);
    EXPECT_FALSE(logged("Converting to .vl format: images/logo.ans"));
}

// One refused file: name becomes the test's suffix, bytes the content of bad.ans, and logged the
// message expected from the scan.
struct LeftOutCase {
    const char* name;
    std::string bytes;
    std::string logged;
};

class AnsiLibraryLeftOut : public AnsiLibrary, public ::testing::WithParamInterface<LeftOutCase> {};

TEST_P(AnsiLibraryLeftOut, NotListedAndNothingWritten) {
    folder().write("images/bad.ans", GetParam().bytes);
    CImages& p = scan();
    // The one image left is the start-up entry.
    EXPECT_EQ(p.imageCount(), 1);
    EXPECT_FALSE(fs::exists("images/bad.vl"));
    EXPECT_TRUE(logged(GetParam().logged));
}

// The cases are a screen clear after text has been drawn, no bytes at all, and 0x1a as the very
// first byte, which leaves no picture before it.
INSTANTIATE_TEST_SUITE_P(
    Table, AnsiLibraryLeftOut,
    ::testing::Values(
        LeftOutCase{"Animated", "frame 1\x1b[2Jframe 2",
                    "Suspected animated .ans file, aborting | CPathButton::initAnsImport()"},
        LeftOutCase{"Empty", "", "File empty, ignoring | CPathButton::initAnsImport()"},
        LeftOutCase{"SubFirst", "\x1a" "SAUCE00", "File empty, ignoring | CPathButton::initAnsImport()"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(AnsiLibrary, AHundredMegabyteFileIsRefusedUnread) {
    folder().write("images/huge.ans", "");
    // 100 << 20 is 104857600 bytes, well over the limit of 16777216 named in the message.
    fs::resize_file(folder() / "images/huge.ans", 100ull << 20);  // sparse: costs no disk
    CImages& p = scan();
    EXPECT_EQ(p.imageCount(), 1);
    EXPECT_TRUE(logged("File too large to import: images/huge.ans (104857600 bytes, at most 16777216) | "
                       "CPathButton::initAnsImport()"));
}

TEST_F(AnsiLibrary, GlyphsBeyondTheFontsAreKeptInMemoryOnly) {
    // Must be set before scan(), which hands these settings to the panel. With 160 glyphs the
    // highest index is 159, so 0xc8 (200) is out of range while "a" (97) and "z" (122) fit.
    documentSettings.glyphCount = 160;
    folder().write("images/wide.ans", "a\xc8z");
    scan();
    CPathButton* e = entry("wide");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->entry.outOfRangeGlyphs);
    // No loadParkedCells() here: the converted cells are already parked, as there is no twin to
    // read them from.
    EXPECT_EQ(rowGlyphs(e, 0, 3), "a z");
    EXPECT_FALSE(fs::exists("images/wide.vl"));
    // A save would go to the twin, never over the ANSI source.
    EXPECT_EQ(e->imagePath(), "images/wide.vl");
    EXPECT_TRUE(logged("Image \"images/wide.ans\" contains glyphs exceeding the max index for any loaded font, "
                       "temporarily converting them to spaces to prevent crashes | CPathButton::initAnsImport()"));
}

}  // namespace
