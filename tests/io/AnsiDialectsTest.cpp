/*
 * Pins down the colour codes of the ANSI dialects in both directions: the exact bytes an image is
 * encoded to, and how numeric escape parameters are read back as colours. The encoding tests
 * mostly share one small image and compare whole strings, so a redundant or reordered code fails
 * them. The parameter tests work on bare number lists, checking the colour, how far reading got
 * and which lists are rejected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/io/AnsiDialects.h"
#include "app/io/TextModeColors.h"
#include "tests/support/CaseName.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

struct EncodeCase {
    const char* name;
    AnsiColors colors;
    bool utf8;
    std::string bytes;
};

// Two rows: "Hi" in orange on dark blue; then a glyph 200 on a transparent back, a second cell in
// the same colours, and transparent spaces to the end.
CellImage twoRows() {
    // Cells (2,1) and (3,1) keep this transparent fill; the expected bytes end row 1 after its
    // second glyph, so such trailing blanks are not written.
    CellImage image(4, 2, CellImageCell{32, colorWhite, colorKey});
    image.at(0, 0) = CellImageCell{'H', XColor(255, 135, 0), XColor(0, 0, 95)};
    image.at(1, 0) = CellImageCell{'i', XColor(255, 135, 0), XColor(0, 0, 95)};
    image.at(2, 0) = CellImageCell{32, XColor(255, 135, 0), XColor(0, 0, 95)};
    // Only the fore changes here, so the expected codes set a new fore and do not repeat the back.
    image.at(3, 0) = CellImageCell{'!', XColor(250, 250, 250), XColor(0, 0, 95)};
    image.at(0, 1) = CellImageCell{200, XColor(170, 0, 0), colorKey};
    image.at(1, 1) = CellImageCell{200, XColor(170, 0, 0), colorKey};
    return image;
}

class AnsiDialectEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(AnsiDialectEncode, Bytes) {
    AnsiDialectSettings settings;
    settings.colors = GetParam().colors;
    settings.utf8 = GetParam().utf8;
    // Indexed by glyph; 63 is the question mark. With utf8 off, glyph 200 comes out as the single
    // byte C8 instead of the three bytes of its code point.
    settings.codePoints.assign(256, 63);
    for (std::uint32_t g = 32; g < 127; ++g) settings.codePoints[g] = g;
    settings.codePoints[200] = 0x255A;  // the box corner of code page 437
    const ExportText text = encodeAnsiDialect(twoRows(), settings);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.bytes, GetParam().bytes);
}

// Cube entries are 16 + 36r + 6g + b: (255,135,0) has levels 5, 2, 0, giving 208. The tie among
// the sixteen is 85² + 50² against 50² + 85², 9725 each.
INSTANTIATE_TEST_SUITE_P(Table, AnsiDialectEncode, ::testing::Values(
    EncodeCase{"TrueColorUtf8", AnsiColors::TrueColor, true,
               "\x1b[0m\x1b[38;2;255;135;0;48;2;0;0;95mHi \x1b[38;2;250;250;250m!\x1b[0m\r\n"
               "\x1b[38;2;170;0;0;49m\xe2\x95\x9a\xe2\x95\x9a\x1b[0m\r\n"},
    // (255,135,0) and (0,0,95) are xterm entries 208 and 17; (250,250,250) is nearest to white, whose
    // first entry is 15.
    EncodeCase{"Xterm256Bytes", AnsiColors::Xterm256, false,
               "\x1b[0m\x1b[38;5;208;48;5;17mHi \x1b[38;5;15m!\x1b[0m\r\n"
               "\x1b[38;5;1;49m\xc8\xc8\x1b[0m\r\n"},
    // The nearest of the sixteen: yellow (tied with bright red, the lower index wins) on blue; bright
    // white as 97; red as 31.
    EncodeCase{"SixteenUtf8", AnsiColors::Sixteen, true,
               "\x1b[0m\x1b[33;44mHi \x1b[97m!\x1b[0m\r\n"
               "\x1b[31;49m\xe2\x95\x9a\xe2\x95\x9a\x1b[0m\r\n"}),
    caseName<EncodeCase>);

TEST(AnsiDialectEncode, Utf8WithoutACodePointTableIsRefused) {
    AnsiDialectSettings settings;
    settings.utf8 = true;
    settings.fontSetName = "bare";
    const ExportText text = encodeAnsiDialect(twoRows(), settings);
    EXPECT_FALSE(text.ok());
    EXPECT_EQ(text.refusal, "Current font set \"bare\" has not defined UTF8 code points");
}

TEST(AnsiDialectEncode, ControlCodePointsAreWrittenAsQuestionMarks) {
    AnsiDialectSettings settings;
    settings.utf8 = true;
    // Covers ESC, line feed, a C1 control and DEL; 0xA0 is the first code point above the C1 range
    // and must still be written, as C2 A0.
    settings.codePoints = {0x1B, 0x0A, 0x9B, 0x7F, 0xA0};
    CellImage image(5, 1, CellImageCell{0, colorWhite, colorBlack});
    for (int x = 0; x < 5; ++x) image.at(x, 0).glyph = x;
    const ExportText text = encodeAnsiDialect(image, settings);
    EXPECT_EQ(text.bytes, "\x1b[0m\x1b[97;40m????\xc2\xa0\x1b[0m\r\n");
}

// On entry at indexes the kind (5 or 2) that follows 38 or 48. On success it ends on the last
// parameter used, on failure it stays put: {1, 38, 2, 10, 20, 30, 4} goes from 2 to 5, leaving the
// 4 unread.
struct ParamCase {
    const char* name;
    std::vector<long long> params;
    std::size_t at;
    bool ok;
    XColor color;
    std::size_t end;
};

class AnsiExtendedColor : public ::testing::TestWithParam<ParamCase> {};

TEST_P(AnsiExtendedColor, Parsed) {
    const ParamCase& c = GetParam();
    std::size_t at = c.at;
    XColor color(1, 2, 3);
    EXPECT_EQ(extendedColor(c.params, at, color), c.ok);
    EXPECT_EQ(at, c.end);
    if (c.ok) {
        EXPECT_EQ(color, c.color);
    }
}

// Gray entries are 8 + 10 * (index - 232), so 244 gives 128.
INSTANTIATE_TEST_SUITE_P(Table, AnsiExtendedColor, ::testing::Values(
    ParamCase{"Xterm", {38, 5, 208}, 1, true, XColor(255, 135, 0), 2},
    ParamCase{"XtermAnsiEntry", {48, 5, 12}, 1, true, XColor(85, 85, 255), 2},
    ParamCase{"XtermGray", {38, 5, 244, 1}, 1, true, XColor(128, 128, 128), 2},
    ParamCase{"TrueColor", {1, 38, 2, 10, 20, 30, 4}, 2, true, XColor(10, 20, 30), 5},
    ParamCase{"IndexTooLarge", {38, 5, 256}, 1, false, XColor(), 1},
    ParamCase{"ChannelTooLarge", {38, 2, 1, 300, 3}, 1, false, XColor(), 1},
    ParamCase{"TooFew", {38, 2, 1, 2}, 1, false, XColor(), 1},
    ParamCase{"NothingAfter", {38}, 1, false, XColor(), 1},
    ParamCase{"UnknownKind", {38, 3, 1}, 1, false, XColor(), 1}),
    caseName<ParamCase>);

TEST(AnsiPcTrueColor, ZeroIsBackOneIsFore) {
    bool fore = false;
    XColor color;
    const std::vector<long long> back{0, 1, 2, 3};
    ASSERT_TRUE(pcTrueColor(back, fore, color));
    EXPECT_FALSE(fore);
    EXPECT_EQ(color, XColor(1, 2, 3));
    const std::vector<long long> front{1, 255, 0, 128};
    ASSERT_TRUE(pcTrueColor(front, fore, color));
    EXPECT_TRUE(fore);
    EXPECT_EQ(color, XColor(255, 0, 128));
    // In order: an unknown selector, a missing channel, a channel above 255 and one parameter too
    // many; exactly four are accepted.
    for (const std::vector<long long>& bad : {std::vector<long long>{2, 1, 2, 3}, std::vector<long long>{0, 1, 2},
                                              std::vector<long long>{1, 1, 2, 256}, std::vector<long long>{1, 1, 2, 3, 4}}) {
        EXPECT_FALSE(pcTrueColor(bad, fore, color));
    }
}

}  // namespace
