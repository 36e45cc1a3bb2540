/*
 * Checks reading and writing of raw text-mode cells, stored as pairs of a glyph byte and a colour
 * byte. Byte strings go through parseBin and the cells are compared; the other way round,
 * encodeBin's bytes are compared or parsed back. The pairs don't tell the width, so it comes from
 * the caller or from a SAUCE record behind the cells. Messages are read from the ScopedLog that
 * each test opens first.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/io/BinFormat.h"
#include "app/io/Sauce.h"
#include "app/io/TextModeColors.h"
#include "tests/io/TextModeTestSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedLog.h"

using namespace textmodetest;
namespace {

using tabletest::caseName;
using tabletest::PrintTo;

TEST(BinImport, PairsFillRowsOfTheWidthAndTheLastRowIsPadded) {
    ScopedLog log;
    BinImport out;
    // Three cells in rows of two, and an odd byte at the end.
    ASSERT_TRUE(parseBin(bytesOf({'A', 0x1E, 'B', 0xF0, 'C', 0x07, 'D'}), 2, "t.bin", 256, out));
    ASSERT_EQ(out.image.width, 2);
    ASSERT_EQ(out.image.height, 2);
    // 0x1E splits into the low half, 14, for the fore and the high half, 1, for the back.
    EXPECT_EQ(out.image.at(0, 0), (CellImageCell{'A', kPcColors[14], kPcColors[1]}));
    // The top bit is the bright half of the backs.
    EXPECT_EQ(out.image.at(1, 0), (CellImageCell{'B', kPcColors[0], kPcColors[15]}));
    EXPECT_EQ(out.image.at(0, 1), (CellImageCell{'C', kPcColors[7], kPcColors[0]}));
    EXPECT_EQ(out.image.at(1, 1), (CellImageCell{32, colorBlack, colorBlack}));
    EXPECT_FALSE(out.outOfRangeGlyphs);
}

TEST(BinImport, DefaultWidthIs160) {
    ScopedLog log;
    BinImport out;
    ASSERT_TRUE(parseBin(std::string(2 * 160 * 3, '\x07'), kBinDefaultWidth, "t.bin", 256, out));
    EXPECT_EQ(out.image.width, 160);
    EXPECT_EQ(out.image.height, 3);
}

TEST(BinImport, GlyphsBeyondTheFontsBecomeSpaces) {
    ScopedLog log;
    BinImport out;
    // With 128 glyphs allowed, 200 is replaced while 'a' (97) stays; the flag tells that a glyph
    // was replaced.
    ASSERT_TRUE(parseBin(bytesOf({200, 7, 'a', 7}), 2, "t.bin", 128, out));
    EXPECT_EQ(out.image.at(0, 0).glyph, 32);
    EXPECT_EQ(out.image.at(1, 0).glyph, 'a');
    EXPECT_TRUE(out.outOfRangeGlyphs);
}

struct BinRefusal {
    const char* name;
    std::string bytes;
    std::int64_t width;
    std::string message;
};

class BinRefusals : public ::testing::TestWithParam<BinRefusal> {};

TEST_P(BinRefusals, ErrorNamesFileAndValue) {
    ScopedLog log;
    BinImport out;
    EXPECT_FALSE(parseBin(GetParam().bytes, GetParam().width, "bad.bin", 256, out));
    const auto errors = logged(log.log(), JLog::ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad.bin"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().message), std::string::npos) << errors[0];
    // A refusal must leave no half-filled image behind.
    EXPECT_TRUE(out.image.cells.empty());
}

// The width cases use one valid pair, so only the width can be at fault. One byte counts as empty
// because it holds no whole pair. At width 1, 5002 bytes make 2501 rows.
INSTANTIATE_TEST_SUITE_P(Table, BinRefusals, ::testing::Values(
    BinRefusal{"Empty", "", 160, "File empty"},
    BinRefusal{"OneByte", "A", 160, "File empty"},
    BinRefusal{"ZeroWidth", "A\x07", 0, "(0 cells, 1 to 2500)"},
    BinRefusal{"WidthBeyondTheLargestImage", "A\x07", 2501, "(2501 cells"},
    BinRefusal{"HugeWidth", "A\x07", 1ll << 40, "(1099511627776 cells"},
    BinRefusal{"TooManyRows", std::string(2 * 2501, '\x07'), 1, "(2501 rows of 1, at most 2500)"},
    BinRefusal{"FileTooLarge", std::string(kMaxBinBytes + 2, '\x07'), 2500, "at most 16777216"}),
    caseName<BinRefusal>);

TEST(BinExport, RoundTripGivesTheSameCells) {
    ScopedLog log;
    const std::vector<XColor> colors(kPcColors.begin(), kPcColors.end());
    const CellImage image = randomImage(160, 30, colors, 3);
    const std::string bytes = encodeBin(image);
    // Exactly two bytes a cell also shows that no record is added at width 160.
    EXPECT_EQ(bytes.size(), image.cells.size() * 2);
    BinImport back;
    ASSERT_TRUE(parseBin(bytes, 160, "rt.bin", 256, back));
    EXPECT_TRUE(back.image.cells == image.cells);
    EXPECT_TRUE(logged(log.log(), JLog::WARNING).empty());
}

struct SauceWidthCase {
    const char* name;
    int width;
    bool asked;
    bool recorded;    // a SAUCE record follows the cells
    int readWidth;    // the width an import then takes
    bool warned;
};

class BinSauceWidths : public ::testing::TestWithParam<SauceWidthCase> {};

TEST_P(BinSauceWidths, ExportTellsTheWidthAndImportReadsIt) {
    ScopedLog log;
    const SauceWidthCase& c = GetParam();
    const std::vector<XColor> colors(kPcColors.begin(), kPcColors.end());
    CellImage image = randomImage(c.width, 3, colors, 9);
    image.name = "sized";
    const std::string bytes = encodeBin(image, kBinExportContext, c.asked);
    // A SAUCE record is 128 bytes with an end-of-file byte before it, hence more than 128. The
    // padding column of the 81-wide case adds only 6 bytes over 3 rows, too few to pass for a
    // record.
    EXPECT_EQ(bytes.size() > image.cells.size() * 2 + 128, c.recorded) << bytes.size();
    EXPECT_EQ(logged(log.log(), JLog::WARNING).size(), c.warned ? 1u : 0u);
    BinImport back;
    // The default of 160 is passed each time, so any other width read back must come from the
    // record.
    ASSERT_TRUE(parseBin(bytes, kBinDefaultWidth, "s.bin", 256, back));
    EXPECT_EQ(back.image.width, c.readWidth);
    for (int y = 0; y < std::min(back.image.height, image.height); ++y) {
        for (int x = 0; x < std::min(image.width, back.image.width); ++x) {
            ASSERT_EQ(back.image.at(x, y), image.at(x, y)) << x << "," << y;
        }
    }
}

// SAUCE keeps the width of binary text halved in one byte, so 510 (255 x 2) is the widest it can
// tell, and 81 has to grow to 82.
INSTANTIATE_TEST_SUITE_P(Table, BinSauceWidths, ::testing::Values(
    SauceWidthCase{"DefaultWidthNeedsNoRecord", 160, false, false, 160, false},
    SauceWidthCase{"AskedFor", 160, true, true, 160, false},
    SauceWidthCase{"EightyColumns", 80, false, true, 80, false},
    SauceWidthCase{"OddWidthGetsABlankColumn", 81, false, true, 82, true},
    SauceWidthCase{"WidestTheRecordHolds", 510, false, true, 510, false}),
    caseName<SauceWidthCase>);

TEST(BinImport, ARecordOfAnotherKindLeavesTheGivenWidth) {
    ScopedLog log;
    SauceRecord record;  // character data, an ANSI file
    record.tInfo[0] = 40;
    BinImport out;
    // 16 bytes are 8 cells: 4 wide they give 2 rows, while a width of 40 would give one row.
    ASSERT_TRUE(parseBin(encodeSauce(std::string(2 * 8, '\x07'), record), 4, "a.bin", 256, out));
    EXPECT_EQ(out.image.width, 4);
    EXPECT_EQ(out.image.height, 2);
}

TEST(BinExport, OtherColoursTakeTheNearestStandardOneWithOneWarning) {
    ScopedLog log;
    CellImage image(4, 1, CellImageCell{'d', kPcColors[7], colorBlack});
    image.name = "warm";
    image.at(0, 0) = CellImageCell{'a', XColor(250, 80, 80), XColor(10, 0, 160)};
    image.at(1, 0) = CellImageCell{'b', XColor(250, 80, 80), colorBlack};
    image.at(2, 0) = CellImageCell{'c', kPcColors[2], colorBlack};
    // (250, 80, 80) goes to entry 12 and (10, 0, 160) to entry 1, so the first colour byte is
    // 0x1C.
    EXPECT_EQ(encodeBin(image).substr(0, 8), bytesOf({'a', 0x1C, 'b', 0x0C, 'c', 0x02, 'd', 0x07}));
    const auto warnings = logged(log.log(), JLog::WARNING);
    // The reddish colour stands in two cells but counts once, which gives 2 colours and a single
    // warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"warm\" has 2 colours outside the 16"), std::string::npos) << warnings[0];
}

}  // namespace
