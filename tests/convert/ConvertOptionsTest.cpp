// The converter's command line, its format names and output names, and the progress line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/convert/ConvertOptions.h"
#include "app/convert/ConvertRun.h"
#include "app/convert/Converter.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempFolder.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string error;  // empty: accepted
};

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, AreReportedAsText) {
    // An empty expected text means the line is accepted, so one comparison serves good and bad
    // rows. The whole message is compared: rewording an error in the parser means changing its row
    // here.
    EXPECT_EQ(parseConvertOptions(GetParam().args).error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UsageErrors,
    ::testing::Values(
        UsageCase{"Plain", {"--to", "png", "a.vl"}, ""},
        UsageCase{"EqualsAndGluedValues", {"--to=csv", "-j4", "-oout.csv", "a.vl"}, ""},
        UsageCase{"HelpNeedsNothingElse", {"--help"}, ""},
        UsageCase{"NoInput", {"--to", "png"}, "no input files"},
        UsageCase{"NoFormat", {"a.vl"}, "no output format: give --to FORMAT or -o FILE"},
        UsageCase{"UnknownOutputSuffix", {"-o", "a.doc", "a.vl"},
                  "cannot tell the output format from the name a.doc: give --to FORMAT"},
        UsageCase{"StdoutWithoutFormat", {"-o", "-", "a.vl"}, "writing to standard output needs --to FORMAT"},
        UsageCase{"OneOutputTwoInputs", {"-o", "x.png", "a.vl", "b.vl"}, "-o names one output, but 2 inputs are given"},
        UsageCase{"OutputAndOutDir", {"-o", "x.png", "--out-dir", "d", "a.vl"},
                  "-o and --out-dir cannot be used together"},
        UsageCase{"StdinTwice", {"--to", "txt", "-", "-"}, "standard input (-) can be read only once"},
        UsageCase{"UnknownOption", {"--to", "png", "--colour", "a.vl"}, "unknown option --colour"},
        UsageCase{"UnknownFormat", {"--to", "gif", "a.vl"}, "unknown format gif"},
        UsageCase{"MissingValue", {"a.vl", "--to"}, "option --to needs a value"},
        UsageCase{"ValueOnAFlag", {"--force=yes", "--to", "png", "a.vl"}, "option --force takes no value"},
        UsageCase{"AnsiDialect", {"--to", "ans", "--colors", "24bit", "--utf8", "a.vl"}, ""},
        UsageCase{"BadColourCount", {"--to", "ans", "--colors", "88", "a.vl"},
                  "bad colour count 88 (expected 16, 256 or 24bit)"},
        UsageCase{"ZeroJobs", {"-j", "0", "--to", "png", "a.vl"}, "bad job count 0 (expected 1 to 1024)"},
        UsageCase{"JobsNotANumber", {"-j", "many", "--to", "png", "a.vl"}, "bad job count many (expected 1 to 1024)"},
        UsageCase{"CellWithoutHeight", {"--cell", "8", "--to", "png", "a.vl"},
                  "bad cell size 8 (expected WxH, 1 to 256 pixels each)"},
        UsageCase{"CellOfZero", {"--cell", "0x8", "--to", "png", "a.vl"},
                  "bad cell size 0x8 (expected WxH, 1 to 256 pixels each)"}),
    caseName<UsageCase>);

// The format name is matched without regard to case, as BBCode shows, and 8x12 is split into width
// 8 and height 12.
TEST(ConvertOptions, ReadsEveryValue) {
    const ParsedOptions p = parseConvertOptions({"--to", "BBCode", "--cell", "8x12", "--unique-glyphs", "--font",
                                                 "8x16", "--data", "d", "--no-utf8", "--out-dir", "o", "--force",
                                                 "-j", "3", "--quiet", "--", "-x.vl", "-"});
    ASSERT_EQ(p.error, "");
    const ConvertOptions& o = p.options;
    EXPECT_EQ(o.format(), ConvertFormat::BBCode);
    EXPECT_EQ(o.cellWidth, 8);
    EXPECT_EQ(o.cellHeight, 12);
    EXPECT_TRUE(o.uniqueGlyphs);
    EXPECT_EQ(o.font, "8x16");
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.utf8, false);
    EXPECT_EQ(o.outDir, "o");
    EXPECT_TRUE(o.force);
    EXPECT_EQ(o.jobs, 3);
    EXPECT_TRUE(o.quiet);
    // After "--" a name starting with "-" is an input.
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"-x.vl", "-"}));
}

struct NameCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string output;
};

class OutputNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(OutputNames, FollowTheEditorsExportNames) {
    const ParsedOptions p = parseConvertOptions(GetParam().args);
    ASSERT_EQ(p.error, "");
    // No input of the table is created by the test: a plan gives the output name without needing
    // the input to be there.
    const std::vector<ConvertJob> jobs = planJobs(p.options);
    // Stops the test before jobs[0] is read from an empty plan.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].input, GetParam().input);
    EXPECT_EQ(jobs[0].output, GetParam().output);
}

// The extension is cut from the file name alone, so the dot in the folder b.c survives:
// a/b.c/cat.vl gives a/b.c/cat-BBCode.txt. The slash that ends out/ is not doubled, and a name
// given with -o is kept in its own letter case while still telling the format.
INSTANTIATE_TEST_SUITE_P(
    Table, OutputNames,
    ::testing::Values(NameCase{"Beside", {"--to", "png", "art/cat.vl"}, "art/cat.vl", "art/cat.png"},
                      NameCase{"NoFolder", {"--to", "xml", "cat.vl"}, "cat.vl", "cat.xml"},
                      NameCase{"BBCode", {"--to", "bbcode", "a/b.c/cat.vl"}, "a/b.c/cat.vl", "a/b.c/cat-BBCode.txt"},
                      NameCase{"GameJson", {"--to", "json", "cat.vl"}, "cat.vl", "cat-CDDA.txt"},
                      NameCase{"OutDir", {"--to", "txt", "--out-dir", "out/", "art/cat.vl"}, "art/cat.vl",
                               "out/cat.txt"},
                      NameCase{"FormatFromOutput", {"-o", "x/Logo-BBCODE.TXT", "cat.vl"}, "cat.vl",
                               "x/Logo-BBCODE.TXT"},
                      NameCase{"StdinToStdout", {"--to", "csv", "-"}, "-", "-"}),
    caseName<NameCase>);

TEST(ConvertPlan, RefusesExistingAndSharedOutputsUnlessForced) {
    TempFolder dir;
    dir.write("a.png", "old");
    // The two inputs lie in different folders but share the stem a, so with one output folder both
    // lead to a.png.
    const std::string a = dir / "a.vl";
    const std::string b = dir / "sub/a.vl";
    ParsedOptions p = parseConvertOptions({"--to", "png", "--out-dir", dir / "", a, b});
    ASSERT_EQ(p.error, "");
    std::vector<ConvertJob> jobs = planJobs(p.options);
    EXPECT_EQ(jobs[0].refusal, "output " + (dir / "a.png") + " exists (--force replaces it)");
    // For the second job a.png exists as well, yet the clash with the earlier input is what it
    // reports. That is the reason --force cannot lift.
    EXPECT_EQ(jobs[1].refusal, "its output " + (dir / "a.png") + " is also the output of an earlier input");
    p.options.force = true;
    jobs = planJobs(p.options);
    // Force clears the refusal over the old file but not the one over the shared name, since the
    // second picture would replace the first one of the same run.
    EXPECT_EQ(jobs[0].refusal, "");
    EXPECT_NE(jobs[1].refusal, "");
    // A folder where the output would go is never replaced.
    dir.mkdir("c.png");
    p = parseConvertOptions({"--to", "png", "--force", dir / "c.vl"});
    EXPECT_EQ(planJobs(p.options)[0].refusal, "its output " + (dir / "c.png") + " is a folder");
}

TEST(ConvertFormats, OutputSuffixesBeforePlainExtensions) {
    // This name also ends in .txt, so the longer suffix has to be tried first or the file would
    // count as plain text.
    EXPECT_EQ(outputFormatOfFile("a-cdda.txt"), ConvertFormat::Cdda);
    EXPECT_EQ(outputFormatOfFile("a.json"), ConvertFormat::Cdda);
    EXPECT_EQ(outputFormatOfFile("a-bbcode.txt"), ConvertFormat::BBCode);
    EXPECT_EQ(outputFormatOfFile("a.TXT"), ConvertFormat::Txt);
    // A name that is nothing but an extension has no stem and tells no format.
    EXPECT_EQ(outputFormatOfFile(".png"), std::nullopt);
    EXPECT_EQ(formatNamed("CDDA"), ConvertFormat::Cdda);
    // Content is judged by its bytes: the gzip signature gives Vl, the PNG signature Png, and an
    // escape sequence gives Ans even when text stands before it. Other text is Txt, and no bytes
    // at all give no format.
    EXPECT_EQ(inputFormatOfBytes(std::string("\x1f\x8b\x08", 3)), ConvertFormat::Vl);
    EXPECT_EQ(inputFormatOfBytes("\x89PNG\r\n\x1a\n...."), ConvertFormat::Png);
    EXPECT_EQ(inputFormatOfBytes("Hi \x1b[31mthere"), ConvertFormat::Ans);
    EXPECT_EQ(inputFormatOfBytes("plain"), ConvertFormat::Txt);
    EXPECT_EQ(inputFormatOfBytes(""), std::nullopt);
}

// On a terminal the bar is erased at the end and one line says what the run did; a pipe gets no line.
TEST(ConvertProgress, ARunOnATerminalEndsWithOneSummaryLine) {
    // Both jobs carry a refusal from the start, so the counts in the summary do not depend on what
    // files exist.
    std::vector<ConvertJob> jobs(2);
    for (ConvertJob& job : jobs) {
        job.input = "in.vl";
        job.refusal = "refused here";
    }
    for (const bool terminal : {true, false}) {
        char* text = nullptr;
        std::size_t size = 0;
        // open_memstream allocates the buffer and sets text and size when the stream is flushed or
        // closed. So fclose comes before the copy into out, and free after it.
        std::FILE* err = open_memstream(&text, &size);
        ASSERT_NE(err, nullptr);
        RunOptions options;
        options.progress = terminal;
        EXPECT_EQ(runConversions(jobs, ConvertSettings{}, options, err), 1);
        std::fclose(err);
        const std::string out(text, size);
        std::free(text);
        const std::string summary = "velmora-convert: 0 of 2 files converted, 2 failed in 0:00\n";
        // Both sides are bool: the summary has to end the output in the terminal round and must
        // not end it in the other.
        EXPECT_EQ(out.ends_with(summary), terminal) << out;
        // The first and the last place of the summary agree if it occurs once, and both are npos
        // if it is missing, so the check holds for both rounds.
        EXPECT_EQ(out.find(summary), out.rfind(summary)) << out;
    }
    // 75 seconds print as 1:15. A single file gets the singular, and a failure count of zero is
    // left out.
    EXPECT_EQ(summaryLine(1, 0, 1, 75.0), "velmora-convert: 1 of 1 file converted in 1:15");
}

TEST(ConvertProgress, ShowsCountRateAndTimeLeft) {
    // 50 of 200 is a quarter, so 8 of the 32 bar places are filled. 50 files in 2.0 seconds make
    // 25.0 a second, and the 150 left need 6 more. The bar takes what the text leaves of the 72
    // columns: 38 for the text, 2 for the brackets, 32 for the bar.
    EXPECT_EQ(progressLine(50, 200, 2.0, 72),
              "[########------------------------] 50/200 files  25.0 files/s  0:06 left");
    // With no time passed and no file done there is no rate to divide by, so rate and time left
    // are dropped and the bar grows to 28 places to fill the 40 columns.
    EXPECT_EQ(progressLine(0, 3, 0.0, 40), "[----------------------------] 0/3 files");
    EXPECT_EQ(progressLine(3, 3, 1.0, 40).substr(0, 3), "[##");
}

}  // namespace
