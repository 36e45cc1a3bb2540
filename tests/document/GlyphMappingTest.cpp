/*
 * Checks which image of a font sheet a character code is drawn from once mapFontGlyphs has run.
 * For each table case the fixture resets and installs two layouts, the interface font in slot 0
 * and the art font in slot 1, then the test applies the mapping and looks up one code. The layouts
 * are static state of XGlyphLayout, so they are cleared after each case and must be installed
 * before the mapping.
 */
#include <gtest/gtest.h>

#include "app/document/GlyphMapping.h"
#include "engine/XGlyphLayout.h"
#include "tests/support/CaseName.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

struct MapCase {
    const char* name;
    bool kestrine;
    int artRows;
    int slot, code, image;
};

class GlyphMapping : public ::testing::TestWithParam<MapCase> {
protected:
    void SetUp() override {
        // The wider sheet is used for the art font alone; the interface layout stays at 16 x 16.
        const int columns = GetParam().kestrine ? 32 : 16;
        std::vector<XGlyphLayout> layouts{XGlyphLayout(XGlyphLayout::_STANDARD, 16, 16),
                                          XGlyphLayout(XGlyphLayout::_STANDARD, columns, GetParam().artRows)};
        for (XGlyphLayout& l : layouts) l.resetMapping();
        XGlyphLayout::setLayouts(layouts);
    }
    void TearDown() override { XGlyphLayout::setLayouts({}); }
};

}  // namespace

TEST_P(GlyphMapping, CodeDrawsItsSheetImage) {
    mapFontGlyphs(GetParam().kestrine);
    EXPECT_EQ(XGlyphLayout::imageOf(GetParam().slot, GetParam().code), GetParam().image);
}

// Expected images are row times columns plus column. On the 32-column sheet, code 169 gives 5 * 32
// + 17 = 177.
INSTANTIATE_TEST_SUITE_P(
    Table, GlyphMapping,
    ::testing::Values(MapCase{"InterfaceInReadingOrder", false, 16, 0, 219, 219},
                      MapCase{"ArtInReadingOrder", false, 16, 1, 65, 65},
                      MapCase{"ArtWithMoreRows", false, 20, 1, 300, 300},
                      MapCase{"KestrineFirstRange", true, 10, 1, 128, 4 * 32},
                      MapCase{"KestrineSecondRangeStartsMidRow", true, 10, 1, 141, 4 * 32 + 13},
                      MapCase{"KestrineRangeWrapsToNextRow", true, 10, 1, 169, 5 * 32 + 17},
                      MapCase{"KestrineLastRange", true, 10, 1, 179, 2 * 32 + 31},
                      MapCase{"KestrineOtherCodesKeepAsciiPlacement", true, 10, 1, 'A', 2 * 32},
                      MapCase{"KestrineInterfaceUnchanged", true, 10, 0, 128, 128}),
    caseName<MapCase>);
