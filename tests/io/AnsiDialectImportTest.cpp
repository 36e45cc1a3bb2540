// The colour dialects beyond the sixteen in the ANSI import, told apart by their codes, and the round
// trip of the byte-per-glyph 256 and 24-bit exports through it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/io/AnsiDialects.h"
#include "app/io/AnsiFormat.h"
#include "app/io/TextModeColors.h"
#include "tests/io/TextModeTestSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedLog.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

struct DialectCell {
    int x;
    int glyph;
    XColor fore, back;
};

struct DialectCase {
    const char* name;
    std::string bytes;
    std::vector<DialectCell> cells;  // of row 0
    int warnings;                    // WARNING and ERROR lines logged
};

class AnsiDialectImport : public ::testing::TestWithParam<DialectCase> {};

TEST_P(AnsiDialectImport, Cells) {
    ScopedLog log;
    AnsiImport out;
    ASSERT_EQ(parseAnsi(GetParam().bytes, "d.ans", 256, out), AnsiParse::Imported);
    for (const DialectCell& c : GetParam().cells) {
        const CellImageCell& got = out.image.at(c.x, 0);
        EXPECT_EQ(got.glyph, c.glyph) << "x " << c.x;
        EXPECT_EQ(got.fore, c.fore) << "fore at " << c.x << ": " << got.fore.toBraceText();
        EXPECT_EQ(got.back, c.back) << "back at " << c.x << ": " << got.back.toBraceText();
    }
    const auto count = textmodetest::logged(log.log(), JLog::WARNING).size() +
                       textmodetest::logged(log.log(), JLog::ERROR).size();
    EXPECT_EQ(count, static_cast<std::size_t>(GetParam().warnings));
}

const XColor kGray(170, 170, 170);
const XColor kBrightRed(255, 85, 85);

INSTANTIATE_TEST_SUITE_P(Table, AnsiDialectImport, ::testing::Values(
    DialectCase{"Xterm256", "\x1b[38;5;208;48;5;17mA\x1b[38;5;9mB\x1b[48;5;244mC",
                {{0, 'A', XColor(255, 135, 0), XColor(0, 0, 95)},
                 {1, 'B', XColor(255, 85, 85), XColor(0, 0, 95)},
                 {2, 'C', XColor(255, 85, 85), XColor(128, 128, 128)}}, 0},
    DialectCase{"TrueColor", "\x1b[38;2;1;2;3;48;2;250;251;252mA\x1b[1mB\x1b[31mC\x1b[0mD",
                {{0, 'A', XColor(1, 2, 3), XColor(250, 251, 252)},
                 {1, 'B', XColor(1, 2, 3), XColor(250, 251, 252)},  // bright leaves an exact colour
                 {2, 'C', kBrightRed, XColor(250, 251, 252)},        // a code of the sixteen replaces it
                 {3, 'D', kGray, colorBlack}}, 0},                    // a reset clears both
    DialectCase{"MixedWithOtherCodesInOneSequence", "\x1b[0;1;38;2;9;8;7;44mA\x1b[39;48;5;196mB",
                // 39 is the default fore, in its bright version while bright is on.
                {{0, 'A', XColor(9, 8, 7), XColor(0, 0, 170)}, {1, 'B', XColor(255, 255, 255), XColor(255, 0, 0)}}, 0},
    DialectCase{"PcEditorsTForm", "\x1b[1;255;0;128t\x1b[0;0;64;0tA\x1b[40mB\x1b[1;1;1tC",
                {{0, 'A', XColor(255, 0, 128), XColor(0, 64, 0)},
                 {1, 'B', XColor(255, 0, 128), colorBlack},
                 {2, 'C', XColor(255, 0, 128), colorBlack}}, 0},  // a "t" of another form changes nothing
    DialectCase{"MalformedExtendedColourFallsBack", "\x1b[38;5;300mA\x1b[48;2;1mB",
                // 38 alone is the default fore; its pieces are then codes of their own: 5 (blink),
                // 300, 48 and 2 are ignored, counted in the file's one summary warning; 1 is bright.
                {{0, 'A', kGray, colorBlack}, {1, 'B', XColor(255, 255, 255), colorBlack}}, 1}),
    caseName<DialectCase>);

// An 80-column image in colours of every kind and glyphs that are neither line ends nor control codes.
CellImage eightyColumns(const std::vector<XColor>& colors) {
    std::mt19937 rng(23);
    CellImage image(kAnsiWidth, 7);
    for (CellImageCell& c : image.cells) {
        c.glyph = static_cast<std::int32_t>(32 + rng() % 224);
        if (c.glyph == 127) c.glyph = 'x';
        c.fore = colors[rng() % colors.size()];
        c.back = colors[rng() % colors.size()];
    }
    image.at(79, 6).glyph = 'z';
    return image;
}

TEST(AnsiDialectRoundTrip, ByteExportsOf256And24BitComeBackCellForCell) {
    ScopedLog log;
    std::vector<XColor> xterm;
    // The transparent marker colour is written as the terminal's own colours, so it is left out.
    for (int i = 0; i < 256; ++i) {
        if (xtermColor(i) != colorKey) xterm.push_back(xtermColor(i));
    }
    std::vector<XColor> any;
    std::mt19937 rng(5);
    for (int i = 0; i < 64; ++i) any.emplace_back(rng() % 256, rng() % 256, rng() % 256);
    for (const auto& [colors, dialect] :
         {std::pair{xterm, AnsiColors::Xterm256}, std::pair{any, AnsiColors::TrueColor}}) {
        const CellImage image = eightyColumns(colors);
        AnsiDialectSettings settings;
        settings.colors = dialect;
        const ExportText text = encodeAnsiDialect(image, settings);
        ASSERT_TRUE(text.ok());
        AnsiImport back;
        ASSERT_EQ(parseAnsi(text.bytes, "rt.ans", 256, back), AnsiParse::Imported);
        ASSERT_EQ(back.image.height, image.height);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) ASSERT_EQ(back.image.at(x, y), image.at(x, y)) << x << "," << y;
        }
    }
    EXPECT_TRUE(textmodetest::logged(log.log(), JLog::ERROR).empty());
}

}  // namespace
