// The options menu's layout table and the limits a typed number goes through before it is stored.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/ui/OptionRows.h"
#include "tests/support/CaseName.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

TEST(OptionRows, TenSectionsHoldTheMenuKeysOnceEachInOrder) {
    const auto sections = OptionRows::sections();
    ASSERT_EQ(sections.size(), 10u);
    // The draw modes (43, 44) close the Editing section, after Autosave Frequency (18); the image folder
    // (40) follows the browser's Scroll Rate (23).
    std::vector<int> expected;
    // The expected order is built by hand: the runs 0 to 18, 19 to 23 and 24 to 25, with the named
    // keys put in where the menu shows them, 32 keys in total. One vector comparison then catches
    // a missing, repeated or misplaced key.
    for (int key = 0; key <= 18; ++key) expected.push_back(key);
    expected.push_back(OptionRows::kHalfBlockMode);
    expected.push_back(OptionRows::kSymmetryMode);
    for (int key = 19; key <= 23; ++key) expected.push_back(key);
    expected.push_back(OptionRows::kImageFolder);
    for (int key = 24; key <= 25; ++key) expected.push_back(key);
    expected.push_back(OptionRows::kRecoveryDelay);  // closes the Program section
    // The ANSI export keys (49, 50) close the Program section.
    expected.push_back(OptionRows::kAnsOutputColors);
    expected.push_back(OptionRows::kAnsOutputUTF8);
    std::vector<int> keys;
    for (const OptionRows::Section& section : sections) {
        for (const OptionRows::Row& row : section.rows) {
            keys.push_back(row.key);
            if (row.key == OptionRows::kImageFolder) {
                EXPECT_EQ(row.widget, OptionRows::Widget::Path);
            }
        }
    }
    EXPECT_EQ(keys, expected);
    // One count per section in menu order; the size assertion at the top keeps the index inside
    // this array.
    const int labelRows[] = {2, 3, 0, 0, 0, 4, 9, 4, 2, 5};
    for (std::size_t i = 0; i < sections.size(); ++i) EXPECT_EQ(sections[i].labelRows(), labelRows[i]);
}

struct LimitCase {
    const char* name;
    int key;
    int read;
    // Empty when the key has no limit rule, which is not the same as a stored 0.
    std::optional<int> stored;
};

class OptionLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(OptionLimits, LimitTheReadNumber) {
    // Cells are whole: 1366 / 8 = 170.75 is cut to 170 columns, while 1080 / 12 is exactly 90
    // rows.
    const OptionRows::Limits desktop{170, 90};  // 1366 x 1080 pixels in 8 x 12 cells
    EXPECT_EQ(OptionRows::limitValue(GetParam().key, GetParam().read, desktop), GetParam().stored);
}

// Sizes are clamped: a width of 10 rises to 42 and 9999 drops to the desktop's 170. A zero is kept
// for keys 17, 18 and 45 but becomes 1 for keys 2, 8, 14 and 23. Key 49 accepts certain values and
// is not clamped: 100 turns into 16, although 24 is nearer.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionLimits,
    ::testing::Values(LimitCase{"WidthMinimum", 0, 10, 42}, LimitCase{"WidthDesktop", 0, 9999, 170},
                      LimitCase{"WidthInside", 0, 100, 100}, LimitCase{"HeightMinimum", 1, 59, 60},
                      LimitCase{"HeightDesktop", 1, 9999, 90}, LimitCase{"ImageWidthZero", 2, 0, 1},
                      LimitCase{"ImageHeightBig", 3, 9999, 2500}, LimitCase{"ScrollRateZero", 8, 0, 1},
                      LimitCase{"ShiftVZero", 14, 0, 1}, LimitCase{"UndoZero", 17, 0, 0},
                      LimitCase{"AutosaveZero", 18, 0, 0}, LimitCase{"BrowserZero", 23, 0, 1},
                      LimitCase{"FpsLow", 25, 20, 30}, LimitCase{"FpsHigh", 25, 144, 144},
                      LimitCase{"RecoveryOff", 45, 0, 0}, LimitCase{"RecoveryHigh", 45, 9999, 600},
                      LimitCase{"SymmetryHigh", 44, 7, 3}, LimitCase{"SymmetryNegative", 44, -1, 0},
                      LimitCase{"ColourHasNoRule", 4, 5, std::nullopt},
                      LimitCase{"SwitchHasNoRule", 11, 1, std::nullopt},
                      LimitCase{"BeyondTheMenu", 30, 1, std::nullopt},
                      LimitCase{"AnsiColors256", 49, 256, 256}, LimitCase{"AnsiColors24", 49, 24, 24},
                      LimitCase{"AnsiColorsOther", 49, 100, 16}),
    caseName<LimitCase>);

// A desktop narrower than the minimum window: the minimum wins; an unknown desktop bounds nothing.
TEST(OptionLimitsDesktop, MinimumWinsAndUnknownIsUnbounded) {
    // The desktop's 30 columns lie below the minimum of 42, so the two bounds contradict each
    // other and the minimum has to prevail.
    EXPECT_EQ(OptionRows::limitValue(0, 9999, {30, 40}), 42);
    EXPECT_EQ(OptionRows::limitValue(1, 9999, {30, 40}), 60);
    // Default limits set no upper bound, and 9999 is above the minimum, so it passes unchanged.
    EXPECT_EQ(OptionRows::limitValue(0, 9999, {}), 9999);
}

}  // namespace
