/*
 * Pins colour parsing, the named shade table, HSV conversion, blending and channel arithmetic to
 * exact byte values. The table-driven tests run one case at a time on a colour with a known start
 * value, and the parsing tests also compare the captured log, because bad text is reported there.
 * The named table is one shared object that the shade, rebuild and round-trip tests all read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/JLog.h"
#include "engine/XColor.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedLog.h"

// gtest finds this by argument-dependent lookup, which does not look into the unnamed namespace,
// so it has to stand in XColor's own namespace.
static void PrintTo(const XColor& c, std::ostream* os) { *os << c.toParenText(); }

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

// The messages of a log, as "LEVEL: text | context".
std::vector<std::string> lines(JLog& log) {
    // The context is already part of the message text, so only the level is put in front.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < log.count(); ++i)
        out.push_back(std::string(JLog::levelName(log.message(i).level)) + ": " + log.message(i).text);
    return out;
}

// ---- Colour texts ----

const XColor kStart(1, 2, 3);

struct SetCase {
    const char* name;
    std::string text;
    // Channels the parser did not store keep their value from kStart. A brace channel is stored
    // once its separator is found, so "{10,20}" gives (10,2,3): 20 has no comma after it.
    XColor result;
    std::string logged;  // the one expected log line, or empty for none
};

class SetTable : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetTable, ReadsColorText) {
    ScopedLog capture;
    XColor c = kStart;
    c.set(GetParam().text);
    EXPECT_EQ(c, GetParam().result);
    std::vector<std::string> want;
    // The whole log is compared, so a case without an expected line also proves that nothing was
    // reported.
    if (!GetParam().logged.empty()) want.push_back(GetParam().logged);
    EXPECT_EQ(lines(capture.log()), want);
}

// Shared by the brace, HSV and hex forms; the tag after the quoted text tells them apart.
const std::string kRgbError = "ERROR: Incorrect format found: ";
const std::string kContext = " | XColor::set()";

// Brace numbers keep their low byte, so 300 becomes 44 and -1 becomes 255, while HSV takes degrees
// and percentages and clamps the latter. A broken HSV or hex text leaves the colour untouched,
// unlike a broken brace text. In a named colour the last character is the shade and the one before
// it is a separator of any kind, so "blue" is looked up as "bl". An invalid shade still gives
// shade 5, and an unknown name gives colorNotFound.
INSTANTIATE_TEST_SUITE_P(
    Table, SetTable,
    ::testing::Values(
        SetCase{"Empty", "", kStart, ""}, SetCase{"BraceKey", "{255,0,255}", XColor(255, 0, 255), ""},
        SetCase{"BraceLowByte", "{300,0,-1}", XColor(44, 0, 255), ""},
        SetCase{"BraceBlanksAndTail", "{ 1, 22,\t3 }x", XColor(1, 22, 3), ""},
        SetCase{"BraceNotNumbers", "{a,,b}", XColor(0, 0, 0), ""},
        SetCase{"BraceMissingBlue", "{10,20}", XColor(10, 2, 3), kRgbError + "{10,20}(RGB)" + kContext},
        SetCase{"BraceMissingClose", "{10,20,30", XColor(10, 20, 3), kRgbError + "{10,20,30(RGB)" + kContext},
        SetCase{"BraceAlone", "{", kStart, kRgbError + "{(RGB)" + kContext},
        SetCase{"HsvGreen", "[120,100,100]", XColor(0, 255, 0), ""},
        SetCase{"HsvGray", "[0,0,50]", XColor(128, 128, 128), ""},
        SetCase{"HsvNegativeHue", "[-60,100,100]", XColor(255, 0, 255), ""},
        SetCase{"HsvBeyondPercent", "[0,150,150]", XColor(255, 0, 0), ""},
        SetCase{"HsvMissingValue", "[120,100]", kStart, kRgbError + "[120,100](HSV)" + kContext},
        SetCase{"HsvWrongCloser", "[120,100,100}", kStart, kRgbError + "[120,100,100}(HSV)" + kContext},
        SetCase{"HexLower", "#ff8000", XColor(255, 128, 0), ""},
        SetCase{"HexUpper", "#FF8000", XColor(255, 128, 0), ""},
        SetCase{"HexShort", "#ff80", kStart, kRgbError + "#ff80(HEX)" + kContext},
        SetCase{"HexBadDigit", "#ff80zz", kStart, kRgbError + "#ff80zz(HEX)" + kContext},
        SetCase{"HexAlone", "#", kStart, kRgbError + "#(HEX)" + kContext},
        SetCase{"NameAndShade", "blue_5", XColor(0, 0, 255), ""},
        SetCase{"AnySeparator", "gray-2", XColor(51, 51, 51), ""},
        SetCase{"DarkShade", "red_0", XColor(64, 0, 0), ""},
        SetCase{"BadShade", "blue5x", XColor(0, 0, 255),
                "WARNING: Invalid shade specified in \"blue5x\"" + kContext},
        SetCase{"White", "white", XColor(255, 255, 255), ""}, SetCase{"Black", "black", XColor(0, 0, 0), ""},
        SetCase{"GrayNine", "gray_9", XColor(255, 255, 255), ""},
        SetCase{"NamesAreCaseSensitive", "Gray_9", XColor(255, 204, 255),
                "WARNING: Color \"Gray\" not found" + kContext},
        SetCase{"UnknownName", "mauve_3", XColor(255, 204, 255),
                "WARNING: Color \"mauve\" not found" + kContext},
        SetCase{"NameWithoutShade", "blue", XColor(255, 204, 255),
                "WARNING: Color \"bl\" not found" + kContext},
        SetCase{"TooShortForShade", "x", XColor(255, 204, 255), "WARNING: Color \"x\" not found" + kContext}),
    caseName<SetCase>);

TEST(XColorSet, GarbageNeverCrashes) {
    ScopedLog capture;
    // The fixed seed produces the same 20000 texts, 0 to 13 characters long, on each run, so a
    // failure can be repeated.
    std::mt19937 rng(7);
    // The explicit length of 30 takes in the terminating NUL, so the texts can contain NUL as well
    // as the byte 0xFF, which is negative where char is signed.
    const std::string alphabet("{}[],#0123456789-_abelugrys \xff", 30);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (unsigned n = rng() % 14; n > 0; --n) text.push_back(alphabet[rng() % alphabet.size()]);
        XColor c(9, 9, 9);
        c.set(text);
    }
    // Proves that some texts did reach the error paths.
    EXPECT_GT(lines(capture.log()).size(), 0u);
}

// ---- Named colours ----

struct RowCase {
    const char* name;
    ColorName color;
    // Indexed by shade from darkest to lightest; shade 5 of red and fuchsia is the pure colour.
    std::array<const char*, kShadeCount> shades;
};

class ShadeRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(ShadeRows, MatchHexTexts) {
    for (int s = 0; s < kShadeCount; ++s)
        EXPECT_EQ(namedColor(GetParam().color, s).toHexText(), GetParam().shades[s]) << "shade " << s;
}

INSTANTIATE_TEST_SUITE_P(Table, ShadeRows,
                         ::testing::Values(RowCase{"red",
                                                   ColorName::red,
                                                   {"#400000", "#660000", "#8C0000", "#B20000", "#D90000",
                                                    "#FF0000", "#FF3333", "#FF6666", "#FF9999", "#FFCCCC"}},
                                           RowCase{"fuchsia",
                                                   ColorName::fuchsia,
                                                   {"#400040", "#660066", "#8C008C", "#B200B2", "#D900D9",
                                                    "#FF00FF", "#FF33FF", "#FF66FF", "#FF99FF", "#FFCCFF"}},
                                           RowCase{"gray",
                                                   ColorName::gray,
                                                   {"#000000", "#1A1A1A", "#333333", "#4D4D4D", "#666666",
                                                    "#808080", "#9E9E9E", "#BFBFBF", "#DEDEDE", "#FFFFFF"}},
                                           RowCase{"sepia",
                                                   ColorName::sepia,
                                                   {"#000000", "#1A140D", "#33291A", "#4D3D26", "#665233",
                                                    "#806640", "#9E8664", "#BFAB8F", "#DED3C3", "#FFFFFF"}}),
                         caseName<RowCase>);

TEST(NamedColors, FixedColorsAndLayout) {
    EXPECT_EQ(colorBlack, XColor(0, 0, 0));
    EXPECT_EQ(colorWhite, XColor(255, 255, 255));
    EXPECT_EQ(colorKey, XColor(255, 0, 255));
    EXPECT_EQ(colorNotFound, XColor(255, 204, 255));
    // The table is flat with ten shades to a colour, so blue, at index 13, starts at entry 130.
    EXPECT_EQ(&namedColor(ColorName::blue, 5), &namedColors[13 * 10 + 5]);
    EXPECT_EQ(namedColor(ColorName::gray, 2), XColor(51, 51, 51));
    EXPECT_EQ(namedColor(ColorName::green, 5), XColor(0, 255, 0));
    // A shade past the end is clamped to 9.
    EXPECT_EQ(namedColor(ColorName::orange, 99), namedColor(ColorName::orange, 9));
    EXPECT_EQ(kColorNames[9], "turqoise");
}

TEST(NamedColors, StartUpRebuildMatchesTheBuiltTable) {
    // Copied first, because the rebuild writes to the same table.
    const auto before = namedColors;
    XColor::initNamedColors();
    EXPECT_EQ(namedColors, before);
}

// ---- HSV ----

TEST(Hsv, HueIsWrapped) {
    // Hue is taken modulo 360, so -60 and 300 are the same magenta and -720 is red.
    EXPECT_EQ(XColor::fromHSV(-60, 1, 1), XColor(255, 0, 255));
    EXPECT_EQ(XColor::fromHSV(300, 1, 1), XColor(255, 0, 255));
    EXPECT_EQ(XColor::fromHSV(360, 1, 1), XColor(255, 0, 0));
    EXPECT_EQ(XColor::fromHSV(-720, 1, 1), XColor(255, 0, 0));
    // With saturation 0 the hue has no effect, so even a huge one must give plain white.
    EXPECT_EQ(XColor::fromHSV(1e30f, 0, 1), XColor(255, 255, 255));
    // A hue that is not a number counts as 0, which is red.
    EXPECT_EQ(XColor::fromHSV(NAN, 1, 1), XColor(255, 0, 0));
    XColor huge;
    huge.setHSV(3.0e38f, 1, 1);  // must not loop subtracting 360 from a number that cannot change
    EXPECT_EQ(huge, XColor::fromHSV(std::fmod(3.0e38f, 360.0f), 1, 1));
}

TEST(Hsv, ValuesOutsideRangeAreClamped) {
    EXPECT_EQ(XColor::fromHSV(0, 1, -1), XColor(0, 0, 0));
    EXPECT_EQ(XColor::fromHSV(0, 0, 2), XColor(255, 255, 255));
    EXPECT_EQ(XColor::fromHSV(0, 1, NAN), XColor(0, 0, 0));
}

TEST(Hsv, Inverse) {
    // Starting at 1 shows that black really writes 0 to all three outputs.
    float h = 1, s = 1, v = 1;
    XColor(0, 0, 0).getHSV(h, s, v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(v, 0);
    XColor(255, 0, 0).getHSV(h, s, v);
    EXPECT_FLOAT_EQ(h, 0);
    EXPECT_FLOAT_EQ(s, 1);
    XColor(0, 255, 255).getHSV(h, s, v);
    EXPECT_FLOAT_EQ(h, 180);
    XColor(255, 0, 128).getHSV(h, s, v);
    // The exact hue is 360 - 60 * 128 / 255, about 329.9, hence the tolerance.
    EXPECT_NEAR(h, 330, 0.2);
    XColor(128, 128, 128).getHSV(h, s, v);
    EXPECT_FLOAT_EQ(v, 128 / 255.0f);
}

TEST(Hsv, EveryNamedColorSurvivesTheRoundTrip) {
    for (const XColor& c : namedColors) {
        float h, s, v;
        c.getHSV(h, s, v);
        EXPECT_GE(h, 0);
        EXPECT_LT(h, 360);
        // Exact equality holds only if the conversion back rounds: truncating a channel that comes
        // out just under its integer would lose 1.
        EXPECT_EQ(XColor::fromHSV(h, s, v), c) << c.toHexText();
    }
}

// ---- Blending ----

struct BlendCase {
    const char* name;
    XColor back, color;
    // An alpha from 0 to 255 can be packed in with blendWithAlpha(). Plain BLEND_ALPHA carries 0
    // and so leaves the backdrop as it was.
    int mode;
    XColor result;
};

class BlendTable : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendTable, PerChannel) {
    XColor c = GetParam().back;
    c.blend(GetParam().color, GetParam().mode);
    EXPECT_EQ(c, GetParam().result);
}

const XColor kBack(10, 20, 30);

// Results are clamped to 0..255 and fractions mostly show in the last digit. AlphaHalf takes 100
// towards 0 by 128/255, which is 49.8 and is cut to 49. BurnColor with back 100 and colour 200
// gives 255 - 255 * 155 / 200 = 58, and a zero divisor needs its own answer. Overlay picks its
// formula by the colour, not the backdrop: 100 over 200 gives 2 * 100 * 200 / 255 = 156, while 200
// over 100 gives 255 - 2 * 55 * 155 / 255 = 189. Unknown modes change nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, BlendTable,
    ::testing::Values(
        BlendCase{"None", kBack, {200, 200, 200}, BLEND_NONE, kBack},
        BlendCase{"Set", kBack, {200, 100, 0}, BLEND_SET, {200, 100, 0}},
        BlendCase{"SetIgnoresAlpha", kBack, {200, 100, 0}, blendWithAlpha(BLEND_SET, 77), {200, 100, 0}},
        BlendCase{"Add", {200, 100, 0}, {100, 100, 100}, BLEND_ADD, {255, 200, 100}},
        BlendCase{"Subtract", {200, 100, 0}, {100, 100, 100}, BLEND_SUBTRACT, {100, 0, 0}},
        BlendCase{"Multiply", {255, 128, 0}, {128, 128, 128}, BLEND_MULTIPLY, {128, 64, 0}},
        BlendCase{"AlphaHalf", {0, 100, 7}, {200, 0, 7}, blendWithAlpha(BLEND_ALPHA, 128), {100, 49, 7}},
        BlendCase{"AlphaFull", kBack, {200, 100, 0}, blendWithAlpha(BLEND_ALPHA, 255), {200, 100, 0}},
        BlendCase{"AlphaNone", kBack, {200, 100, 0}, BLEND_ALPHA, kBack},
        BlendCase{"AddAlpha",
                  {100, 250, 0},
                  {200, 200, 200},
                  blendWithAlpha(BLEND_ADD_ALPHA, 128),
                  {200, 255, 100}},
        BlendCase{"Screen", {128, 0, 255}, {128, 0, 0}, BLEND_SCREEN, {192, 0, 255}},
        BlendCase{"Dodge", {255, 0, 200}, {0, 100, 100}, BLEND_DODGE, {255, 100, 255}},
        BlendCase{"BurnColor", {255, 100, 0}, {0, 200, 100}, BLEND_BURN_COLOR, {0, 58, 0}},
        BlendCase{"BurnColorKeepsWhite", {255, 255, 255}, {10, 1, 255}, BLEND_BURN_COLOR, {255, 255, 255}},
        BlendCase{"Burn", {200, 10, 255}, {100, 10, 255}, BLEND_BURN, {45, 0, 255}},
        BlendCase{"Overlay", {200, 100, 0}, {100, 200, 128}, BLEND_OVERLAY, {156, 189, 0}},
        BlendCase{"DefaultUnresolved", kBack, {200, 100, 0}, BLEND_DEFAULT, kBack},
        BlendCase{"UnknownMode", kBack, {200, 100, 0}, 13, kBack},
        BlendCase{"NegativeMode", kBack, {200, 100, 0}, -1, kBack}),
    caseName<BlendCase>);

// ---- Value operations ----

TEST(XColorOps, ScaleLerpBrightness) {
    EXPECT_EQ(XColor(100, 200, 50).scaled(1.5f), XColor(150, 255, 75));
    EXPECT_EQ(XColor(255, 255, 255).scaled(0.2f), XColor(51, 51, 51));
    EXPECT_EQ(XColor(255, 255, 255).scaled(-1), XColor(0, 0, 0));
    XColor c(0, 100, 200);
    // lerp() changes the colour in place, whereas lerped() returns a new one.
    c.lerp(XColor(100, 100, 0), 0.5f);
    EXPECT_EQ(c, XColor(50, 100, 100));
    // The factor is not limited to 1: red reaches 400 and blue -200, and only then are the
    // channels clamped.
    EXPECT_EQ(XColor(0, 0, 200).lerped(XColor(200, 0, 0), 2), XColor(255, 0, 0));
    EXPECT_NEAR(colorWhite.brightness(), 255.0f, 0.01f);
    EXPECT_EQ(colorBlack.brightness(), 0.0f);
    // Brightness is weighted, with green counting for more than red.
    EXPECT_GT(XColor(0, 255, 0).brightness(), XColor(255, 0, 0).brightness());
}

TEST(XColorOps, TextsAndPackedForm) {
    XColor c(1, 22, 255);
    EXPECT_EQ(c.toBraceText(), "{1,22,255}");
    EXPECT_EQ(c.toParenText(), "(1,22,255)");
    EXPECT_EQ(c.toHexText(), "#0116FF");
    // Red is in the lowest byte and blue in the third, the reverse of the hex text order.
    c.setPacked(0x00332211u);
    EXPECT_EQ(c, XColor(0x11, 0x22, 0x33));
    EXPECT_EQ(c.packed(), 0x00332211u);
    c.setRGB(300, 2, 3);
    EXPECT_EQ(c, XColor(44, 2, 3));
    EXPECT_TRUE(c.setFromHex("ff8000"));
    EXPECT_EQ(c, XColor(255, 128, 0));
    // The digits must come without the leading #, and a refused text leaves the colour as it was.
    EXPECT_FALSE(c.setFromHex("#00ff00"));
    EXPECT_EQ(c, XColor(255, 128, 0));
}

}  // namespace
