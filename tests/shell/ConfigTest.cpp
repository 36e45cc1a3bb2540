/*
 * Checks the program's settings in four steps: the text Config writes, the text it reads, its
 * table of numbered keys, and init() and save() on a real file. The first two work on string
 * streams through written() and readText(), so they need no disk. A ScopedLog records what is
 * reported meanwhile, and many tests compare those messages as strictly as the values. The file
 * tests run inside a temporary working folder, which they enter in SetUp() and leave in
 * TearDown(), because Config uses a relative file name. kDefaultFile is the shared reference for a
 * fresh configuration, both in memory and on disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/Config.h"
#include "engine/JLog.h"
#include "engine/XResourceMgr.h"
#include "tests/support/ScopedLog.h"
#include "tests/support/TempFolder.h"

namespace {

// Every message text the log recorded, in order.
std::vector<std::string> logTexts(JLog& log) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < log.count(); ++i) out.push_back(log.message(i).text);
    return out;
}

// Also serves as the way to compare two configurations: equal text stands for equal settings.
std::string written(const Config& config) {
    std::ostringstream out;
    config.write(out);
    return out.str();
}

void readText(Config& config, const std::string& text) {
    std::istringstream in(text);
    config.read(in);
}

// The exact text of a fresh Config. The order matters beyond looks: counting from 0, with
// ignorePath counted once and the comment line left out, a key's place here is the number that the
// ConfigKeys test expects for it. The two ignorePath lines are placeholders, written while the
// list is empty.
const char* const kDefaultFile =
    "canvasWidth=60\n"
    "canvasHeight=60\n"
    "defaultImageWidth=0\n"
    "defaultImageHeight=0\n"
    "defaultImageBackground={255,0,255}\n"
    "startSkin=\"DEFAULT\"\n"
    "startFont=\"DEFAULT\"\n"
    "startPalette=\"DEFAULT\"\n"
    "canvasScrollRate=10\n"
    "canvasGridResolution=10\n"
    "canvasGridGlyph=43\n"
    "canvasGridOverlay=1\n"
    "shiftIntervalH=5\n"
    "shiftIntervalS=5\n"
    "shiftIntervalV=5\n"
    "ovalFromCenter=1\n"
    "pasteFlipAscii=1\n"
    "undoHistory=10000\n"
    "autosaveFrequency=0\n"
    "selectedGlyphId=0\n"
    "glyphHoverIdDuration=0\n"
    "messageDuration=3000\n"
    "confirmUnsavedChanges=1\n"
    "browserScrollRate=5\n"
    "newsUpdates=1\n"
    "fpsCap=30\n"
    "// other/auto:\n"
    "ansiMode=0\n"
    "selectedGlyph=32\n"
    "brushColorFgd={255,255,255}\n"
    "brushColorBkg={51,51,51}\n"
    "highlightUsedGlyphs=0\n"
    "glyphScrollRowCount=5\n"
    "glyphSelectAlwaysAutoscrolls=0\n"
    "showRectDimensions=0\n"
    "unlimitedFontSize=0\n"
    "fontKeyColorOverride={1,1,1}\n"
    "explicitTransparentAlternate=0\n"
    "txtOutputUTF8=1\n"
    "ansOutputNoCursorShift=0\n"
    "noSaveForOutOfBoundsGlyphs=1\n"
    "baseImagePath=\"images\"\n"
    "exportsToBase=1\n"
    "ignorePath=\"pathnamehere1\"\n"
    "ignorePath=\"pathnamehere2\"\n"
    "halfBlockMode=0\n"
    "symmetryMode=0\n"
    "recoveryDelay=3\n"
    "collabNick=\"\"\n"
    "collabGroup=\"\"\n"
    "collabAddress=\"\"\n"

    "ansOutputColors=16\n"
    "ansOutputUTF8=0\n";

TEST(ConfigWrite, DefaultFileListsEveryKeyInOrder) { EXPECT_EQ(written(Config()), kDefaultFile); }

// Width 80 equals the canvas width and is written as 0; height 20 differs from 70 and is written
// as it is. The line break in front of each searched text ties the match to the start of a line.
TEST(ConfigWrite, ImageSizeEqualToCanvasIsWrittenAsZero) {
    Config config;
    config.canvasWidth = 80;
    config.defaultImageWidth = 80;
    config.canvasHeight = 70;
    config.defaultImageHeight = 20;
    const std::string text = written(config);
    EXPECT_NE(text.find("\ndefaultImageWidth=0\n"), std::string::npos);
    EXPECT_NE(text.find("\ndefaultImageHeight=20\n"), std::string::npos);
}

// With two entries in the list both placeholder lines must go, and the entries take their place
// right after exportsToBase, in list order.
TEST(ConfigWrite, IgnorePathEntriesReplaceThePlaceholders) {
    Config config;
    config.ignorePath = {"old", "tmp work"};
    const std::string text = written(config);
    EXPECT_EQ(text.find("pathnamehere"), std::string::npos);
    EXPECT_NE(text.find("\nexportsToBase=1\nignorePath=\"old\"\nignorePath=\"tmp work\"\n"),
              std::string::npos);
}

// Writes a changed configuration, reads it into a fresh one and compares the text of both. The
// values are picked for what could get lost on the way: quotes, a line break, an empty string,
// zero and false. The log must stay empty, so nothing written here may be reported when read.
TEST(ConfigWrite, EverySettingSurvivesWriteAndRead) {
    ScopedLog log;
    Config changed;
    changed.canvasWidth = 77;
    // Has to differ from the canvas width of 77, or it would be written as 0.
    changed.defaultImageWidth = 12;
    changed.defaultImageBackground = XColor(1, 2, 3);
    changed.startSkin = "Night \"Owl\"";
    changed.startFont = "two\nlines";
    changed.startPalette = "";
    changed.canvasGridGlyph = 0;
    changed.canvasGridOverlay = false;
    // Above 2147483647, so it survives only if it is handled as unsigned both ways.
    changed.glyphHoverIdDuration = 4000000000u;
    changed.brushColorBkg = XColor(0, 0, 0);
    changed.baseImagePath = "my images";
    changed.ignorePath = {"a", "b c"};
    changed.collabNick = "ann";
    changed.collabGroup = "blocktronics \"x\"";
    changed.collabAddress = "ws://127.0.0.1:8000/art";
    Config reread;
    readText(reread, written(changed));
    EXPECT_EQ(written(reread), written(changed));
    EXPECT_EQ(log->count(), 0u) << log->get(-1);
}

// The placeholders are ordinary lines to the reader. A configuration read from the default file
// thus has two entries where a fresh Config has none, though both write the same text.
TEST(ConfigWrite, PlaceholdersBecomeEntriesWhenReadBack) {
    Config config;
    readText(config, written(Config()));
    EXPECT_EQ(config.ignorePath, (std::vector<std::string>{"pathnamehere1", "pathnamehere2"}));
}

// One input text with the check on the resulting settings and the messages expected from it. An
// empty log list is a statement too: the text must be accepted without a word.
struct ReadCase {
    const char* name;
    const char* text;
    std::function<void(const Config&)> check;
    std::vector<std::string> log;  // every message the read logs, in order
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ConfigRead : public ::testing::TestWithParam<ReadCase> {};

// The whole list of messages is compared, so an extra one, a missing one or a changed order fails
// the row even when the values are right.
TEST_P(ConfigRead, StoresLimitsAndReports) {
    ScopedLog log;
    Config config;
    readText(config, GetParam().text);
    GetParam().check(config);
    EXPECT_EQ(logTexts(log.log()), GetParam().log);
}

// The log adds the reporting function to the text. Bad values are reported by init(), lines that
// cannot be split into name and value by breakConfigVar(), so the ending shows which stage refused
// the line.
const std::string kInit = " | Config::init()";
const std::string kSyntax = " | Config::breakConfigVar()";

// Two ways of treating a number out of range show in the rows. Sizes move to the nearest limit:
// canvas width 30 becomes 42, image width 99999 becomes 2500, -4 becomes 0. Glyphs are refused
// instead and the field keeps what it holds at that moment: 43 from the defaults, or 100 if an
// earlier line set it.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfigRead,
    ::testing::Values(ReadCase{"CanvasWidthBelowMinimum",
                               "canvasWidth=30",
                               [](const Config& c) { EXPECT_EQ(c.canvasWidth, 42); },
                               {"canvasWidth cannot be set below 42, using minimum" + kInit}},
                      ReadCase{"CanvasHeightBelowMinimum",
                               "canvasHeight=59",
                               [](const Config& c) { EXPECT_EQ(c.canvasHeight, 60); },
                               {"canvasHeight cannot be set below 60, using minimum" + kInit}},
                      ReadCase{"CanvasAtMinimumIsQuiet",
                               "canvasWidth=42\ncanvasHeight=60",
                               [](const Config& c) { EXPECT_EQ(c.canvasWidth, 42); },
                               {}},
                      ReadCase{"DefaultImageWidthBeyondTheLargestImage",
                               "defaultImageWidth=99999",
                               [](const Config& c) { EXPECT_EQ(c.defaultImageWidth, 2500); },
                               {"Velmora.cfg: defaultImageWidth 99999 is outside 0~2500, using 2500" + kInit}},
                      ReadCase{"DefaultImageHeightNegative",
                               "defaultImageHeight=-4",
                               [](const Config& c) { EXPECT_EQ(c.defaultImageHeight, 0); },
                               {"Velmora.cfg: defaultImageHeight -4 is outside 0~2500, using 0" + kInit}},
                      ReadCase{"DefaultImageSizeLimitsAreQuiet",
                               "defaultImageWidth=2500\ndefaultImageHeight=0",
                               [](const Config& c) {
                                   // Both limits belong to the range, so neither is reported.
                                   EXPECT_EQ(c.defaultImageWidth, 2500);
                                   EXPECT_EQ(c.defaultImageHeight, 0);
                               },
                               {}},
                      ReadCase{"GlyphOutOfBoundsKeepsDefault",
                               "canvasGridGlyph=300",
                               [](const Config& c) { EXPECT_EQ(c.canvasGridGlyph, 43); },
                               {"canvasGridGlyph out of bounds (0~255), using default glyph (43)" + kInit}},
                      ReadCase{"GlyphOutOfBoundsKeepsEarlierLine",
                               "canvasGridGlyph=100\ncanvasGridGlyph=-1",
                               [](const Config& c) { EXPECT_EQ(c.canvasGridGlyph, 100); },
                               {"canvasGridGlyph out of bounds (0~255), using default glyph (100)" + kInit}},
                      ReadCase{"GlyphBoundsInclusive",
                               "canvasGridGlyph=255",
                               [](const Config& c) { EXPECT_EQ(c.canvasGridGlyph, 255); },
                               {}},
                      ReadCase{
                          "SilentMinimumOfOne",
                          "canvasScrollRate=0\ncanvasGridResolution=-5\nundoHistory=0\nbrowserScrollRate=0",
                          [](const Config& c) {
                              // These four are raised to 1 without a message, unlike the canvas
                              // size; -5 ends at 1 just as 0 does.
                              EXPECT_EQ(c.canvasScrollRate, 1);
                              EXPECT_EQ(c.canvasGridResolution, 1);
                              EXPECT_EQ(c.undoHistory, 1);
                              EXPECT_EQ(c.browserScrollRate, 1);
                          },
                          {}},
                      ReadCase{"SpacesAroundEqualsAreASyntaxError",
                               "canvasWidth = 80",
                               [](const Config& c) { EXPECT_EQ(c.canvasWidth, 60); },
                               {"Syntax error in Velmora.cfg, line 1" + kSyntax}},
                      ReadCase{"EqualsLastIsASyntaxError",
                               "\n\nfpsCap=",
                               [](const Config& c) { EXPECT_EQ(c.fpsCap, 30); },
                               {"Syntax error in Velmora.cfg, line 3" + kSyntax}},
                      ReadCase{"QuotedWordsKeepTheirSpace",
                               "startSkin=\"Night Owl\"",
                               [](const Config& c) { EXPECT_EQ(c.startSkin, "Night Owl"); },
                               {}},
                      ReadCase{"UnquotedWordsKeepTheFirst",
                               "startSkin=Night Owl",
                               [](const Config& c) { EXPECT_EQ(c.startSkin, "Night"); },
                               {}},
                      ReadCase{"OnlyTheFirstValueCounts",
                               "fpsCap=40 undoHistory=5",
                               [](const Config& c) {
                                   // The rest of the line after the first value is dropped, not
                                   // taken as a second setting, so undoHistory stays at its
                                   // default.
                                   EXPECT_EQ(c.fpsCap, 40);
                                   EXPECT_EQ(c.undoHistory, 10000);
                               },
                               {}},
                      ReadCase{"CommentAndBlankLinesCount",
                               "// note\n\n/* block */\n\t  \nbogus=1",
                               [](const Config&) {},
                               {"Unrecognized variable on line 5: bogus" + kInit}},
                      ReadCase{"KeysAreCaseSensitive",
                               "CanvasWidth=80",
                               [](const Config& c) { EXPECT_EQ(c.canvasWidth, 60); },
                               {"Unrecognized variable on line 1: CanvasWidth" + kInit}},
                      ReadCase{"EmptyNameIsUnrecognized",
                               "=5",
                               [](const Config&) {},
                               {"Unrecognized variable on line 1: " + kInit}},
                      ReadCase{"RepeatedKeyKeepsTheLast",
                               "fpsCap=40\nfpsCap=50",
                               [](const Config& c) { EXPECT_EQ(c.fpsCap, 50); },
                               {}},
                      ReadCase{"IgnorePathCollectsEveryLine",
                               "ignorePath=\"old/\"\nignorePath=b/c/\nignorePath=d",
                               [](const Config& c) {
                                   // Unlike other keys, where the last line wins, each ignorePath
                                   // line adds an entry. One trailing slash is removed, with or
                                   // without quotes around the path.
                                   EXPECT_EQ(c.ignorePath, (std::vector<std::string>{"old", "b/c", "d"}));
                               },
                               {}},
                      ReadCase{"BaseImagePathLosesTrailingSlash",
                               "baseImagePath=\"my art/\"",
                               [](const Config& c) { EXPECT_EQ(c.baseImagePath, "my art"); },
                               {}},
                      ReadCase{"ColourNameAndBrace",
                               "brushColorFgd=red_5\ndefaultImageBackground={1,2,3}",
                               [](const Config& c) {
                                   // A colour may be given by name or as three numbers in braces;
                                   // both end up as an XColor.
                                   EXPECT_EQ(c.brushColorFgd, XColor(255, 0, 0));
                                   EXPECT_EQ(c.defaultImageBackground, XColor(1, 2, 3));
                               },
                               {}},
                      ReadCase{"BooleansAreNonZero",
                               "ovalFromCenter=0\nnewsUpdates=7\nansiMode=-1",
                               [](const Config& c) {
                                   // Only 0 means false: 7 and -1 both count as true.
                                   EXPECT_FALSE(c.ovalFromCenter);
                                   EXPECT_TRUE(c.newsUpdates);
                                   EXPECT_TRUE(c.ansiMode);
                               },
                               {}},
                      ReadCase{"UnsignedDurations",
                               "messageDuration=500\nglyphHoverIdDuration=4000000000",
                               [](const Config& c) {
                                   // 4000000000 does not fit a signed 32-bit number and must still
                                   // come through unchanged.
                                   EXPECT_EQ(c.messageDuration, 500u);
                                   EXPECT_EQ(c.glyphHoverIdDuration, 4000000000u);
                               },
                               {}},
                      ReadCase{"NotANumberKeepsTheDefault",
                               "canvasWidth=wide\nnewsUpdates=yes",
                               [](const Config& c) {
                                   // Text without a leading number leaves the field alone and is
                                   // reported. A flag shows as a number in that message, hence
                                   // "keeping 1". Leading digits are enough, though: 45fps in the
                                   // next row is read as 45 without a message.
                                   EXPECT_EQ(c.canvasWidth, 60);
                                   EXPECT_TRUE(c.newsUpdates);
                               },
                               {"canvasWidth on line 1 is not a number (wide), keeping 60" + kInit,
                                "newsUpdates on line 2 is not a number (yes), keeping 1" + kInit}},
                      ReadCase{"NotANumberKeepsAnEarlierLine",
                               "fpsCap=45fps\nfpsCap=fast",
                               [](const Config& c) { EXPECT_EQ(c.fpsCap, 45); },
                               {"fpsCap on line 2 is not a number (fast), keeping 45" + kInit}},
                      ReadCase{"EmptyQuotedTextIsEmptyAndQuiet",
                               "baseImagePath=\"images\"\nbaseImagePath=\"\"",
                               [](const Config& c) { EXPECT_EQ(c.baseImagePath, ""); },
                               {}},
                      ReadCase{"AnsiModeBackDefaultsToBlack",
                               "ansiMode=1",
                               [](const Config& c) { EXPECT_EQ(c.brushColorBkg, colorBlack); },
                               {}},
                      ReadCase{"AnsiModeKeepsTheFilesBack",
                               "brushColorBkg={9,9,9}\nansiMode=1",
                               [](const Config& c) { EXPECT_EQ(c.brushColorBkg, XColor(9, 9, 9)); },
                               {}},
                      ReadCase{"ValueMayHoldEquals",
                               "startPalette=a=b",
                               [](const Config& c) { EXPECT_EQ(c.startPalette, "a=b"); },
                               {}},
                      ReadCase{"CrLfTabsAndTrailingComments",
                               "fpsCap=40\r\n\tundoHistory=5\t// five\r\n",
                               [](const Config& c) {
                                   // The carriage return does not stick to the value, a leading
                                   // tab is skipped and a comment may follow the value.
                                   EXPECT_EQ(c.fpsCap, 40);
                                   EXPECT_EQ(c.undoHistory, 5);
                               },
                               {}},
                      ReadCase{"UnclosedBlockCommentDoesNotStall",
                               "fpsCap=40 /* open\nundoHistory=5",
                               [](const Config& c) {
                                   // The unclosed comment hides nothing beyond its own line:
                                   // undoHistory on the next line is still read.
                                   EXPECT_EQ(c.fpsCap, 40);
                                   EXPECT_EQ(c.undoHistory, 5);
                               },
                               {}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Feeds 20000 arbitrary bytes, including zeros, quotes and line breaks as they come, and
// spot-checks one number and one text afterwards. The log is captured but not compared, since such
// input may cause any number of messages.
TEST(ConfigRead, BinaryGarbageNeverCrashesAndKeepsDefaults) {
    ScopedLog log;
    std::string garbage;
    // A fixed start value gives the same bytes on each run, so a failure can be repeated.
    unsigned state = 12345;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps by definition, which this generator relies on. The byte is
        // taken from bits 16 to 23 because the low bits of such a generator repeat after few
        // steps.
        state = state * 1103515245u + 12345u;
        garbage += static_cast<char>(state >> 16);
    }
    Config config;
    readText(config, garbage);
    EXPECT_EQ(config.canvasWidth, 60);
    EXPECT_EQ(config.baseImagePath, "images");
}

// Pins the key numbers, which start at 0 and follow the order of the default file: canvasWidth is
// 0, fpsCap 25, ignorePath 42. A key inserted in the middle would move those after it and fail
// here. Names are matched with their case, and an unknown or empty name gives -1.
TEST(ConfigKeys, TableLookupsByNumber) {
    EXPECT_EQ(Config::findKey("canvasWidth"), 0);
    EXPECT_EQ(Config::findKey("fpsCap"), 25);
    EXPECT_EQ(Config::findKey("ignorePath"), 42);
    EXPECT_EQ(Config::findKey("canvaswidth"), -1);
    EXPECT_EQ(Config::findKey(""), -1);
    EXPECT_STREQ(Config::helpText(25), "Feel free to raise the FPS cap, though the minimum value is 30.");
    EXPECT_STREQ(Config::helpText(5),
                 "Determines the color scheme of Velmora itself. Define new skins in data/skins.zt.");
    EXPECT_STREQ(Config::helpText(26), "");
    EXPECT_STREQ(Config::helpText(42), "");
    EXPECT_EQ(Config::findKey("halfBlockMode"), 43);
    EXPECT_EQ(Config::findKey("symmetryMode"), 44);
    EXPECT_EQ(Config::findKey("recoveryDelay"), 45);
    EXPECT_STREQ(Config::helpText(46), "");
    EXPECT_EQ(Config::findKey("ansOutputColors"), 49);
    EXPECT_EQ(Config::findKey("ansOutputUTF8"), 50);
    // One past the last key is a permitted question and has an empty answer.
    EXPECT_STREQ(Config::helpText(Config::kKeyCount), "");
    // Number to name and back must return the same number, which also fails if two keys share a
    // name.
    for (int key = 0; key < Config::kKeyCount; ++key) {
        EXPECT_EQ(Config::findKey(Config::keyName(key)), key);
        EXPECT_EQ(Config::hasHelp(key), Config::helpText(key)[0] != '\0') << key;
    }
    // The typed accessors return the address of the member itself, so a caller can change the
    // setting through them. A key of another type gives nullptr, as for 5, which is startSkin and
    // a text; so does a number outside the table, such as -1.
    Config config;
    EXPECT_EQ(config.intField(0), &config.canvasWidth);
    EXPECT_EQ(config.intField(5), nullptr);
    EXPECT_EQ(config.unsignedField(21), &config.messageDuration);
    EXPECT_EQ(config.boolField(24), &config.newsUpdates);
    EXPECT_EQ(config.colorField(35), &config.fontKeyColorOverride);
    EXPECT_EQ(config.stringField(40), &config.baseImagePath);
    EXPECT_EQ(config.listField(42), &config.ignorePath);
    EXPECT_EQ(config.intField(-1), nullptr);
    EXPECT_EQ(Config::keyType(28), Config::KeyType::Color);
}

// init() and save() on real files: the working folder is the data root of the virtual file system.
class ConfigFiles : public ::testing::Test {
protected:
    // The working folder belongs to the whole process, so the old one is remembered for
    // TearDown(). From here on, the relative name Velmora.cfg points into the temporary folder.
    void SetUp() override {
        previousDir_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
    }
    void TearDown() override {
        // The file system is closed before the working folder changes back. The temporary folder
        // outlives both steps, because members are destroyed only after TearDown().
        resources_.reset();
        std::filesystem::current_path(previousDir_);
    }
    // Needed by the tests that call init(), which reads through the virtual file system. Those
    // that just call save() leave it out. A file may be put in place before or after this call;
    // the tests do both.
    void startFileSystem() {
        const std::string program = folder_ / "velmora";
        const std::string base = "-basedir:" + folder_.path().string();
        const char* argv[] = {program.c_str(), base.c_str()};
        resources_ = std::make_unique<XResourceMgr>(2, argv, "", "");
    }

    TempFolder folder_;
    ScopedLog log_;
    std::filesystem::path previousDir_;
    std::unique_ptr<XResourceMgr> resources_;
};

// init() returns true when it had to create the file. The 99 set beforehand must vanish from the
// object as well as from the file: init() goes back to the defaults first and does not save what
// it finds.
TEST_F(ConfigFiles, MissingFileWritesTheDefaultsAndSaysSo) {
    startFileSystem();
    Config config;
    config.canvasWidth = 99;
    EXPECT_TRUE(config.init());
    EXPECT_EQ(config.canvasWidth, 60);
    EXPECT_EQ(TempFolder::read(folder_ / "Velmora.cfg"), kDefaultFile);
    EXPECT_EQ(log_->get(-1),
              "WARNING: Unable to open Velmora.cfg, creating new default config | Config::init()");
}

// With a file present init() returns false and leaves it untouched, short as it is. The lists
// start empty too: "stale" must not remain next to "old".
TEST_F(ConfigFiles, ExistingFileIsReadThroughTheFileSystem) {
    folder_.write("Velmora.cfg", "canvasWidth=80\nignorePath=old\n");
    startFileSystem();
    Config config;
    config.ignorePath = {"stale"};
    EXPECT_FALSE(config.init());
    EXPECT_EQ(config.canvasWidth, 80);
    EXPECT_EQ(config.ignorePath, std::vector<std::string>{"old"});
    EXPECT_EQ(TempFolder::read(folder_ / "Velmora.cfg"), "canvasWidth=80\nignorePath=old\n");
}

TEST_F(ConfigFiles, SaveLimitsTheCanvasToTheDesktop) {
    Config config;
    config.canvasWidth = 200;
    config.canvasHeight = 100;
    // Desktop width and height in pixels, then the width and height of one cell. 800 / 12 rounds
    // down to 66 rows, which replaces the 100 asked for.
    config.screenSize = [] { return Config::ScreenSize{1024, 800, 8, 12}; };
    config.save(false);
    std::string text = TempFolder::read(folder_ / "Velmora.cfg");
    // The window, not the canvas alone, fits the desktop: 1024 / 8 columns less the 18 of the sidebar.
    EXPECT_EQ(text.find("canvasWidth=110\ncanvasHeight=66\n"), 0u) << text;
    // A desktop too small for the minimum window still writes the minimum, which reads back quietly.
    config.screenSize = [] { return Config::ScreenSize{300, 600, 8, 12}; };
    config.save(false);
    text = TempFolder::read(folder_ / "Velmora.cfg");
    EXPECT_EQ(text.find("canvasWidth=42\ncanvasHeight=60\n"), 0u) << text;
}

// Three cases where 200 columns are written unchanged: no desktop size set up, save(true), and a
// callback that has no size to give.
TEST_F(ConfigFiles, SaveFromInitOrWithoutEngineKeepsTheCanvas) {
    Config config;
    config.canvasWidth = 200;
    config.save(false);
    EXPECT_EQ(TempFolder::read(folder_ / "Velmora.cfg").find("canvasWidth=200\n"), 0u);
    // This desktop would limit the width to 1024 / 8 - 18 = 110, so a 200 in the file shows that
    // save(true) skips the limit.
    config.screenSize = [] { return Config::ScreenSize{1024, 600, 8, 12}; };
    config.save(true);
    EXPECT_EQ(TempFolder::read(folder_ / "Velmora.cfg").find("canvasWidth=200\n"), 0u);
    // The return type is spelled out because an empty optional, not a size of zero, means that the
    // desktop is unknown.
    config.screenSize = [] { return std::optional<Config::ScreenSize>(); };
    config.save(false);
    EXPECT_EQ(TempFolder::read(folder_ / "Velmora.cfg").find("canvasWidth=200\n"), 0u);
}

// Text values the line syntax gives a meaning of its own (a backslash before the closing quote, comment
// starts, a lone "/") come back from the file unchanged, save after save.
TEST_F(ConfigFiles, AwkwardTextValuesSurviveSaveAndStart) {
    startFileSystem();
    struct Case {
        const char* skin;
        const char* basePath;
    };
    // Two values per row, written one above the other in the same file. In C++ notation "\\" is a
    // single backslash: placed before the closing quote it could be taken for an escaped quote.
    // The path "/" must not lose its only character to the rule that removes a trailing slash.
    const Case cases[] = {
        {"ends in a backslash\\", "/"},      {"two\\\\", "C:\\images\\"},     {"\\", "//server/share"},
        {"a\\\"b\\", "/*not a comment*/ x"}, {"dark // blue", "images/ old"}, {"/*", "a/*b"},
    };
    for (const Case& c : cases) {
        Config config;
        config.startSkin = c.skin;
        config.baseImagePath = c.basePath;
        // The second round saves what the first one read, so a backslash added or lost on each
        // pass would show.
        for (int start = 1; start <= 2; ++start) {
            config.save(false);
            const std::string file = TempFolder::read(folder_ / "Velmora.cfg");
            // A fresh object makes sure that the values compared below come from the file and not
            // from memory.
            config = Config();
            config.init();
            EXPECT_EQ(config.startSkin, c.skin) << file;
            EXPECT_EQ(config.baseImagePath, c.basePath) << file;
        }
    }
    // Lesser messages are allowed; a warning or anything above it means that the reader stumbled
    // over a line the writer produced.
    for (std::size_t i = 0; i < log_->count(); ++i)
        EXPECT_LT(log_->message(i).level, JLog::WARNING) << log_->message(i).text;
}

// The new writer uses nothing the reader did not know: lines of files written before read as before.
TEST_F(ConfigFiles, EarlierFilesReadAsBefore) {
    folder_.write("Velmora.cfg",
                  "startSkin=\"Night \\\"Owl\\\"\"\n"
                  "startFont=\"C:\\\\fonts\\\\x\"\n"
                  "startPalette=\"two\\nlines\"\n"
                  "baseImagePath=\"my images/\"\n"
                  "ignorePath=\"old/\"\n"
                  "ignorePath=\"/\"\n");
    startFileSystem();
    Config config;
    config.init();
    EXPECT_EQ(config.startSkin, "Night \"Owl\"");
    EXPECT_EQ(config.startFont, "C:\\\\fonts\\\\x");
    EXPECT_EQ(config.startPalette, "two\nlines");
    EXPECT_EQ(config.baseImagePath, "my images");
    EXPECT_EQ(config.ignorePath, (std::vector<std::string>{"old", "/"}));
}

TEST_F(ConfigFiles, UnwritableFileIsAnError) {
    // A folder with the file's name makes opening it for writing fail whatever rights the user
    // has, which changed permissions would not do for an administrator.
    folder_.mkdir("Velmora.cfg");
    Config config;
    config.save(false);
    // The failure is reported through the log alone; save() returns normally and the program can
    // go on.
    EXPECT_EQ(log_->get(-1),
              "ERROR: Unable to open Velmora.cfg for writing, config not saved | Config::save()");
}

}  // namespace
