/*
 * Exercises the 16 x 12 colour palette: lookups, stepping, nearest colour, ANSI codes, editing,
 * sorting, extraction and remapping. Two orders run through the cases. Entries are stored and
 * searched column by column, while stepping, appending, organizing and remapping go row by row, so
 * many cases place colours where the two orders give different answers. Black marks a free entry,
 * which is why several tests start from an all-white palette. Log output is captured where a
 * warning or error, or its absence, is part of the expected result.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/document/CArt.h"
#include "app/ui/Palette.h"
#include "engine/XColor.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedLog.h"
#include "tests/ui/PaletteTestSupport.h"

namespace {

using palettetest::distinctColor;
using palettetest::distinctPalette;
using palettetest::logLines;
using tabletest::caseName;
using tabletest::PrintTo;

// Their hues are 0, 120 and 240, so a sorted palette holds kBlue, then kGreen, then kRed.
const XColor kRed(200, 0, 0);
const XColor kGreen(0, 200, 0);
const XColor kBlue(0, 0, 200);

// A palette whose entries are all white, so black is free of any meaning in the case.
Palette whitePalette() {
    Palette p;
    p.colors.fill(colorWhite);
    return p;
}

// ---- Lookups ----

TEST(PaletteLookup, NewPaletteIsBlackAndStoredColumnByColumn) {
    Palette p;
    for (const XColor& c : p.colors) EXPECT_EQ(c, colorBlack);
    p.at(1, 0) = kRed;
    // The index is x * kHeight + y, so with 12 rows (1,0) is entry 12.
    EXPECT_EQ(p.colors[Palette::kHeight], kRed);  // (1,0) follows the whole first column
    EXPECT_EQ(p.colorAt({1, 0}), kRed);
    EXPECT_EQ(p.colorAt({16, 0}), colorBlack);  // outside the grid
    // Unchecked, (0,12) would compute index 12, which is the entry of (1,0), and the write would
    // land in the next column.
    p.setColorAt({0, 12}, kGreen);              // outside: ignored
    EXPECT_FALSE(p.containsColor(kGreen));
}

// The two red entries have opposite ranks: (1,0) is index 1 by rows but 12 by columns, (0,5) is 80
// by rows but 5 by columns. A colour that is absent gives (-1,-1).
TEST(PaletteLookup, FindColorScansColumnByColumn) {
    Palette p = whitePalette();
    p.at(1, 0) = kRed;  // first in row order
    p.at(0, 5) = kRed;  // first in column order
    EXPECT_EQ(p.findColor(kRed), XPoint(0, 5));
    EXPECT_EQ(p.findColor(kBlue), XPoint(-1, -1));
    EXPECT_TRUE(p.containsColor(kRed));
    EXPECT_FALSE(p.containsColor(kBlue));
}

TEST(PaletteLookup, AnsiBackgroundEntriesAreTheFirstEightOfRowZero) {
    EXPECT_TRUE(Palette::isAnsiBackgroundEntry({0, 0}));
    EXPECT_TRUE(Palette::isAnsiBackgroundEntry({7, 0}));
    EXPECT_FALSE(Palette::isAnsiBackgroundEntry({8, 0}));
    EXPECT_FALSE(Palette::isAnsiBackgroundEntry({0, 1}));
    // This is the position findColor returns for a miss, so it must not pass for an entry.
    EXPECT_FALSE(Palette::isAnsiBackgroundEntry({-1, -1}));
}

TEST(PaletteLookup, TitleNamesUnnamedCutsAndShowsUnderscoresAsSpaces) {
    EXPECT_EQ(Palette().title(), "Unnamed");
    EXPECT_EQ(Palette("Warm_earth").title(), "Warm earth");
    // The cut keeps 14 characters, spaces included.
    EXPECT_EQ(Palette("A_very_long_palette_name").title(), "A very long pa");
}

// ---- Colour stepping ----

struct StepCase {
    const char* name;
    std::vector<std::pair<XPoint, XColor>> entries;  // set on a black palette
    XColor from;
    bool forward;
    // Empty when the walk meets no other usable colour or the starting colour is not in the
    // palette.
    std::optional<XColor> result;
};

class ColorStepping : public ::testing::TestWithParam<StepCase> {};

// Stepping first finds the entry of the given colour, then walks row by row in the chosen
// direction, passing over black and white. It goes round at most once, so a palette with a single
// usable colour gives no result.
TEST_P(ColorStepping, SkipsBlackAndWhiteAndWrapsOnce) {
    Palette p;
    for (const auto& [cell, color] : GetParam().entries) p.setColorAt(cell, color);
    const auto got = GetParam().forward ? p.nextColor(GetParam().from) : p.previousColor(GetParam().from);
    EXPECT_EQ(got, GetParam().result);
}

// Row order is y * 16 + x. In NextInRowOrder green at (1,0) is position 1 and blue at (0,1) is
// position 16, so green comes first, though by columns it would be blue. NextCrossesRowEnd goes
// from position 15 to 16, the start of the next row.
INSTANTIATE_TEST_SUITE_P(
    Table, ColorStepping,
    ::testing::Values(
        StepCase{"NextInRowOrder", {{{0, 0}, kRed}, {{0, 1}, kBlue}, {{1, 0}, kGreen}}, kRed, true, kGreen},
        StepCase{"NextCrossesRowEnd", {{{15, 0}, kRed}, {{0, 1}, kGreen}}, kRed, true, kGreen},
        StepCase{"NextWrapsFromLastToFirst", {{{3, 0}, kRed}, {{15, 11}, kGreen}}, kGreen, true, kRed},
        StepCase{"PreviousWrapsFromFirstToLast", {{{0, 0}, kRed}, {{7, 11}, kGreen}}, kRed, false, kGreen},
        StepCase{"PreviousCrossesRowStart", {{{0, 1}, kRed}, {{15, 0}, kGreen}}, kRed, false, kGreen},
        StepCase{"SkipsWhite", {{{0, 0}, kRed}, {{1, 0}, colorWhite}, {{2, 0}, kBlue}}, kRed, true, kBlue},
        StepCase{"OnlyBlackAndWhiteGivesNothing", {{{4, 4}, colorWhite}}, colorWhite, true, std::nullopt},
        StepCase{"StartIsNeverTheResult", {{{4, 4}, kRed}}, kRed, true, std::nullopt},
        StepCase{"AbsentColorGivesNothing", {{{0, 0}, kRed}}, kBlue, false, std::nullopt},
        // Two entries of one colour: the start is the column-order one, (0,1), so forward meets (1,1).
        StepCase{"StartsAtColumnOrderMatch",
                 {{{1, 0}, kRed}, {{0, 1}, kRed}, {{1, 1}, kGreen}, {{2, 0}, kBlue}},
                 kRed,
                 true,
                 kGreen}),
    caseName<StepCase>);

// ---- Nearest colour ----

struct NearestCase {
    const char* name;
    std::vector<std::pair<XPoint, XColor>> entries;  // set on an all-white palette
    XColor color;
    XColor result;
    // The expected return value: true when the palette holds the very colour asked for. The
    // nearest colour is written out in both cases.
    bool exact;
};

class NearestColor : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestColor, WeightsGreenAndPrefersFirstColumn) {
    Palette p = whitePalette();
    for (const auto& [cell, color] : GetParam().entries) p.setColorAt(cell, color);
    // A start value that no case expects, so a call that left the output untouched would fail.
    XColor out(1, 2, 3);
    EXPECT_EQ(p.findClosestColor(GetParam().color, out), GetParam().exact);
    EXPECT_EQ(out, GetParam().result);
}

// In the first case both entries are 3 * 100 + 4 * 100 + 100 = 800 away, and the tie goes to the
// entry met first. ColumnOrderNotRowOrder has a tie at 100, where (0,5) is met before (1,0).
// BlueWeighsOne compares 17^2 = 289 with 3 * 10^2 = 300. The white filler is too far away to
// matter.
INSTANTIATE_TEST_SUITE_P(
    Table, NearestColor,
    ::testing::Values(NearestCase{"EqualDistancesFirstColumnWins",
                                  {{{0, 0}, XColor(0, 0, 0)}, {{1, 0}, XColor(20, 20, 20)}},
                                  XColor(10, 10, 10),
                                  XColor(0, 0, 0),
                                  false},
                      NearestCase{"ColumnOrderNotRowOrder",
                                  {{{1, 0}, XColor(0, 0, 20)}, {{0, 5}, XColor(0, 0, 40)}},
                                  XColor(0, 0, 30),
                                  XColor(0, 0, 40),
                                  false},
                      NearestCase{"ExactMatch", {{{9, 9}, kRed}}, kRed, kRed, true},
                      // Red weighs 3, green 4: 3 * 10^2 = 300 beats 4 * 9^2 = 324 ...
                      NearestCase{"RedWeighsLessThanGreen",
                                  {{{0, 0}, XColor(10, 0, 0)}, {{1, 0}, XColor(0, 9, 0)}},
                                  XColor(0, 0, 0),
                                  XColor(10, 0, 0),
                                  false},
                      // ... but loses to 4 * 8^2 = 256.
                      NearestCase{"GreenCloser",
                                  {{{0, 0}, XColor(10, 0, 0)}, {{1, 0}, XColor(0, 8, 0)}},
                                  XColor(0, 0, 0),
                                  XColor(0, 8, 0),
                                  false},
                      NearestCase{"BlueWeighsOne",
                                  {{{0, 0}, XColor(0, 0, 17)}, {{1, 0}, XColor(10, 0, 0)}},
                                  XColor(0, 0, 0),
                                  XColor(0, 0, 17),
                                  false}),
    caseName<NearestCase>);

// The squared differences of red, green and blue are weighted 3, 4 and 1 with no root taken. The
// second pair differs by 2, 3 and 1, giving 12 + 36 + 1 = 49; black to white gives the largest
// distance, 520200.
TEST(NearestColorDistance, IsWeightedSquareSum) {
    EXPECT_EQ(Palette::colorDistance(XColor(0, 0, 0), XColor(255, 255, 255)), 8 * 255 * 255);
    EXPECT_EQ(Palette::colorDistance(XColor(1, 2, 3), XColor(3, 5, 4)), 3 * 4 + 4 * 9 + 1);
}

// ---- ANSI codes ----

// Row 0: the eight normal colours; row 1: the bright ones; (8,0) holds a colour found in neither range.
Palette ansiPalette() {
    Palette p = whitePalette();
    // Red tells the column and blue the row: XColor(40, 0, 2) is column 2 of the bright row. A
    // wrong column or row therefore shows up as a wrong code or flag.
    for (int x = 0; x < Palette::kAnsiColors; ++x) {
        p.at(x, 0) = XColor(x * 20, 0, 1);
        p.at(x, 1) = XColor(x * 20, 0, 2);
    }
    p.at(8, 0) = XColor(9, 9, 9);
    p.at(3, 1) = XColor(60, 0, 1);  // also at (3,0): row 0 wins
    return p;
}

struct AnsiCase {
    const char* name;
    XColor color;
    bool isForeground;
    // Column plus 30 for a foreground, plus 40 for a background; the bright row does not change it
    // and is reported through the return value.
    int code;
    bool bright;
    std::string warning;  // the expected log line, empty for none
};

class AnsiCodes : public ::testing::TestWithParam<AnsiCase> {};

TEST_P(AnsiCodes, ReadsRowsZeroAndOne) {
    ScopedLog capture;
    int code = -1;
    // The position {4, 7} reappears in the expected warnings, which name the cell that had no
    // match.
    EXPECT_EQ(ansiPalette().getAnsiCode(GetParam().color, GetParam().isForeground, code, {4, 7}),
              GetParam().bright);
    EXPECT_EQ(code, GetParam().code);
    const auto lines = logLines(capture.log());
    if (GetParam().warning.empty()) {
        EXPECT_TRUE(lines.empty());
    } else {
        EXPECT_EQ(lines, std::vector<std::string>{GetParam().warning});
    }
}

// The missing foreground {9,9,9} does exist at (8,0), but that entry is outside the eight columns
// searched. Its distance to {0,0,2} is 243 + 324 + 49 = 616 against 631 to {0,0,1}, so the bright
// row wins with code 30. For {1,1,1} the distances are 8 and 7, so the normal row wins with code
// 40.
INSTANTIATE_TEST_SUITE_P(
    Table, AnsiCodes,
    ::testing::Values(
        AnsiCase{"NormalForeground", XColor(20, 0, 1), true, 31, false, ""},
        AnsiCase{"NormalBackground", XColor(140, 0, 1), false, 47, false, ""},
        AnsiCase{"BlackBackground", XColor(0, 0, 1), false, 40, false, ""},
        AnsiCase{"BrightForeground", XColor(40, 0, 2), true, 32, true, ""},
        AnsiCase{"BothRowsRowZeroWins", XColor(60, 0, 1), true, 33, false, ""},
        // The export writes a bright background with the iCE flag.
        AnsiCase{"BrightBackground", XColor(100, 0, 2), false, 45, true, ""},
        AnsiCase{"MissingForegroundIsTheNearest", XColor(9, 9, 9), true, 30, true,
                 "WARNING: No color matching {9,9,9} at (4,7) found in palette's ANSI rows, automatically "
                 "setting to the nearest, {0,0,2} | CColors::getAnsiCode()"},
        AnsiCase{"MissingBackgroundIsTheNearest", XColor(1, 1, 1), false, 40, false,
                 "WARNING: No color matching {1,1,1} at (4,7) found in palette's ANSI rows, automatically "
                 "setting to the nearest, {0,0,1} | CColors::getAnsiCode()"}),
    caseName<AnsiCase>);

// ---- Appending, swapping, purging ----

TEST(PaletteEdit, AppendFillsFirstBlackInRowOrderAgainForPresentColors) {
    Palette p = whitePalette();
    p.at(0, 3) = colorBlack;  // first black in column order
    p.at(5, 1) = colorBlack;  // first black in row order
    p.at(2, 2) = colorBlack;
    // The free entries are at row-order positions 21, 34 and 48 and are taken in that sequence,
    // whereas column order would begin with (0,3). Appending does not look for duplicates; a
    // caller that wants unique colours has to check first.
    EXPECT_TRUE(p.appendColor(kRed));
    EXPECT_EQ(p.at(5, 1), kRed);
    EXPECT_TRUE(p.appendColor(kRed));  // already present: appended all the same
    EXPECT_EQ(p.at(2, 2), kRed);
    EXPECT_TRUE(p.appendColor(kRed));
    EXPECT_EQ(p.at(0, 3), kRed);
}

TEST(PaletteEdit, AppendToFullPaletteLogsAndChangesNothing) {
    ScopedLog capture;
    Palette p = whitePalette();
    const Palette before = p;
    // With no black entry left the call returns false, and the comparison with the copy shows that
    // no existing colour was overwritten.
    EXPECT_FALSE(p.appendColor(kRed));
    EXPECT_EQ(p, before);
    EXPECT_EQ(
        logLines(capture.log()),
        std::vector<std::string>{"INFO: No room in palette to append new color | CColors::appendColor()"});
}

TEST(PaletteEdit, SwapEntriesExchangesColors) {
    Palette p;
    p.at(0, 0) = kRed;
    p.at(15, 11) = kBlue;
    p.swapEntries({0, 0}, {15, 11});
    EXPECT_EQ(p.at(0, 0), kBlue);
    EXPECT_EQ(p.at(15, 11), kRed);
    p.swapEntries({0, 0}, {-1, -1});  // no mark: nothing happens
    EXPECT_EQ(p.at(0, 0), kBlue);
}

TEST(PaletteEdit, PurgeBlacksUnusedEntriesOnly) {
    Palette p;
    p.at(0, 0) = kRed;
    p.at(1, 0) = kGreen;
    p.at(2, 0) = kBlue;
    std::vector<XColor> asked;
    // The callback answers whether a colour is still in use. Red and blue get false and are turned
    // black, so the count is 2; entries stay in place and the gaps are not closed.
    const int cleared = p.purge([&](const XColor& c) {
        asked.push_back(c);
        return c == kGreen;
    });
    EXPECT_EQ(cleared, 2);
    EXPECT_EQ(p.at(0, 0), colorBlack);
    EXPECT_EQ(p.at(1, 0), kGreen);
    EXPECT_EQ(p.at(2, 0), colorBlack);
    EXPECT_EQ(asked.size(), 3u);  // black entries are free already and never asked about
}

// ---- Organize ----

TEST(PaletteOrganize, KeyOrdersHueThenSaturationThenValue) {
    // Hue + 1 counts in units of 100000, saturation adds 10000 at zero up to 20000 at full, and
    // value adds 100 up to 200. Black is thus 100000 + 10000 + 100, and blue with hue 240 starts
    // at 241 * 100000.
    EXPECT_EQ(Palette::organizeKey(colorBlack), 110100);  // the smallest possible key
    EXPECT_EQ(Palette::organizeKey(XColor(255, 0, 0)), 100000 + 20000 + 200);
    EXPECT_EQ(Palette::organizeKey(XColor(0, 0, 255)), 241 * 100000 + 20000 + 200);
    EXPECT_GT(Palette::organizeKey(XColor(0, 0, 255)), Palette::organizeKey(XColor(0, 255, 0)));
    EXPECT_GT(Palette::organizeKey(XColor(255, 0, 0)), Palette::organizeKey(XColor(255, 128, 128)));
    EXPECT_GT(Palette::organizeKey(XColor(255, 0, 0)), Palette::organizeKey(XColor(128, 0, 0)));
}

TEST(PaletteOrganize, SortsByDescendingKeyInRowOrderBlackLast) {
    Palette p;
    p.at(0, 5) = XColor(255, 0, 0);  // hue 0
    p.at(3, 0) = XColor(0, 0, 255);  // hue 240
    p.at(9, 9) = XColor(0, 255, 0);  // hue 120
    p.at(4, 4) = XColor(128, 128, 128);
    p.at(2, 0) = XColor(0, 128, 0);  // hue 120, lower value
    // Organizing also packs the palette: the five scattered colours move to the first five entries
    // of row 0, and the other entries end up black.
    p.organize();
    EXPECT_EQ(p.at(0, 0), XColor(0, 0, 255));
    EXPECT_EQ(p.at(1, 0), XColor(0, 255, 0));
    EXPECT_EQ(p.at(2, 0), XColor(0, 128, 0));
    EXPECT_EQ(p.at(3, 0), XColor(255, 0, 0));
    EXPECT_EQ(p.at(4, 0), XColor(128, 128, 128));  // gray: hue 0 like red, but saturation 0
    for (int i = 5; i < Palette::kEntries; ++i) EXPECT_EQ(p.at(i % 16, i / 16), colorBlack) << i;
}

TEST(PaletteOrganize, EqualKeysKeepRowOrder) {
    // Different colours with one key: the one collected first (row order) stays first.
    Palette p;
    const XColor a(200, 0, 0);
    const XColor b(201, 0, 0);  // same hue, saturation, value rounded into the same key
    ASSERT_EQ(Palette::organizeKey(a), Palette::organizeKey(b));
    // By columns b would come first, at index 3 against 61 for a, so the result also proves that
    // the colours are collected by rows.
    p.at(0, 3) = b;  // row 3
    p.at(5, 1) = a;  // row 1: collected first
    p.organize();
    EXPECT_EQ(p.at(0, 0), a);
    EXPECT_EQ(p.at(1, 0), b);
}

// ---- Extract ----

TEST(PaletteExtract, SkipsBlackKeyAndRepeatsInWalkOrderThenSorts) {
    ScopedLog capture;
    Palette p;
    // Red, blue and green are collected in that order; both blacks, the key and the second red are
    // dropped before sorting.
    const std::vector<XColor> walk = {colorBlack, kRed, colorKey, kBlue, kRed, kGreen, colorBlack};
    ASSERT_TRUE(p.extractColors(walk));
    EXPECT_EQ(p.at(0, 0), kBlue);  // organized: hue 240, 120, 0
    EXPECT_EQ(p.at(1, 0), kGreen);
    EXPECT_EQ(p.at(2, 0), kRed);
    EXPECT_EQ(p.at(3, 0), colorBlack);
    EXPECT_TRUE(logLines(capture.log()).empty());
}

TEST(PaletteExtract, OnlyBlackAndKeyGivesAllBlack) {
    Palette p;
    // Fifty key colours take up no room and still count as success, leaving the palette as a new
    // one.
    const std::vector<XColor> walk(50, colorKey);
    ASSERT_TRUE(p.extractColors(walk));
    EXPECT_EQ(p, Palette());
}

TEST(PaletteExtract, ExactlyFullFitsAndSortsWithoutError) {
    ScopedLog capture;
    std::vector<XColor> walk;
    // The key after each colour doubles the walk to 384 items, yet the 192 real colours just fit
    // because skipped items use no entry.
    for (int i = 0; i < Palette::kEntries; ++i) {
        walk.push_back(distinctColor(i));
        walk.push_back(colorKey);
    }
    Palette p;
    ASSERT_TRUE(p.extractColors(walk));
    // A set of 192 different packed values means that no colour was lost, repeated or overwritten
    // while the palette filled up and was sorted.
    std::set<std::uint32_t> got;
    for (const XColor& c : p.colors) got.insert(c.packed());
    EXPECT_EQ(got.size(), 192u);
    EXPECT_FALSE(got.contains(colorBlack.packed()));
    // Neighbours in row order may have equal keys, hence "greater or equal" and not a strict
    // comparison.
    for (int i = 1; i < Palette::kEntries; ++i) {
        EXPECT_GE(Palette::organizeKey(p.at((i - 1) % 16, (i - 1) / 16)),
                  Palette::organizeKey(p.at(i % 16, i / 16)));
    }
    EXPECT_TRUE(logLines(capture.log()).empty());
}

TEST(PaletteExtract, OneColorTooManyLogsAndKeepsUnsorted) {
    ScopedLog capture;
    std::vector<XColor> walk;
    for (int i = 0; i < Palette::kEntries; ++i) walk.push_back(distinctColor(i));
    walk.push_back(XColor(1, 2, 3));
    walk.push_back(XColor(4, 5, 6));
    Palette p;
    // Colour 193 finds no free entry, so extraction stops there: one error is logged although two
    // colours are left over, and the sort that follows a successful run is skipped. What was
    // collected so far stays in the palette.
    EXPECT_FALSE(p.extractColors(walk));
    EXPECT_EQ(p, distinctPalette(""));  // walk order, not sorted
    EXPECT_EQ(logLines(capture.log()),
              std::vector<std::string>{
                  "ERROR: Palette unable to fit all colors found in image, quitting | CColors::input()"});
}

// ---- Purge and extract on an image ----

class PaletteOnImage : public ::testing::Test {
protected:
    // The image is created with new but held by reference, since the canvas owns it; deleting it
    // here as well would free it twice.
    PaletteOnImage() : canvas_(nullptr, 3, 2, 0, 0), image_(*new CArt(&canvas_, settings_, 0)) {
        image_.insertLayer(1);
    }

    XCell& cell(int layer, int x, int y) { return image_.layer(layer)->cells(x, y); }

    // The order of these members matters. They are initialized as declared, and the image needs
    // both the settings and the canvas; on destruction the canvas goes first, so the settings
    // outlive the image.
    DocumentSettings settings_;  // layer 1 transparent, so black and the key are the only colours at first
    Console canvas_;             // the canvas view; it owns the image's console
    CArt& image_;
};

TEST_F(PaletteOnImage, PurgeKeepsColoursOfEveryLayerHiddenOnesToo) {
    cell(0, 2, 1).fore = {200, 0, 0};
    cell(1, 0, 0).back = {0, 200, 0};
    image_.setLayerHidden(1, true);
    Palette p;
    p.at(0, 0) = kRed;
    p.at(1, 0) = kGreen;
    p.at(2, 0) = kBlue;
    p.at(3, 0) = XColor(5, 5, 5);
    // Red is found as a fore colour in layer 0 and green as a back colour in the hidden layer 1.
    // Blue and {5,5,5} occur in no cell, which makes the count 2.
    EXPECT_EQ(p.purge(image_), 2);
    EXPECT_EQ(p.at(0, 0), kRed);
    EXPECT_EQ(p.at(1, 0), kGreen);
    EXPECT_EQ(p.at(2, 0), colorBlack);
    EXPECT_EQ(p.at(3, 0), colorBlack);
}

TEST_F(PaletteOnImage, ExtractWalksLayersRowsCellsForeThenBack) {
    ScopedLog capture;
    // The walk meets these as a, c, b, d, which is neither their order of brightness nor the
    // reverse, so walk order and sorted order cannot be confused.
    const XColor a(40, 40, 40), b(80, 80, 80), c(120, 120, 120), d(160, 160, 160);
    cell(0, 1, 0).fore = {40, 40, 40};  // row 0 comes first
    cell(0, 0, 1).back = {80, 80, 80};  // row 1: after its cell's fore colour
    cell(0, 0, 1).fore = {120, 120, 120};
    cell(1, 0, 0).fore = {160, 160, 160};  // the upper layer comes last
    // Two free entries: a and c fit, b does not.
    Palette p = distinctPalette("");
    // Extraction does not clear the palette first but fills its black entries by rows: a takes
    // position 3 and c position 83 + 4, that is (7,5).
    p.at(3, 0) = colorBlack;
    p.at(7, 5) = colorBlack;
    EXPECT_FALSE(p.extractColors(image_));
    EXPECT_EQ(p.at(3, 0), a);
    EXPECT_EQ(p.at(7, 5), c);
    EXPECT_FALSE(p.containsColor(b));
    EXPECT_FALSE(p.containsColor(d));
    // One line, although b and d are both left out: the walk ends at b and never gets to d.
    EXPECT_EQ(logLines(capture.log()).size(), 1u);

    // An empty palette has room for all four greys, so this run succeeds and is sorted. Hue and
    // saturation are equal for greys, which leaves value to decide.
    Palette fresh;
    ASSERT_TRUE(fresh.extractColors(image_));
    EXPECT_EQ(fresh.at(0, 0), d);  // organized: greys by descending value
    EXPECT_EQ(fresh.at(1, 0), c);
    EXPECT_EQ(fresh.at(2, 0), b);
    EXPECT_EQ(fresh.at(3, 0), a);
    EXPECT_EQ(fresh.at(4, 0), colorBlack);
}

// ---- Remapping between palettes ----

TEST(PaletteRemap, PairsFollowRowOrderWhereEntriesDiffer) {
    Palette source;
    Palette target;
    source.at(0, 1) = kGreen;
    target.at(0, 1) = kBlue;  // later in row order
    source.at(3, 0) = kRed;
    target.at(3, 0) = kGreen;
    source.at(5, 5) = kBlue;  // equal in both: no pair
    target.at(5, 5) = kBlue;
    using Pair = std::pair<XColor, XColor>;
    // Each pair holds the source colour and the target colour of one position. Position (3,0) is 3
    // by rows and (0,1) is 16, so the red pair leads. Green ends the first pair and begins the
    // second, and the two are not merged into red to blue.
    EXPECT_EQ(target.remapPairsFrom(source), (std::vector<Pair>{{kRed, kGreen}, {kGreen, kBlue}}));
    // Compared with itself a palette has no differing entry, so there is nothing to remap.
    EXPECT_TRUE(source.remapPairsFrom(source).empty());
}

}  // namespace
