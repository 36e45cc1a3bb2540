/*
 * Checks how font sets are read from a configuration, which broken ones are dropped and which end
 * the program, and how sheet images become glyph data. The configuration tests hand their text to
 * EngineFixture through options(); the engine loads it at start, and the tests then read the
 * resulting sets and the log. Fatal cases first start with good fonts and restart with the bad
 * configuration inside a death test, so that the exit happens in a child process. The sheet tests
 * at the end need no engine: they paint small SDL surfaces and pass them to XFontData directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/XFonts.h"
#include "tests/support/CaseName.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ScopedLog.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

// A line has ten values: set name, then file, columns and rows for each of two sheets, then the
// UTF8 file, the mirror file and 1 for available or 0 for not. This good default set comes first
// because a first set that fails to load is fatal.
const char* const kFirst =
    "\"Fixture 8x12\" fixture8x12 16 16 fixture8x12 16 16 fixture_utf8 fixture_mirror 1\n";

struct ConfigCase {
    const char* name;
    std::string laterLines;             // after the default set's line
    // Compared as a whole, so a set that should have been dropped fails the test just as a missing
    // one does.
    std::vector<std::string> sets;      // loaded set names, in order
    // Each must appear in the log; other messages are ignored.
    std::vector<std::string> messages;  // texts that must be logged
    // With 2, sets too large for the desktop are kept. Rows that test some other limit use it so
    // that the desktop limit does not drop their sets first.
    int fontFilter = 0;
    int columns = 40;  // window width in base cells
};

// EngineFixture is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class FontConfig : public EngineFixture, public ::testing::WithParamInterface<ConfigCase> {
protected:
    Options options() const override {
        Options o;
        // GetParam() can be used here because gtest sets the parameter before it builds the
        // fixture, and so before the engine asks for its options.
        o.fontConfig = kFirst + GetParam().laterLines;
        o.fontFilter = GetParam().fontFilter;
        o.columns = GetParam().columns;
        // An extra sheet with glyphs 40 pixels high: 25 rows of them make 1000 pixels, too many
        // for the test desktop.
        o.extraSheets = {{"tall8x40", 8, 40}};
        return o;
    }
};

}  // namespace

// The engine has already started when the body runs, so merely getting here shows that the broken
// line did not end the program.
TEST_P(FontConfig, LoadsGoodSetsAndDropsBrokenOnesWithTheirMessage) {
    std::vector<std::string> names;
    for (const auto& set : engine().fonts().sets) names.push_back(set->name);
    EXPECT_EQ(names, GetParam().sets);
    for (const std::string& text : GetParam().messages) EXPECT_TRUE(logged(text)) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FontConfig,
    ::testing::Values(
        ConfigCase{"CommentLineWithTenValues", "/\"X\" a 16 16 b 16 16 - - 1\n", {"Fixture 8x12"}, {}},
        ConfigCase{"UnavailableSetSkipped",
                   "\"Off\" fixture8x12 16 16 fixture8x12 16 16 - - 0\n",
                   {"Fixture 8x12"},
                   {"[font set skipped: Off] (unavailable)"}},
        ConfigCase{"MissingSheetDropsTheSet",
                   "\"Broken\" nosuch 16 16 nosuch 16 16 - - 1\n\"Small\" fixture6x10 16 16 fixture6x10 16 "
                   "16 - - 1\n",
                   {"Fixture 8x12", "Small"},
                   {"Could not find font \"nosuch.png\" | XFontSet::init()",
                    "Unable to load font set \"Broken\" | VOK::loadFonts()"}},
        ConfigCase{"TooTallForTheDesktopIgnored",
                   "\"Tall\" tall8x40 16 16 tall8x40 16 16 - - 1\n",
                   {"Fixture 8x12"},
                   {"[font set ignored: Tall] (resolution exceeds desktop)"}},
        ConfigCase{"TooTallKeptWithUnlimitedSize",
                   "\"Tall\" tall8x40 16 16 tall8x40 16 16 - - 1\n",
                   {"Fixture 8x12", "Tall"},
                   {},
                   2},
        ConfigCase{
            "MismatchedLayoutSheetSize",
            "\"Mixed\" fixture8x12 16 16 fixture6x10 16 16 - - 1\n",
            {"Fixture 8x12"},
            {"Font image \"fixture6x10\" does not have required dimensions for col/row specifications: "
             "16x16 | XFontSet::init()"}},
        ConfigCase{
            "ColumnsNotDividingTheSheet",
            "\"Odd\" fixture6x10 7 16 fixture6x10 7 16 - - 1\n",
            {"Fixture 8x12"},
            {"Font \"fixture6x10.png\" image dimensions are not a multiple of the specified columns/rows "
             "(7x16) | XFontData::loadCharmap()"}},
        ConfigCase{"ScaledFileForm",
                   "\"Double\" <fixture8x12*2> 16 16 <fixture8x12*2> 16 16 - - 1\n",
                   {"Fixture 8x12", "Double"},
                   {"...fixture8x12 (*2"}},
        ConfigCase{
            "ScaledFileFactorLetterRefused",
            "\"Bad\" <fixture8x12*a> 16 16 <fixture8x12*a> 16 16 - - 1\n",
            {"Fixture 8x12"},
            {"Scaling beyond a factor of 9 not currently supported (<fixture8x12*a>) | XFontSet::init()"}},
        ConfigCase{"ScaledSetOfUnknownSource",
                   "\"Big\" \"(Nope*2)\"\n",
                   {"Fixture 8x12"},
                   {"Unable to find scaled font source: \"Nope\" | VOK::loadFonts()"}},
        // Hostile values: each refused with the file and line, the set dropped, loading going on.
        ConfigCase{"HugeRowCount",
                   "\"Huge\" fixture8x12 16 16 fixture8x12 16 2147483647 - - 1\n",
                   {"Fixture 8x12"},
                   {"data/fonts/_config.zt line 2: rows of \"fixture8x12\" must be 1~64, found "
                    "\"2147483647\" | VOK::loadFonts()",
                    "Unable to load font set \"Huge\" | VOK::loadFonts()"}},
        ConfigCase{"ColumnsNotANumber",
                   "\n\"Words\" fixture8x12 c r fixture8x12 16 16 - - 1\n",
                   {"Fixture 8x12"},
                   {"data/fonts/_config.zt line 3: columns of \"fixture8x12\" must be 1~64, found \"c\" | "
                    "VOK::loadFonts()"}},
        ConfigCase{"SixtyFiveColumns",
                   "\"Wide\" fixture8x12 65 16 fixture8x12 16 16 - - 1\n",
                   {"Fixture 8x12"},
                   {"data/fonts/_config.zt line 2: columns of \"fixture8x12\" must be 1~64, found \"65\" | "
                    "VOK::loadFonts()"}},
        ConfigCase{"ScaledSetsChainedPastNine",
                   "\"A\" \"(Fixture 8x12*3)\"\n\"B\" \"(A*9)\"\n\"C\" \"(A*3)\"\n",
                   {"Fixture 8x12", "A", "C"},
                   {"data/fonts/_config.zt line 3: font set \"B\" scales its sheets 27 times, the limit is 9 "
                    "| VOK::loadFonts()",
                    "Unable to load font set \"B\" | VOK::loadFonts()"},
                   2},
        ConfigCase{
            "ScaledSetOfAScaledSetPastNine",
            "\"A\" \"(Fixture 8x12*5)\"\n\"D\" \"(A*2)\"\n",
            {"Fixture 8x12", "A"},
            {"data/fonts/_config.zt line 3: font set \"D\" scales its sheets 10 times, the limit is 9 | "
             "VOK::loadFonts()"},
            2},
        // Unlimited font sizes lift the desktop's limit but not the largest window's.
        ConfigCase{"WindowBeyondTheLargest",
                   "\"Nine\" \"(Fixture 8x12*9)\"\n",
                   {"Fixture 8x12"},
                   {"Font set \"Nine\" would make a window of 18000x2700 pixels, larger than a window may be "
                    "(16384 per side, 67108864 pixels) | XFontSet::init()"},
                   2,
                   250},
        ConfigCase{
            "MissingCompanionFiles",
            "\"Plain\" fixture6x10 16 16 fixture6x10 16 16 none_utf8 none_mirror 1\n",
            {"Fixture 8x12", "Plain"},
            {"Could not find mirror file for font \"Plain\": data/fonts/none_mirror.txt (will have no mirror "
             "support for it) | XFontSet::init()",
             "Could not find UTF8 file for font \"Plain\": data/fonts/none_utf8.txt (will have no UTF8 "
             "export "
             "support for it) | XFontSet::init()"}}),
    caseName<ConfigCase>);

namespace {

class FontCompanions : public EngineFixture {
protected:
    Options options() const override {
        Options o;
        o.fixtureFonts = true;
        return o;
    }
};

}  // namespace

TEST_F(FontCompanions, MirrorPairsBothWaysAndUtf8WithQuestionMarkDefault) {
    // The first set is the one that has both a UTF8 and a mirror file.
    const XFontSet& set = *engine().fonts().sets[0];
    EXPECT_EQ(set.mirrorH('('), ')');
    // One line of the mirror file serves both directions, so the second glyph leads back to the
    // first.
    EXPECT_EQ(set.mirrorH(')'), '(');
    EXPECT_EQ(set.mirrorH('/'), '\\');
    EXPECT_EQ(set.mirrorV('^'), 'v');
    // A glyph with no entry for the asked direction mirrors to itself: the bracket pair is
    // horizontal and leaves the vertical table alone.
    EXPECT_EQ(set.mirrorV('('), '(');
    EXPECT_EQ(set.codePoint(65), 65u);
    // Glyph numbers and code points differ outside ASCII: 219 is the full block, U+2588.
    EXPECT_EQ(set.codePoint(219), 9608u);
    // 63 is the question mark, given for a glyph that the UTF8 file does not list.
    EXPECT_EQ(set.codePoint(1), 63u);
}

// A mirror line's direction is "h" or "v" and nothing else; an empty or misspelt one loses its line.
class MirrorDirections : public EngineFixture {
protected:
    Options options() const override {
        Options o;
        o.fixtureFonts = true;
        // An explicit configuration takes the place of the fixture's own three sets, so there are
        // two sets here and the odd one is at index 1.
        o.fontConfig = std::string(kFirst) + "\"Odd\" fixture6x10 16 16 fixture6x10 16 16 - odd_mirror 1\n";
        // Runs before the engine loads its fonts, so the mirror file is in place when the set
        // names it.
        o.prepare = [](const TempFolder& dir) {
            dir.write("data/fonts/odd_mirror.txt", "\"\" 9 h\nhorizontal 1 2\nv 3 4\nh 5 6\n");
        };
        return o;
    }
};

TEST_F(MirrorDirections, OnlyHOrVIsADirection) {
    ASSERT_EQ(engine().fonts().sets.size(), 2u);
    const XFontSet& set = *engine().fonts().sets[1];
    // The first line has an empty direction and is dropped whole. Its quotes keep the empty value
    // in place; without them 9 would be read as the direction.
    EXPECT_EQ(set.mirrorH(9), 9);
    EXPECT_EQ(set.mirrorH(1), 1);
    // Glyph 1 is checked in both directions, since "horizontal" must not be taken for "h" by its
    // first letter nor end up as "v".
    EXPECT_EQ(set.mirrorV(1), 1);
    EXPECT_EQ(set.mirrorV(3), 4);
    EXPECT_EQ(set.mirrorH(6), 5);
    EXPECT_TRUE(
        logged("data/fonts/odd_mirror.txt line 1 has direction \"\", skipping (expected \"h\" or "
               "\"v\") | XFontSet::init()"));
    EXPECT_TRUE(
        logged("data/fonts/odd_mirror.txt line 2 has direction \"horizontal\", skipping (expected "
               "\"h\" or \"v\") | XFontSet::init()"));
}

// A sheet whose PNG header declares 100000 x 100000 pixels is refused from the header, before the
// decoder would allocate 40 GB for it.
class HugeSheet : public EngineFixture {
protected:
    Options options() const override {
        Options o;
        o.fixtureFonts = true;
        o.fontConfig = std::string(kFirst) + "\"Huge\" huge 16 16 huge 16 16 - - 1\n";
        o.prepare = [](const TempFolder& dir) {
            const unsigned char header[] = {0x89, 'P', 'N',  'G',  '\r', '\n', 0x1a, '\n', 0,    0,
                                            0,    13,  'I',  'H',  'D',  'R',  0,    1,    0x86, 0xA0,
                                            0,    1,   0x86, 0xA0, 8,    2,    0,    0,    0};
            // The length is passed explicitly because the data contains zero bytes; a string built
            // from the pointer alone would end at the first of them.
            dir.write("data/fonts/huge.png",
                      std::string(reinterpret_cast<const char*>(header), sizeof header));
        };
        return o;
    }
};

TEST_F(HugeSheet, IsRefusedFromItsHeader) {
    // The default set survives, so an oversized sheet costs its own set and nothing more.
    ASSERT_EQ(engine().fonts().sets.size(), 1u);
    EXPECT_TRUE(
        logged("Font sheet \"huge.png\" would be 100000x100000 pixels, larger than a sheet may be (16384 "
               "per side, 67108864 pixels) | XFontData::loadCharmap()"));
    EXPECT_TRUE(logged("Unable to load font set \"Huge\" | VOK::loadFonts()"));
}

struct FatalCase {
    const char* name;
    // The whole configuration, including the default set's line, since several rows test a bad
    // default.
    std::string config;
    // Brackets, stars and bars of the message have to be escaped, or they would act as operators
    // of the expression.
    std::string text;  // regular expression for the FATAL line on stderr
};

class FontConfigFatal : public EngineFixture, public ::testing::WithParamInterface<FatalCase> {
protected:
    Options options() const override {
        Options o;
        // The fixture itself starts with working fonts. If the bad configuration were used here,
        // the exit would come during set-up, outside the death test, and take the whole test
        // program down.
        o.fixtureFonts = true;
        return o;
    }
};

TEST_P(FontConfigFatal, EndsWithItsMessageAndExitCodeOne) {
    // The child process runs this test again from its start instead of continuing from a fork, so
    // it sets up its own engine before the restart.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Options o = options();
    o.fontConfig = GetParam().config;
    // Restarting is what loads the bad configuration, and it happens in the child process.
    EXPECT_EXIT(restart(o), ::testing::ExitedWithCode(1), GetParam().text);
}

// The first set has stricter rules than later ones. The row count 2147483647, which drops a later
// set, is fatal here because nothing is left to fall back on. The default cannot be a scaled set
// either, as no set comes before it to scale. A line with nine values is fatal even after a good
// default, since the columns can no longer be told apart.
INSTANTIATE_TEST_SUITE_P(
    Table, FontConfigFatal,
    ::testing::Values(
        FatalCase{"DefaultCannotBeAutoscaled", "\"Big\" \"(Fixture 8x12*2)\"\n",
                  "FATAL ERROR: Default font cannot be autoscaled \\(\"\\(Fixture 8x12\\*2\\)\"\\) \\| "
                  "VOK::loadFonts\\(\\)"},
        FatalCase{"NineValues", std::string(kFirst) + "\"X\" a 16 16 b 16 16 - 1\n",
                  "Incorrect font config data count in line: \"\"X\" a 16 16 b 16 16 - 1\""},
        FatalCase{
            "DefaultSetFails", "\"Gone\" nosuch 16 16 nosuch 16 16 - - 1\n",
            "Unable to load default font set \\(Gone\\) \\(or any font sets if this is not the intended "
            "default\\)"},
        FatalCase{"NoSetLines", "// nothing here\n", "FATAL ERROR: Unable to load any fonts"},
        FatalCase{"DefaultSetWithHugeRows", "\"Huge\" fixture8x12 16 16 fixture8x12 16 2147483647 - - 1\n",
                  "Unable to load default font set \\(Huge\\)"}),
    caseName<FatalCase>);

TEST_F(FontCompanions, ScaledFileOfFactorZeroIsFatalWhenItsSheetIsMade) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Options o = options();
    // Zero is a digit, so it gets past the check that refuses a letter as the factor; the sheet's
    // own check has to catch it.
    o.fontConfig = std::string(kFirst) + "\"Zero\" <fixture8x12*0> 16 16 <fixture8x12*0> 16 16 - - 1\n";
    // The statement goes on to select the set, because that is what calls for its sheet to be
    // made.
    EXPECT_EXIT(
        {
            restart(o);
            engine().selectFontSet("Zero", false);
        },
        ::testing::ExitedWithCode(1), "autoscaleSource or autoscaleFactor \\(0\\) invalid");
}

TEST(FontLayouts, AutoOnANonQuadLayoutIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // There is no EngineFixture here, so the test has to provide the log itself. It stands outside
    // the statement but exists in the child too, as the child repeats the test from the top.
    ScopedLog log;
    EXPECT_EXIT(
        {
            XFonts fonts;
            fonts.loadFonts({XGlyphLayout(XGlyphLayout::_STANDARD, 16, 16),
                             XGlyphLayout(XGlyphLayout::_WIDE, 16, 16, 0)});
        },
        ::testing::ExitedWithCode(1), "");
}

namespace {

struct SheetCase {
    const char* name;
    XColor paper;      // the sheet's background (its top-left pixel)
    XColor ink;        // the glyph pixel at (1, 0) of image 0
    // A colour to use as the key instead of the top-left pixel. In the rows with (1, 1, 1) the
    // top-left pixel still decides.
    XColor override_;  // fontKeyColorOverride
    // 4 for a sheet with an alpha channel, 3 for one with a colour key.
    int bytesPerPixel;
    // 0 is fully transparent and 255 fully opaque.
    int coverage;  // opacity the renderer sees at (1, 0)
    int paperCoverage;
};

class SheetPreparation : public ::testing::TestWithParam<SheetCase> {};

}  // namespace

// A black or white key gives graded opacity from brightness; another key colour gives a plain
// choice between transparent and opaque.
TEST_P(SheetPreparation, KeyColourDecidesAlphaOrColourKey) {
    const SheetCase& c = GetParam();
    XFonts fonts;
    // Has to be set before prepare(), which picks the key.
    fonts.keyOverride = c.override_;
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 32, 24, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            // Rows are found through pitch because SDL may pad them; within a row RGB24 has three
            // bytes per pixel in the order red, green, blue.
            Uint8* p = static_cast<Uint8*>(image->pixels) + y * image->pitch + x * 3;
            // A single ink pixel at (1, 0) leaves the top-left pixel as paper, which the choice of
            // key depends on.
            const XColor& col = (x == 1 && y == 0) ? c.ink : c.paper;
            p[0] = col.r;
            p[1] = col.g;
            p[2] = col.b;
        }
    XFontData data(fonts);
    // 4 columns and 2 rows divide the 32 x 24 image into glyphs of 8 x 12.
    ASSERT_TRUE(data.prepare(image, 4, 2));
    EXPECT_EQ(data.bytesPerPixel, c.bytesPerPixel);
    EXPECT_EQ(data.glyphWidth, 8);
    EXPECT_EQ(data.glyphHeight, 12);
    EXPECT_EQ(data.coverageAt(1, 0), c.coverage);
    EXPECT_EQ(data.coverageAt(5, 5), c.paperCoverage);
}

// On black, opacity is the brightness, so grey 128 gives 128. On white it is inverted: black ink
// gives 255 - 0 = 255 and the paper 0. On magenta the ink is fully opaque whatever its colour.
// With black as the override, brightness counts again, so black ink vanishes and the magenta paper
// becomes opaque. In the last row the ink is itself the key, so it is transparent and the green
// paper stays.
INSTANTIATE_TEST_SUITE_P(Table, SheetPreparation,
                         ::testing::Values(SheetCase{"GreyOnBlackGivesGreyOpacity", XColor(0, 0, 0),
                                                     XColor(128, 128, 128), XColor(1, 1, 1), 4, 128, 0},
                                           SheetCase{"BlackOnWhiteInverted", XColor(255, 255, 255),
                                                     XColor(0, 0, 0), XColor(1, 1, 1), 4, 255, 0},
                                           SheetCase{"MagentaPaperIsColourKeyed", XColor(255, 0, 255),
                                                     XColor(10, 20, 30), XColor(1, 1, 1), 3, 255, 0},
                                           SheetCase{"OverrideBlackMakesAnAlphaSheet", XColor(255, 0, 255),
                                                     XColor(0, 0, 0), XColor(0, 0, 0), 4, 0, 255},
                                           SheetCase{"OverrideKeyOtherThanTopLeft", XColor(0, 90, 0),
                                                     XColor(1, 2, 3), XColor(1, 2, 3), 3, 0, 255}),
                         caseName<SheetCase>);

// A scaled sheet is its source with every pixel made an f x f block, at each factor and pixel size.
TEST(ScaledSheets, EveryPixelBecomesABlock) {
    // Factors 2 and 9 use an alpha sheet and factor 3 a colour-keyed one, so both pixel sizes are
    // scaled, up to the largest factor allowed.
    for (const auto& [factor, keyed] : {std::pair{2, false}, std::pair{3, true}, std::pair{9, false}}) {
        XFonts fonts;
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 6, 4, 24, SDL_PIXELFORMAT_RGB24);
        ASSERT_NE(image, nullptr);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                Uint8* p = static_cast<Uint8*>(image->pixels) + y * image->pitch + x * 3;
                // Neighbouring pixels get different levels, so a block shifted by one pixel would
                // show. The largest is 40 * 5 + 10 * 3 = 230, which fits a byte. The top-left
                // pixel has level 0 and so becomes the key.
                const Uint8 level = static_cast<Uint8>((x + y) % 3 == 0 ? 0 : 40 * x + 10 * y);
                // In a keyed sheet level 0 turns into magenta, the key colour; other levels have
                // less red and blue, so none of them matches it by chance.
                p[0] = keyed && level == 0 ? 255 : level;
                p[1] = keyed ? 0 : level;
                p[2] = keyed && level == 0 ? 255 : level;
            }
        XFontData source(fonts);
        source.layout = -1;
        ASSERT_TRUE(source.prepare(image, 2, 2));
        XFontData scaled(fonts);
        // Stores where to scale from; the pixels are made by the next call, so the source must
        // already be prepared and still exist then.
        scaled.setAutoscaled(-1, &source, factor);
        scaled.generateAutoscaled();
        ASSERT_EQ(scaled.sheetWidth(), 6 * factor);
        ASSERT_EQ(scaled.sheetHeight(), 4 * factor);
        EXPECT_EQ(scaled.bytesPerPixel, source.bytesPerPixel);
        // Mismatches are counted and checked once, since a failure for each pixel could fill the
        // output: factor 9 alone has 54 * 36 = 1944 of them.
        int wrong = 0;
        for (int y = 0; y < scaled.sheetHeight(); ++y)
            for (int x = 0; x < scaled.sheetWidth(); ++x)
                wrong += scaled.coverageAt(x, y) != source.coverageAt(x / factor, y / factor);
        EXPECT_EQ(wrong, 0) << "factor " << factor;
    }
}
