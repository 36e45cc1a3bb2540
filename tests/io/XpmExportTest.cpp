// The XPM text of pixel buffers built in code: header, colour list order and keys, the colour limit.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/io/XpmExport.h"
#include "tests/support/CaseName.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

// A width x height RGB buffer whose pixel i has colour colours[i % count]: every colour appears.
struct Pixels {
    // Declared before the buffer because members are initialised in declaration order.
    int width, height;
    std::vector<std::uint8_t> rgb;
    Pixels(int w, int h, std::size_t colors) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
            // The count must not be zero, and all colours appear only if it is at most width *
            // height. The index is split over two channels to stay distinct above 255: colour 300
            // has red 44 and green 1.
            const std::size_t c = i % colors;
            rgb[i * 3] = static_cast<std::uint8_t>(c);
            rgb[i * 3 + 1] = static_cast<std::uint8_t>(c >> 8);
            rgb[i * 3 + 2] = 0x40;
        }
    }
    // The rows are packed, so the pitch is exactly three bytes per pixel.
    ExportText xpm() const { return xpmOf(rgb.data(), width, height, static_cast<std::size_t>(width) * 3); }
};

// Empty lines are kept, and the text after the last CR LF is a line too: "a\r\nb" gives two lines,
// "a\r\n" gives "a" and an empty one.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return lines;
        at = end + 2;
    }
}

TEST(XpmText, OneBlackCellOfAnEightByTwelveFont) {
    std::vector<std::uint8_t> rgb(8 * 12 * 3, 0);
    const ExportText xpm = xpmOf(rgb.data(), 8, 12, 8 * 3);
    ASSERT_TRUE(xpm.ok());
    std::string want =
        "/* XPM */\r\nstatic char *xpm[] = {\r\n/* columns rows colors chars-per-pixel */\r\n"
        "\"8 12 1 1\",\r\n/* colors */\r\n\"  c #000000\",\r\n/* pixels */";
    // Rows are separated by commas, so the twelfth has none.
    for (int y = 0; y < 12; ++y) want += std::string("\r\n\"        \"") + (y < 11 ? "," : "");
    want += "\r\n};";
    EXPECT_EQ(xpm.bytes, want);
}

TEST(XpmText, ColoursInOrderOfFirstAppearanceAndPitchRespected) {
    // Two rows of three pixels in a buffer of four pixels a row; the fourth never counts.
    const std::vector<std::uint8_t> rgb = {9, 9, 9, 1, 2, 3, 9, 9, 9, 7, 7, 7,  //
                                           4, 5, 6, 1, 2, 3, 4, 5, 6, 7, 7, 7};
    // The pitch of 12 bytes is larger than the 9 bytes in use. Reading on into the padding would
    // add 7,7,7 as a fourth colour.
    const ExportText xpm = xpmOf(rgb.data(), 3, 2, 12);
    const std::vector<std::string> lines = linesOf(xpm.bytes);
    // Three opening lines, the size, two section comments, three colours, two pixel rows and the
    // closing line make 12.
    ASSERT_EQ(lines.size(), 12u) << xpm.bytes;
    EXPECT_EQ(lines[3], "\"3 2 3 1\",");
    EXPECT_EQ(lines[5], "\"  c #090909\",");
    EXPECT_EQ(lines[6], "\"! c #010203\",");
    // Keys follow the character order from the space. The double quote between ! and # is skipped,
    // because it would end the C string.
    EXPECT_EQ(lines[7], "\"# c #040506\",");
    EXPECT_EQ(lines[9], "\" ! \",");
    EXPECT_EQ(lines[10], "\"#!#\"");
    EXPECT_EQ(lines[11], "};");
}

struct KeyCase {
    const char* name;
    std::size_t colors;
    int keyWidth;
    std::string firstKey, lastKey;
};

class XpmKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(XpmKeys, OneOrTwoCharactersWithoutQuotes) {
    const KeyCase& c = GetParam();
    // 24 * 15 is 360 pixels, enough for the largest count in the table to appear in full.
    const ExportText xpm = Pixels(24, 15, c.colors).xpm();
    ASSERT_TRUE(xpm.ok()) << xpm.refusal;
    const std::vector<std::string> lines = linesOf(xpm.bytes);
    ASSERT_EQ(lines[3], "\"24 15 " + std::to_string(c.colors) + " " + std::to_string(c.keyWidth) + "\",");
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < c.colors; ++i) {
        const std::string& line = lines[5 + i];
        // Around the key stand the opening quote, four characters up to the hash sign, six hex
        // digits, the closing quote and a comma: 13 in all.
        ASSERT_EQ(line.size(), c.keyWidth + 13u) << line;
        keys.push_back(line.substr(1, static_cast<std::size_t>(c.keyWidth)));
        // The search starts after the opening quote, so the first quote found must be the closing
        // one, just before the comma.
        EXPECT_EQ(line.find_first_of("\"'", 1), line.size() - 2) << "quote inside a key: " << line;
    }
    EXPECT_EQ(keys.front(), c.firstKey);
    EXPECT_EQ(keys.back(), c.lastKey);
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size()) << "keys repeat";
    EXPECT_EQ(lines[5 + c.colors], "/* pixels */");
    // Pixel rows spell each pixel's key; pixel i has colour i % count.
    for (int y = 0; y < 15; ++y) {
        std::string row = "\"";
        for (int x = 0; x < 24; ++x) row += keys[static_cast<std::size_t>(y * 24 + x) % c.colors];
        row += y < 14 ? "\"," : "\"";
        ASSERT_EQ(lines[6 + c.colors + static_cast<std::size_t>(y)], row) << "row " << y;
    }
    EXPECT_EQ(lines.back(), "};");
}

// Printable ASCII has 95 characters; without the two quotes 93 remain, so the 94th colour forces
// two characters on every key. 336 is the highest count accepted.
INSTANTIATE_TEST_SUITE_P(Table, XpmKeys,
                         ::testing::Values(KeyCase{"NinetyThreeColoursOneCharacter", 93, 1, " ", "~"},
                                           KeyCase{"NinetyFourColoursTwoCharacters", 94, 2, "((", "?="},
                                           KeyCase{"ThreeHundredThirtySixColours", 336, 2, "((", "{{"}),
                         caseName<KeyCase>);

TEST(XpmText, MoreThan336ColoursAreRefused) {
    // One colour above the limit, and still fewer than the 360 pixels, so all 337 are really
    // present.
    const ExportText xpm = Pixels(24, 15, 337).xpm();
    EXPECT_EQ(xpm.refusal, "Aborted export, color count exceeds 336");
    EXPECT_TRUE(xpm.bytes.empty());
}

}  // namespace
