/*
 * Checks the colour picker's model without drawing anything: a colour goes in as a whole, as typed
 * text, or as a clicked cell, and is read back as colour, text and marker positions. The slider
 * carries one HSV component, chosen by the mode, and the matrix carries the other two. Positions
 * are held as percentages, so the same model serves any cell size, and vertical positions count
 * from the bottom up. Two table-driven suites cover round trips and typed input; the remaining
 * tests work through the geometry with sizes such as 46 by 60.
 */
#include <gtest/gtest.h>

#include "app/ui/PickerModel.h"
#include "tests/support/CaseName.h"

using tabletest::caseName;
using tabletest::PrintTo;

namespace {

struct ColorCase {
    const char* name;
    XColor color;
};

class PickerRoundTrip : public ::testing::TestWithParam<std::tuple<ColorCase, int>> {};

// Every colour set into the controls comes back from them in every slider mode.
TEST_P(PickerRoundTrip, ControlsGiveTheColourBack) {
    const auto& [c, mode] = GetParam();
    PickerModel m;
    m.mode = mode;
    // The mode is set first because it decides which component lands on the slider and which two
    // on the matrix; color() then has to rebuild the same RGB value from those three percentages.
    m.setFromColor(c.color);
    EXPECT_EQ(m.color(), c.color);
    EXPECT_EQ(m.hexText(), XColor(c.color).toHexText().substr(1));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PickerRoundTrip,
    ::testing::Combine(::testing::Values(ColorCase{"Orange", {255, 128, 0}}, ColorCase{"Black", {0, 0, 0}},
                                         ColorCase{"White", {255, 255, 255}}, ColorCase{"Grey", {77, 77, 77}},
                                         ColorCase{"Teal", {12, 200, 180}},
                                         ColorCase{"Magenta", {255, 0, 255}},
                                         ColorCase{"DarkBlue", {3, 7, 90}}),
                       ::testing::Values(0, 1, 2)),
    [](const auto& p) {
        // Yields names such as Orange_Mode0. Test names must be unique, so the mode is part of
        // them: each colour runs once per mode.
        return std::string(std::get<0>(p.param).name) + "_Mode" + std::to_string(std::get<1>(p.param));
    });

TEST(PickerModel, MatrixAxesFollowTheSliderMode) {
    EXPECT_EQ(PickerModel::xComponent(PickerModel::H), PickerModel::S);
    EXPECT_EQ(PickerModel::yComponent(PickerModel::H), PickerModel::V);
    EXPECT_EQ(PickerModel::xComponent(PickerModel::S), PickerModel::H);
    EXPECT_EQ(PickerModel::yComponent(PickerModel::S), PickerModel::V);
    EXPECT_EQ(PickerModel::xComponent(PickerModel::V), PickerModel::H);
    EXPECT_EQ(PickerModel::yComponent(PickerModel::V), PickerModel::S);

    // Mode S: hue grows to the right, value towards the top.
    PickerModel m;
    m.setMode(PickerModel::S);
    m.setComponent(PickerModel::S, 1.0f);
    const int w = 36, h = 60;
    float h0, s0, v0, h1, s1, v1;
    // With 60 rows, row y stands for value (59 - y) / 60, so the top row reaches 59/60 and not 1.
    // Column x of 36 stands for hue x / 36 of the circle: column 12 is 120 degrees, and row 10
    // gives 49/60.
    m.matrixCellColor(0, 0, w, h).getHSV(h0, s0, v0);
    // Value 0 is black whatever the hue, so only v1 is worth checking for this cell.
    m.matrixCellColor(w / 3, h - 1, w, h).getHSV(h1, s1, v1);
    EXPECT_NEAR(v0, 59.0f / 60.0f, 0.01f);  // top row: the highest value
    EXPECT_NEAR(h0, 0.0f, 0.5f);
    EXPECT_NEAR(v1, 0.0f, 0.01f);  // bottom row: value 0
    EXPECT_EQ(m.matrixCellColor(w / 3, 10, w, h), XColor::fromHSV(120.0f, 1.0f, 49.0f / 60.0f));
}

TEST(PickerModel, ClickedCellsCarryTheMarker) {
    for (int mode = 0; mode < 3; ++mode) {
        PickerModel m;
        m.setMode(mode);
        for (const XPoint p : {XPoint(0, 0), XPoint(5, 7), XPoint(45, 59), XPoint(17, 30)}) {
            // Cell to percentage and back must be exact, or the marker would jump away from the
            // clicked cell. The points include both extreme corners of the 46 by 60 matrix.
            m.setMatrixFromCell(p.x, p.y, 46, 60);
            EXPECT_EQ(m.matrixMarker(46, 60), p) << "mode " << mode;
        }
        for (int row : {0, 1, 29, 59}) {
            m.setSliderFromRow(row, 60);
            EXPECT_EQ(m.sliderMarker(60), row);
        }
    }
}

TEST(PickerModel, MarkersStayInsideAtFullPercent) {
    PickerModel m;
    m.matrixXPercent = 100;
    m.matrixYPercent = 0;
    m.sliderPercent = 0;
    // Taken literally, 100 percent of 46 columns is column 46, one past the end, so the marker has
    // to be held at 45. Zero percent vertically is the bottom row, 59.
    EXPECT_EQ(m.matrixMarker(46, 60), XPoint(45, 59));
    EXPECT_EQ(m.sliderMarker(60), 59);
    m.matrixYPercent = 100;
    m.sliderPercent = 100;
    EXPECT_EQ(m.matrixMarker(46, 60).y, 0);
    EXPECT_EQ(m.sliderMarker(60), 0);
}

TEST(PickerModel, SliderOfHueShowsFullColoursFromTheBottomUp) {
    PickerModel m;  // mode H
    // A grey has no saturation, yet the hue slider must still show full colours. Each of the 60
    // rows is 6 degrees, so row 40, 19 rows above the bottom, shows 114 degrees.
    m.setFromColor({10, 10, 10});
    EXPECT_EQ(m.sliderRowColor(59, 60), XColor(255, 0, 0));  // bottom row: hue 0 at full S and V
    EXPECT_EQ(m.sliderRowColor(40, 60), XColor::fromHSV(19.0f * 6.0f, 1.0f, 1.0f));
    m.setMode(PickerModel::V);
    m.setFromColor({255, 0, 0});
    EXPECT_EQ(m.sliderRowColor(59, 60), XColor(0, 0, 0));  // value steps from 0 at the bottom
}

struct TypedCase {
    const char* name;
    int field;  // 0..2 H S V, 3..5 R G B, 6 hexadecimal
    const char* text;
    bool accepted;
    XColor result;  // from a start colour of (10, 20, 30)
};

class PickerTyped : public ::testing::TestWithParam<TypedCase> {};

TEST_P(PickerTyped, AcceptsOnlyValuesInRange) {
    const TypedCase& c = GetParam();
    PickerModel m;
    m.setFromColor({10, 20, 30});
    bool accepted = false;
    if (c.field < 3) {
        accepted = m.acceptHsv(c.field, c.text);
    } else if (c.field < 6) {
        accepted = m.acceptRgb(c.field - 3, c.text);
    } else {
        accepted = m.acceptHex(c.text);
    }
    EXPECT_EQ(accepted, c.accepted);
    // Refused text must leave the start colour untouched, so this check matters for both outcomes.
    EXPECT_EQ(m.color(), c.result);
}

// The start colour (10, 20, 30) is hue 210, saturation 20/30 and value 30/255, which is where the
// expected HSV results come from. Hue 360 is accepted and gives the same colour as hue 0.
INSTANTIATE_TEST_SUITE_P(
    Table, PickerTyped,
    ::testing::Values(TypedCase{"Hue400Refused", 0, "400", false, {10, 20, 30}},
                      TypedCase{"Hue360Accepted", 0, "360", true,
                                XColor::fromHSV(0.0f, 2.0f / 3.0f, 30.0f / 255)},
                      TypedCase{"HueLettersRefused", 0, "1a", false, {10, 20, 30}},
                      TypedCase{"HueEmptyRefused", 0, "", false, {10, 20, 30}},
                      TypedCase{"Value100", 2, "100", true, XColor::fromHSV(210.0f, 2.0f / 3.0f, 1.0f)},
                      TypedCase{"Saturation101Refused", 1, "101", false, {10, 20, 30}},
                      TypedCase{"Red255", 3, "255", true, {255, 20, 30}},
                      TypedCase{"Green256Refused", 4, "256", false, {10, 20, 30}},
                      TypedCase{"Blue0", 5, "0", true, {10, 20, 0}},
                      TypedCase{"HexFF8000", 6, "FF8000", true, {255, 128, 0}},
                      TypedCase{"HexLowerCase", 6, "ff8000", true, {255, 128, 0}},
                      TypedCase{"HexFourDigitsIgnored", 6, "FF80", false, {10, 20, 30}},
                      TypedCase{"HexWithHashRefused", 6, "#FF8000", false, {10, 20, 30}}),
    caseName<TypedCase>);

TEST(PickerModel, TypedHexMovesEveryControl) {
    PickerModel m;  // mode H: slider hue, matrix saturation by value
    ASSERT_TRUE(m.acceptHex("FF8000"));
    EXPECT_EQ(m.hsvText(PickerModel::H), "30");
    EXPECT_EQ(m.hsvText(PickerModel::S), "100");
    EXPECT_EQ(m.hsvText(PickerModel::V), "100");
    EXPECT_EQ(m.rgbText(1), "128");
    EXPECT_EQ(m.hexText(), "FF8000");
    // The hue of FF8000 is 60 x 128 / 255 = 30.1176 degrees, or 8.37 percent of the circle. The
    // marker counts from the top, hence the 91.63 used below.
    EXPECT_NEAR(m.sliderPercent, 30.1176f / 3.6f, 0.01f);
    EXPECT_EQ(m.matrixMarker(46, 60), XPoint(45, 0));  // full saturation and value: right, top
    EXPECT_EQ(m.sliderMarker(60), 54);                 // round(60 x 91.63) div 100
}

TEST(PickerModel, ModeChangeKeepsTheColour) {
    PickerModel m;
    m.setFromColor({12, 200, 180});
    // A new model starts in mode 0, so this order makes every step a real change and ends where it
    // began. For this colour the saturation is 188/200, which puts the slider at 94 percent in
    // mode 1.
    for (int mode : {1, 2, 0}) {
        m.setMode(mode);
        EXPECT_EQ(m.color(), XColor(12, 200, 180));
        EXPECT_FLOAT_EQ(m.sliderPercent, m.component(mode) / PickerModel::range(mode) * 100.0f);
    }
}

}  // namespace
