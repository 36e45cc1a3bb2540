/*
 * Checks the text form of a palette in both directions: how entries and rows are written, how a
 * saved file lands on disk, and which texts the two readers accept or refuse. The saving cases run
 * inside a temporary working folder, because save() finds its target relative to the current
 * folder, while the reading cases feed string streams and touch no disk. Captured log lines are
 * compared word for word in many cases, so rewording a message fails here even when the palette
 * itself is right.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/Palette.h"
#include "engine/JLog.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedLog.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/PaletteTestSupport.h"

namespace {

using palettetest::distinctPalette;
using palettetest::logLines;
using palettetest::logLinesFrom;
using palettetest::ScopedWorkingFolder;
using tabletest::caseName;
using tabletest::PrintTo;

// One data line: 16 copies of entry joined by separator, separator also after the last.
std::string dataLine(const std::string& entry, const std::string& separator = "\t",
                     const std::string& end = "\n", int count = 16) {
    // A count other than 16 builds the malformed rows. A count of 15 with an empty end leaves room
    // to append one last entry in another notation.
    std::string line;
    for (int i = 0; i < count; ++i) line += entry + separator;
    return line + end;
}

std::string dataLines(int lines, const std::string& entry = "{1,2,3}") {
    std::string text;
    for (int i = 0; i < lines; ++i) text += dataLine(entry);
    return text;
}

// ---- The written form ----

TEST(PaletteWrittenForm, EntriesArePaddedToThreePlaces) {
    // Each number is right-aligned to three places, so an entry is 13 characters long whatever its
    // values are.
    EXPECT_EQ(Palette::entryText(colorBlack), "{  0,  0,  0}");
    EXPECT_EQ(Palette::entryText(XColor(255, 85, 85)), "{255, 85, 85}");
    EXPECT_EQ(Palette::entryText(XColor(7, 100, 255)), "{  7,100,255}");
}

TEST(PaletteWrittenForm, TwelveRowsOfTabEndedEntriesWithCrLf) {
    Palette p;
    p.at(1, 0) = XColor(255, 85, 85);
    p.at(15, 11) = XColor(1, 2, 3);
    const std::string text = p.fileText();
    // An entry is 13 characters plus its tab, and CR LF adds 2: 16 * 14 + 2 = 226 per row, 2712
    // for the whole text.
    EXPECT_EQ(text.size(), 12u * (16u * 14u + 2u));
    std::string firstRow = "{  0,  0,  0}\t{255, 85, 85}\t";
    for (int x = 2; x < 16; ++x) firstRow += "{  0,  0,  0}\t";
    EXPECT_EQ(text.substr(0, firstRow.size() + 2), firstRow + "\r\n");
    // The last 16 characters are one entry (13), its tab and CR LF, which shows that the final row
    // is closed like the others.
    EXPECT_EQ(text.substr(text.size() - 16), "{  1,  2,  3}\t\r\n");
}

// ---- Saving ----

class PaletteSave : public ::testing::Test {
protected:
    // save() fails when this folder is missing, as the unopenable case below shows, so it has to
    // exist before a case saves.
    void SetUp() override { folder_.mkdir(Palette::kFolder); }
    // The message line is set through a static call and outlives the test. Some cases install a
    // lambda that refers to their local vector, so leaving it in place would let a later save()
    // write to a destroyed object.
    void TearDown() override { Palette::setMessageLine({}); }

    std::string saved(const std::string& name) {
        return TempFolder::read(folder_ / (std::string(Palette::kFolder) + "/" + name));
    }

    // The order of these members matters: cwd_ is built from folder_'s path, and since destruction
    // runs backwards, folder_ still exists when cwd_ goes.
    TempFolder folder_;
    ScopedWorkingFolder cwd_{folder_.path()};
    ScopedLog capture_;
};

TEST_F(PaletteSave, WrittenPaletteReadsBackToTheSameColors) {
    // Distinct colours make an exchanged row and column visible, which a palette of one colour
    // would hide.
    const Palette p = distinctPalette("Round_trip");
    ASSERT_TRUE(Palette::save(p, false));
    const std::string bytes = saved("Round_trip.txt");
    EXPECT_EQ(bytes, p.fileText());
    std::istringstream in(bytes);
    const auto back = Palette::read(in, "Round_trip");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, p);
    EXPECT_EQ(logLines(capture_.log()), std::vector<std::string>{"INFO: Saving palette: Round_trip.txt"});
}

TEST_F(PaletteSave, TruncatesAnOlderLongerFile) {
    // 5000 characters are more than the 2712 a palette takes, so leftovers of the old content
    // would show up in the comparison.
    folder_.write("data/palettes/Short.txt", std::string(5000, 'x'));
    const Palette p("Short");
    ASSERT_TRUE(Palette::save(p, false));
    EXPECT_EQ(saved("Short.txt"), p.fileText());
}

TEST_F(PaletteSave, ShowsSavedOnTheMessageLineOnlyWhenAsked) {
    std::vector<std::string> shown;
    Palette::setMessageLine([&](const std::string& text) { shown.push_back(text); });
    ASSERT_TRUE(Palette::save(Palette("Quiet"), false));
    EXPECT_TRUE(shown.empty());
    ASSERT_TRUE(Palette::save(Palette("Loud"), true));
    EXPECT_EQ(shown, std::vector<std::string>{"Saved Loud.txt"});
}

TEST_F(PaletteSave, UnopenableFileLogsAndReportsFailure) {
    // With the folder gone the file cannot be opened. The message is requested here, so an empty
    // list shows that it appears only after a successful write.
    std::filesystem::remove_all(folder_ / "data");
    std::vector<std::string> shown;
    Palette::setMessageLine([&](const std::string& text) { shown.push_back(text); });
    EXPECT_FALSE(Palette::save(Palette("Lost"), true));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(logLines(capture_.log()),
              std::vector<std::string>{
                  "ERROR: Unable to open palette file for writing: Lost.txt | Palette::save()"});
}

TEST_F(PaletteSave, NameWithFolderSeparatorNeverLeavesTheFolder) {
    // The subfolder really exists, so the refusal of "sub/inner" cannot be put down to a missing
    // directory.
    folder_.mkdir("data/palettes/sub");
    // The first name would climb from data/palettes to the temporary root, the second would go one
    // level down, and the third uses the backslash, which is a separator on some platforms only.
    for (const std::string name : {"../../escaped", "sub/inner", "..\\back"}) {
        EXPECT_FALSE(Palette::save(Palette(name), false)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "data/palettes/sub/inner.txt"));
    EXPECT_EQ(logLinesFrom(capture_.log(), JLog::ERROR).size(), 3u);
}

TEST_F(PaletteSave, UnnamedPaletteIsFatal) {
    // The statement runs in a child process that must end with status 1, and the pattern is
    // matched against that child's stderr. The callback copies the fatal message there, since the
    // log is captured. Pipe and parentheses are escaped because the pattern is a regular
    // expression.
    EXPECT_EXIT(
        {
            capture_->setCallback([&](int level) {
                if (level == JLog::FATAL_ERROR) std::fprintf(stderr, "%s\n", capture_->get(-1).c_str());
            });
            Palette::save(Palette(), false);
        },
        ::testing::ExitedWithCode(1), "No name to save to \\| Palette::save\\(\\)");
    // Parent and child share the disk, so the empty folder shows that the child created no file
    // before it ended.
    EXPECT_TRUE(std::filesystem::is_empty(folder_ / Palette::kFolder));
}

// ---- Reading the own format ----

struct ReadCase {
    const char* name;
    std::string text;
    bool loads;
    XColor first;                     // entry (0,0) when it loads
    XColor last;                      // entry (15,11) when it loads
    std::vector<std::string> errors;  // every log line of level ERROR and above
};

class PaletteRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PaletteRead, LoadsOrRefusesWithLineNumbers) {
    ScopedLog capture;
    std::istringstream in(GetParam().text);
    const auto p = Palette::read(in, "Test_pal");
    // Errors are compared before the early return below, so refused texts have their messages
    // checked too.
    EXPECT_EQ(logLinesFrom(capture.log(), JLog::ERROR), GetParam().errors);
    // A mismatch must stop the test here, because the lines below dereference p.
    ASSERT_EQ(p.has_value(), GetParam().loads);
    if (!p) return;
    EXPECT_EQ(p->name, "Test_pal");
    EXPECT_EQ(p->at(0, 0), GetParam().first);
    EXPECT_EQ(p->at(15, 11), GetParam().last);
}

// Incomplete on purpose: a case appends the line number and the rest of the message, while the two
// constants below are whole lines.
const std::string kEntriesError = "ERROR: Palette \"Test_pal\" has incorrect number of data entries in line ";
const std::string kLinesError =
    "ERROR: Palette \"Test_pal\" has incorrect number of data lines (expected 12) | CColors::init()";
// Comes last in each refused case of the table, after the errors that name the cause.
const std::string kUnable = "ERROR: Unable to load palette | CColors::init()";

// A row with a wrong entry count is not counted as a data row, so a bad row among twelve lines
// also brings the error about the number of lines. BadLineAfterTwelve already has its twelve and
// gets only the entries error. In AnyColorNotation, #FF8000 is 255, 128, 0, and "white" has no tab
// behind it, so the separator after the last entry is optional. In MalformedEntryKeepsWhatWasRead,
// {7,8} yields red 7 and zeros, and the error does not stop the load.
INSTANTIATE_TEST_SUITE_P(
    Table, PaletteRead,
    ::testing::Values(
        ReadCase{"TabSeparated", dataLines(12), true, XColor(1, 2, 3), XColor(1, 2, 3), {}},
        ReadCase{"SpacesInsideEntriesIgnored",
                 dataLines(12, "{ 1, 2,  3 }"),
                 true,
                 XColor(1, 2, 3),
                 XColor(1, 2, 3),
                 {}},
        // Single spaces only: removing spaces leaves one value.
        ReadCase{"SpaceSeparatedIsOneValue",
                 dataLine("{1,2,3}", " ") + dataLines(11),
                 false,
                 {},
                 {},
                 {kEntriesError + "1 (expected 16) | CColors::init()", kLinesError, kUnable}},
        ReadCase{"CrLfLineEnds",
                 std::string(dataLine("{1,2,3}", "\t", "\r\n")) + dataLines(11),
                 true,
                 XColor(1, 2, 3),
                 XColor(1, 2, 3),
                 {}},
        ReadCase{"CommentAndBlankLineBetweenDataLines",
                 dataLines(3) + "// cool half\n\n   \t\n" + dataLines(8) + dataLine("{9,9,9}") + "\n",
                 true,
                 XColor(1, 2, 3),
                 XColor(9, 9, 9),
                 {}},
        ReadCase{"BlockCommentOnDataLine",
                 "/* row 0 */" + dataLines(12),
                 true,
                 XColor(1, 2, 3),
                 XColor(1, 2, 3),
                 {}},
        // Line 1 comment, line 2 blank, data lines 1-4 on lines 3-6: the short line is line 7.
        ReadCase{"LineNumberCountsCommentsAndBlanks",
                 "// palette\n\n" + dataLines(4) + dataLine("{1,2,3}", "\t", "\n", 15) + dataLines(7),
                 false,
                 {},
                 {},
                 {kEntriesError + "7 (expected 16) | CColors::init()", kLinesError, kUnable}},
        ReadCase{"SeventeenEntries",
                 dataLine("{1,2,3}", "\t", "\n", 17) + dataLines(11),
                 false,
                 {},
                 {},
                 {kEntriesError + "1 (expected 16) | CColors::init()", kLinesError, kUnable}},
        ReadCase{"TooFewDataLines", dataLines(11), false, {}, {}, {kLinesError, kUnable}},
        ReadCase{"TooManyDataLines", dataLines(13), false, {}, {}, {kLinesError, kUnable}},
        // Twelve good lines stored, then a bad one: only the entries error.
        ReadCase{"BadLineAfterTwelve",
                 dataLines(12) + dataLine("{1,2,3}", "\t", "\n", 3),
                 false,
                 {},
                 {},
                 {kEntriesError + "13 (expected 16) | CColors::init()", kUnable}},
        ReadCase{"EmptyFile", "", false, {}, {}, {kLinesError, kUnable}},
        ReadCase{"AnyColorNotation",
                 dataLine("#FF8000") + dataLines(10) + dataLine("[120,100,100]", "\t", "", 15) + "white\n",
                 true,
                 XColor(255, 128, 0),
                 colorWhite,
                 {}},
        ReadCase{
            "NamedShade", dataLines(11) + dataLine("blue_5"), true, XColor(1, 2, 3), XColor(0, 0, 255), {}},
        // A bad colour text is the colour reader's error; the palette still loads.
        ReadCase{"MalformedEntryKeepsWhatWasRead",
                 "{7,8}\t" + dataLine("{1,2,3}", "\t", "\n", 15) + dataLines(11),
                 true,
                 XColor(7, 0, 0),
                 XColor(1, 2, 3),
                 {"ERROR: Incorrect format found: {7,8}(RGB) | XColor::set()"}}),
    caseName<ReadCase>);

// ---- Reading GIMP palettes ----

std::string gimpHeader() { return "GIMP Palette\nName: Inner name\nColumns: 16\n#\n# a comment\n"; }

TEST(GimpPaletteRead, ThreeHundredColorsGiveTheFirst192RowByRow) {
    ScopedLog capture;
    std::string text = gimpHeader();
    for (int k = 0; k < 300; ++k) {
        // Both a space and a tab separate the values, so the reader has to take either. The values
        // stay within a byte: k = 299 gives 43, 149, 212.
        text += std::to_string(k % 256) + " " + std::to_string(k / 2) + "\t" + std::to_string(255 - k % 256) +
                "\tColour " + std::to_string(k) + "\n";
    }
    std::istringstream in(text);
    const auto p = Palette::readGimp(in, "Big");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->name, "Big");  // the file's name, never the one inside it
    // Colours are placed row by row: k = 17 is (17, 8, 238) and goes to (1, 1). Below 192 the
    // remainder by 256 changes nothing, so it is dropped here.
    for (int k = 0; k < 192; ++k) EXPECT_EQ(p->at(k % 16, k / 16), XColor(k, k / 2, 255 - k)) << k;
    EXPECT_EQ(logLines(capture.log()),
              std::vector<std::string>{"INFO: ...palette reached color limit192, quitting"});
}

TEST(GimpPaletteRead, ColourLinesNeedThreeValuesStartingWithDigits) {
    ScopedLog capture;
    // 300 becomes 300 - 256 = 44, and "12abc" is read as 12. The lines starting with a minus sign
    // or a letter and the one with two values are passed over, while leading spaces do no harm.
    const std::string text = gimpHeader() +
                             "300 1 2 wraps to its low byte\n"
                             "12abc 5 6\n"
                             "-1 0 0 negative\n"
                             "1 2\n"
                             "x 1 2 3\n"
                             "  4   5   6\n";
    std::istringstream in(text);
    const auto p = Palette::readGimp(in, "Mixed");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->at(0, 0), XColor(44, 1, 2));
    EXPECT_EQ(p->at(1, 0), XColor(12, 5, 6));
    // Skipped lines use up no entry: the sixth line is the third accepted one and lands at (2, 0).
    EXPECT_EQ(p->at(2, 0), XColor(4, 5, 6));
    EXPECT_EQ(p->at(3, 0), colorBlack);
    EXPECT_TRUE(logLines(capture.log()).empty());
}

TEST(GimpPaletteRead, NoColourLinesIsRefused) {
    ScopedLog capture;
    // Name, column count and comment lines are not colours, so a header alone leaves nothing to
    // load, and that is an error instead of a black palette.
    std::istringstream in(gimpHeader());
    EXPECT_FALSE(Palette::readGimp(in, "Empty").has_value());
    EXPECT_EQ(logLines(capture.log()),
              std::vector<std::string>{"ERROR: Unable to load palette, no colors found | CColors::init()"});
}

}  // namespace
