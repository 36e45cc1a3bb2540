/*
 * Checks reading and writing of XBin pictures. Files put together byte by byte go through
 * parseXBin, and the resulting cells, errors or warnings are compared with what each case expects.
 * For export, images go through encodeXBin and mostly back through parseXBin, while a few tests
 * look at the written bytes themselves. The offsets rest on one layout: 11 header bytes, 48
 * palette bytes if flagged, the font if flagged, then the cells. Each test holds its own
 * ScopedLog, so message counts start fresh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/io/Sauce.h"
#include "app/io/TextModeColors.h"
#include "app/io/XBinFormat.h"
#include "tests/io/TextModeTestSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedLog.h"

using namespace textmodetest;
namespace {

using tabletest::caseName;
using tabletest::PrintTo;

// Bits of the header's flag byte, at offset 10. With k512 set, bit 3 of an attribute picks the
// upper 256 glyphs instead of a bright fore colour: 'a' with 0x0F is glyph 97 + 256 = 353 in
// colour 7.
constexpr int kPalette = 1, kFont = 2, kCompress = 4, kNonBlink = 8, k512 = 16;

struct XBinCase {
    const char* name;
    std::string bytes;
    // The limit handed to parseXBin. A glyph at or above it becomes a space and sets
    // outOfRangeGlyphs: glyph 353 is kept with 512 and replaced with 256.
    int glyphCount;
    int width, height;
    std::vector<CellImageCell> cells;  // row by row
    bool outOfRange;
};

class XBinImportCases : public ::testing::TestWithParam<XBinCase> {};

TEST_P(XBinImportCases, Cells) {
    ScopedLog log;
    const XBinCase& c = GetParam();
    XBinImport out;
    ASSERT_TRUE(parseXBin(c.bytes, "t.xb", c.glyphCount, out));
    ASSERT_EQ(out.image.width, c.width);
    ASSERT_EQ(out.image.height, c.height);
    // The sizes must agree before the loop, which indexes both lists by the expected count.
    ASSERT_EQ(out.image.cells.size(), c.cells.size());
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
        EXPECT_EQ(out.image.cells[i].glyph, c.cells[i].glyph) << "cell " << i;
        EXPECT_EQ(out.image.cells[i].fore, c.cells[i].fore) << "cell " << i;
        EXPECT_EQ(out.image.cells[i].back, c.cells[i].back) << "cell " << i;
    }
    EXPECT_EQ(out.outOfRangeGlyphs, c.outOfRange);
    // Only errors are ruled out here; a case may still log warnings, as a file with a cut run or
    // replaced glyphs is accepted.
    EXPECT_TRUE(logged(log.log(), JLog::ERROR).empty());
}

// kPcColors is indexed by the colour numbers of an attribute, low half fore and high half back:
// 0x14 is fore 4 on back 1, red on blue.
const XColor kRed = kPcColors[4];
const XColor kBlue = kPcColors[1];
const XColor kGray = kPcColors[7];
const XColor kWhite = kPcColors[15];
const XColor kYellow = kPcColors[14];
// Palette entries 0 and 1 of the file below: 6-bit (1,2,3) and (63,32,0).
const XColor kOwn0(4, 8, 12);
// Widening repeats a channel's top bits at the bottom: 63 gives 252 + 3 = 255, and 32 gives 128 +
// 2 = 130.
const XColor kOwn1(255, 130, 0);

std::string ownPalette() {
    std::string p = bytesOf({1, 2, 3, 63, 32, 0});
    // A palette is always 16 entries of 3 bytes, so the 14 unused entries are filled up with
    // black; a shorter one would shift the cells that follow.
    p.resize(48, '\0');
    return p;
}

// Without kNonBlink the top attribute bit is no colour: 0xF0 gives back 7, while 0xE0 with the
// flag gives back 14. A run byte holds its kind in the top two bits and its length minus one in
// the low six: 0x41 is one glyph with two attributes, 0xC2 one glyph and attribute three times.
// Runs ignore row ends, and 0xFF, 64 cells, is cut to the 2 the image has. A font takes glyphs
// times height bytes: 256 x 2 or 512 x 1, both 512.
INSTANTIATE_TEST_SUITE_P(Table, XBinImportCases, ::testing::Values(
    XBinCase{"RawDefaultPalette", xbinHeader(2, 1, 16, 0) + bytesOf({'A', 0x14, 'B', 0x7F}), 256, 2, 1,
             {{'A', kRed, kBlue}, {'B', kWhite, kGray}}, false},
    XBinCase{"BlinkBitIsNoBackColour", xbinHeader(1, 1, 16, 0) + bytesOf({'A', 0xF0}), 256, 1, 1,
             {{'A', colorBlack, kGray}}, false},
    XBinCase{"NonBlinkGivesBrightBacks", xbinHeader(1, 1, 16, kNonBlink) + bytesOf({'A', 0xE0}), 256, 1, 1,
             {{'A', colorBlack, kYellow}}, false},
    XBinCase{"OwnPaletteSixBitChannels", xbinHeader(1, 1, 16, kPalette) + ownPalette() + bytesOf({'x', 0x01}), 256,
             1, 1, {{'x', kOwn1, kOwn0}}, false},
    XBinCase{"EveryRunKind", xbinHeader(9, 1, 16, kCompress) +
                 bytesOf({0x01, 'a', 0x04, 'b', 0x04,        // two literal pairs
                          0x41, 'c', 0x01, 0x07,              // glyph c twice, attributes 1 and 7
                          0x81, 0x0F, 'd', 'e',               // attribute 15 twice, glyphs d and e
                          0xC2, 'f', 0x40}),                  // f on red three times
             256, 9, 1,
             {{'a', kRed, colorBlack}, {'b', kRed, colorBlack}, {'c', kBlue, colorBlack}, {'c', kGray, colorBlack},
              {'d', kWhite, colorBlack}, {'e', kWhite, colorBlack}, {'f', colorBlack, kRed},
              {'f', colorBlack, kRed}, {'f', colorBlack, kRed}},
             false},
    XBinCase{"RunsCrossRows", xbinHeader(2, 2, 16, kCompress) + bytesOf({0xC3, 'z', 0x07}), 256, 2, 2,
             {{'z', kGray, colorBlack}, {'z', kGray, colorBlack}, {'z', kGray, colorBlack}, {'z', kGray, colorBlack}},
             false},
    XBinCase{"RunPastTheEndIsCut", xbinHeader(2, 1, 16, kCompress) + bytesOf({0xFF, 'q', 0x07}), 256, 2, 1,
             {{'q', kGray, colorBlack}, {'q', kGray, colorBlack}}, false},
    XBinCase{"FontIsSkipped", xbinHeader(1, 1, 2, kFont) + std::string(512, '\x55') + bytesOf({'k', 0x07}), 256, 1,
             1, {{'k', kGray, colorBlack}}, false},
    XBinCase{"UpperGlyphsOf512", xbinHeader(2, 1, 1, k512 | kFont) + std::string(512, '\0') +
                 bytesOf({'a', 0x0F, 'b', 0x07}),
             512, 2, 1, {{'a' + 256, kGray, colorBlack}, {'b', kGray, colorBlack}}, false},
    XBinCase{"GlyphsBeyondTheFontsBecomeSpaces", xbinHeader(1, 1, 1, k512 | kFont) + std::string(512, '\0') +
                 bytesOf({'a', 0x0F}),
             256, 1, 1, {{32, kGray, colorBlack}}, true}),
    caseName<XBinCase>);

struct RefusalCase {
    const char* name;
    std::string bytes;
    std::string message;  // part of the ERROR
};

class XBinRefusals : public ::testing::TestWithParam<RefusalCase> {};

// A refused file logs exactly one error, which carries the file name and the offending value, and
// leaves no cells in the result, so a caller never sees half an image.
TEST_P(XBinRefusals, ErrorNamesFileAndValue) {
    ScopedLog log;
    XBinImport out;
    EXPECT_FALSE(parseXBin(GetParam().bytes, "bad.xb", 256, out));
    const auto errors = logged(log.log(), JLog::ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad.xb"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().message), std::string::npos) << errors[0];
    EXPECT_TRUE(out.image.cells.empty());
}

// The sizes sit just beyond their limits: a width of 2501 where 2500 is the widest accepted, 47 of
// 48 palette bytes, font heights 0 and 33 around the range 1 to 32, and 4095 of the 256 x 16 =
// 4096 font bytes. In FileTooLarge the 11 header bytes push the file over kMaxXBinBytes.
INSTANTIATE_TEST_SUITE_P(Table, XBinRefusals, ::testing::Values(
    RefusalCase{"NoHeader", "XBIM\x1a\x01\x00\x01\x00\x10\x00", "no \"XBIN\" header"},
    RefusalCase{"ShortHeader", std::string("XBIN\x1a\x01", 6), "no \"XBIN\" header"},
    RefusalCase{"ZeroWidth", xbinHeader(0, 5, 16, 0), "(0x5)"},
    RefusalCase{"TooWide", xbinHeader(2501, 1, 16, 0), "2501x1"},
    RefusalCase{"TooTall", xbinHeader(1, 65535, 16, 0), "1x65535"},
    RefusalCase{"PaletteCutShort", xbinHeader(1, 1, 16, kPalette) + std::string(47, '\0'), "palette cut short"},
    RefusalCase{"FontHeightZero", xbinHeader(1, 1, 0, kFont) + std::string(100, '\0'), "(0, 1 to 32)"},
    RefusalCase{"FontHeightOver32", xbinHeader(1, 1, 33, kFont) + std::string(100, '\0'), "(33, 1 to 32)"},
    RefusalCase{"FontCutShort", xbinHeader(1, 1, 16, kFont) + std::string(4095, '\0'), "4095 of 4096"},
    RefusalCase{"FileTooLarge", xbinHeader(1, 1, 16, 0) + std::string(kMaxXBinBytes, '\0'), "at most 33554432"}),
    caseName<RefusalCase>);

// Missing cells are no reason to refuse a file. Three bytes for three cells make one whole cell;
// the lone 'B' has no attribute, so its cell stays blank too and the warning counts 1 of 3.
TEST(XBinImport, CellsCutShortStayBlankWithAWarning) {
    ScopedLog log;
    XBinImport out;
    ASSERT_TRUE(parseXBin(xbinHeader(3, 1, 16, 0) + bytesOf({'A', 0x07, 'B'}), "short.xb", 256, out));
    EXPECT_EQ(out.image.at(0, 0), (CellImageCell{'A', kGray, colorBlack}));
    EXPECT_EQ(out.image.at(1, 0), (CellImageCell{32, colorBlack, colorBlack}));
    EXPECT_EQ(out.image.at(2, 0), (CellImageCell{32, colorBlack, colorBlack}));
    const auto warnings = logged(log.log(), JLog::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("short.xb (1 of 3 cells"), std::string::npos) << warnings[0];
}

TEST(XBinSauce, WrittenWhenAskedAndNeverReadAsCells) {
    ScopedLog log;
    CellImage image(3, 2, CellImageCell{'s', kPcColors[3], kPcColors[0]});
    image.name = "titled";
    const std::string plain = encodeXBin(image);
    const std::string withRecord = encodeXBin(image, kXBinExportContext, true);
    const auto sauce = parseSauce(withRecord);
    ASSERT_TRUE(sauce.has_value());
    EXPECT_EQ(sauce->record.title, "titled");
    EXPECT_EQ(sauce->record.dataType, kSauceDataXBin);
    // The record is only appended: everything before contentLength equals the file written without
    // one.
    EXPECT_EQ(withRecord.substr(0, sauce->contentLength), plain);
    // Cells that end early stop at the record: its bytes never become cells.
    CellImage more(4, 2, CellImageCell{'s', kPcColors[3], kPcColors[0]});
    // Keeps the header and palette of a 4 x 2 image and drops its cells. As encodeXBin sets the
    // compress flag, the bytes added below read as one run: 0x00 is a single literal pair, 'A'
    // with attribute 7.
    const std::string header = encodeXBin(more).substr(0, 11 + 48);
    XBinImport back;
    ASSERT_TRUE(parseXBin(encodeSauce(header + bytesOf({0x00, 'A', 0x07}), SauceRecord{}), "cut.xb", 256, back));
    EXPECT_EQ(back.image.at(0, 0).glyph, 'A');
    EXPECT_EQ(back.image.at(1, 0), (CellImageCell{32, colorBlack, colorBlack}));
    EXPECT_EQ(logged(log.log(), JLog::WARNING).size(), 1u);
}

TEST(XBinImport, EmbeddedFontIsReturnedAndWarnedOnce) {
    ScopedLog log;
    std::string font(256 * 8, '\0');
    // Glyph rows lie one glyph after another, a byte per row, so glyph 65 of an 8-row font starts
    // at 65 * 8 = 520.
    font[65 * 8] = '\x18';
    XBinImport out;
    ASSERT_TRUE(parseXBin(xbinHeader(1, 1, 8, kFont) + font + bytesOf({'A', 7}), "f.xb", 256, out));
    EXPECT_EQ(out.font.height, 8);
    EXPECT_EQ(out.font.glyphs, 256);
    ASSERT_EQ(out.font.rows.size(), font.size());
    EXPECT_EQ(out.font.rows[65 * 8], 0x18);
    // Parsing returns the font without a message; the warning comes from this separate call, which
    // is why exactly one is counted after both.
    warnEmbeddedFont(out.font, "f.xb", kXBinImportContext);
    const auto warnings = logged(log.log(), JLog::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"f.xb\" carries its own font (256 glyphs of 8x8)"), std::string::npos);
    XBinImport plain;
    ASSERT_TRUE(parseXBin(xbinHeader(1, 1, 16, 0) + bytesOf({'A', 7}), "p.xb", 256, plain));
    // A file without a font leaves out.font empty, and the call then adds nothing to the count.
    warnEmbeddedFont(plain.font, "p.xb", kXBinImportContext);
    EXPECT_EQ(logged(log.log(), JLog::WARNING).size(), 1u);
}

// ---- Export ----

struct RoundTripCase {
    const char* name;
    int width, height;
    // At most sixteen colours, each exact in 6-bit channels. Otherwise export would round or merge
    // them, and the cells could not come back equal.
    std::vector<XColor> colors;
};

class XBinRoundTrips : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(XBinRoundTrips, ImportGivesTheSameCells) {
    ScopedLog log;
    const RoundTripCase& c = GetParam();
    const CellImage image = randomImage(c.width, c.height, c.colors, 7);
    const std::string bytes = encodeXBin(image);
    XBinImport back;
    ASSERT_TRUE(parseXBin(bytes, "rt.xb", 256, back));
    EXPECT_EQ(back.image.width, image.width);
    EXPECT_EQ(back.image.height, image.height);
    EXPECT_TRUE(back.image.cells == image.cells);
    EXPECT_TRUE(logged(log.log(), JLog::WARNING).empty());
    // Rows of drawn art compress: never larger than the raw cells plus one run byte per 64 cells.
    const std::size_t raw = 11 + 48 + image.cells.size() * 2;
    // The height term leaves room for one more run byte per row. For 80 x 25 the limit is 59 +
    // 4000 + 31 + 25 = 4115 bytes.
    EXPECT_LE(bytes.size(), raw + image.cells.size() / 64 + static_cast<std::size_t>(image.height));
}

const std::vector<XColor> kStandard(kPcColors.begin(), kPcColors.end());
// Only the first eight, so no back colour needs the fourth bit and the file can stay in blinking
// mode.
const std::vector<XColor> kEight(kPcColors.begin(), kPcColors.begin() + 8);
// Colours that 6-bit channels hold exactly: (v << 2) | (v >> 4).
const std::vector<XColor> kOwnColors{XColor(sixBitTo8(1), sixBitTo8(2), sixBitTo8(3)), XColor(255, 130, 0),
                                     XColor(sixBitTo8(10), sixBitTo8(20), sixBitTo8(30)), XColor(0, 0, 0)};

// The sizes lie around the limits of the format: 65 is one cell more than a run holds, 300 needs
// the second width byte, and 2500 is the widest image the import accepts.
INSTANTIATE_TEST_SUITE_P(Table, XBinRoundTrips, ::testing::Values(
    RoundTripCase{"StandardSixteen", 80, 25, kStandard},
    RoundTripCase{"EightColoursBlinkMode", 80, 25, kEight},
    RoundTripCase{"OwnColours", 65, 3, kOwnColors},
    RoundTripCase{"OneColumn", 1, 130, kStandard},
    RoundTripCase{"LongRows", 300, 2, kOwnColors},
    RoundTripCase{"LargestImage", 2500, 4, kStandard}),
    caseName<RoundTripCase>);

TEST(XBinExport, StandardColoursKeepTheirAttributeValues) {
    ScopedLog log;
    CellImage image(2, 1);
    image.at(0, 0) = CellImageCell{'A', kPcColors[12], kPcColors[1]};
    image.at(1, 0) = CellImageCell{'B', kPcColors[7], kPcColors[0]};
    const std::string bytes = encodeXBin(image);
    ASSERT_GE(bytes.size(), 11u + 48u);
    EXPECT_EQ(bytes[10], kPalette | kCompress);  // no back above 7: blinking mode is enough
    // Standard colours keep their places in the written palette, so attributes mean the same to a
    // reader that ignores the palette.
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(sixBitTo8(bytes[11 + 3 * i]), kPcColors[i].r) << "entry " << i;
    }
    // The cells start at 11 + 48 = 59. Neither glyph nor attribute repeats, so both cells share
    // one literal run; 0x1C is fore 12 on back 1.
    EXPECT_EQ(bytes.substr(59), bytesOf({0x01, 'A', 0x1C, 'B', 0x07}));
}

TEST(XBinExport, BrightBacksSetTheNonBlinkFlag) {
    ScopedLog log;
    // Back colour 9 does not fit the three bits that blinking mode leaves for it.
    CellImage image(1, 1, CellImageCell{'A', kPcColors[0], kPcColors[9]});
    EXPECT_EQ(encodeXBin(image)[10], kPalette | kCompress | kNonBlink);
}

TEST(XBinExport, MoreThanSixteenColoursTakeTheNearestOfSixteenWithOneWarning) {
    ScopedLog log;
    CellImage image(40, 1);
    image.name = "grad";
    // 40 reds from 10 to 244 and 40 blues from 0 to 234 share no colour, which makes the 80 that
    // the warning names.
    for (int x = 0; x < 40; ++x) image.at(x, 0) = CellImageCell{'#', XColor(10 + x * 6, 0, 0), XColor(0, 0, x * 6)};
    XBinImport back;
    ASSERT_TRUE(parseXBin(encodeXBin(image), "g.xb", 256, back));
    // A lower bound, because the reduced palette may also need rounding to 6 bits, which has a
    // warning of its own.
    const auto warnings = logged(log.log(), JLog::WARNING);
    ASSERT_GE(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"grad\" has 80 colours, more than the 16"), std::string::npos) << warnings[0];
    int worst = 0;
    for (int x = 0; x < 40; ++x) {
        worst = std::max(worst, std::abs(back.image.at(x, 0).fore.r - (10 + x * 6)));
        worst = std::max(worst, std::abs(back.image.at(x, 0).back.b - x * 6));
        EXPECT_EQ(back.image.at(x, 0).glyph, '#');
    }
    // Sixteen entries over 80 colours on two ramps of 240: no cell far from its colour.
    EXPECT_LE(worst, 24);
}

TEST(XBinExport, ColoursBetweenSixBitStepsAreRoundedWithAWarning) {
    ScopedLog log;
    CellImage image(1, 1, CellImageCell{'A', XColor(100, 100, 100), colorBlack});
    image.name = "odd";
    XBinImport back;
    ASSERT_TRUE(parseXBin(encodeXBin(image), "o.xb", 256, back));
    // The nearest 6-bit value to 100 is 25, which widens to 100 + 1 = 101; 24 would give 97. Black
    // is exact, so the warning counts one colour.
    EXPECT_EQ(back.image.at(0, 0).fore, XColor(101, 101, 101));
    const auto warnings = logged(log.log(), JLog::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("1 palette colours rounded"), std::string::npos) << warnings[0];
}

}  // namespace
