/*
 * Checks which glyph codes a cell keeps and what it draws for one it cannot hold: the tested codes
 * from 0 to 65534 come back unchanged, while -1 and 70000 both become kNoGlyph.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/XCell.h"
#include "engine/XGlyphLayout.h"
#include "tests/support/CaseName.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

struct CodeCase {
    const char* name;
    int set;
    int stored;
};

class XCellCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(XCellCode, KeepsEveryCodeACellHolds) {
    XCell cell;
    cell.setGlyph(GetParam().set);
    EXPECT_EQ(cell.glyph, GetParam().stored);
    const XCell::Code copy = cell.glyph;  // copies and compares as the int it stands for
    EXPECT_EQ(static_cast<int>(copy), GetParam().stored);
    EXPECT_EQ(cell, cell);
}

INSTANTIATE_TEST_SUITE_P(Table, XCellCode,
                         ::testing::Values(CodeCase{"Zero", 0, 0}, CodeCase{"Space", 32, 32},
                                           CodeCase{"LowByteOnly", 255, 255}, CodeCase{"HighByte", 256, 256},
                                           CodeCase{"LargestFont", 1023, 1023},
                                           CodeCase{"LargestKept", 65534, 65534},
                                           CodeCase{"Negative", -1, XCell::Code::kNoGlyph},
                                           CodeCase{"TooLarge", 70000, XCell::Code::kNoGlyph}),
                         caseName<CodeCase>);

// A code no cell holds draws as any unmapped code does: the sheet's first image.
TEST(XCell, NoGlyphDrawsAsAnUnmappedCode) {
    // 64 by 64 images give codes 0 to 4095, so 4095 is the last mapped one and still draws its own
    // image.
    XGlyphLayout art(XGlyphLayout::_STANDARD, 64, 64);
    art.resetMapping();
    art.mapCodes(0, 64 * 64 - 1, 0, 0);
    // The layout list is static and outlives the test, so it is emptied again at the end. The
    // mapped layout sits at index 1, the number given to blank().
    XGlyphLayout::setLayouts({XGlyphLayout(), art});
    XCell cell = XCell::blank(1);
    cell.setGlyph(4095);
    EXPECT_EQ(cell.glyphImage(), 4095);
    cell.setGlyph(-7);
    EXPECT_EQ(cell.glyphImage(), 0);
    XGlyphLayout::setLayouts({});
}

}  // namespace
