// The real executable, started in a fresh working folder that is also its data root ("-basedir:").
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/RunProcess.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Relative to the data root; the same path is read, rewritten and, in one test, deleted.
const char* const kFontConfig = "data/fonts/_config.zt";

// Every test fills its own folder, runs the built executable there to its end and then judges it
// from outside, by exit code and by the files it leaves: run.log, crash.log and Velmora.cfg.
// prepareData has to come before run, and files that a case adds or removes are changed between
// the two, because the program reads them while starting.
class VelmoraRun : public ::testing::Test {
protected:
    // The shipped data files (when the source tree has them), plus extra font configuration lines.
    void prepareData(const std::string& extraFontLines = "") {
        for (const char* folder : {"data", "vok"}) {
            const fs::path shipped = fs::path(VELMORA_SOURCE_DIR) / folder;
            if (fs::exists(shipped)) fs::copy(shipped, dir_ / folder, fs::copy_options::recursive);
        }
        std::string config = TempFolder::read(dir_ / kFontConfig);
        // An absent file reads as empty, and the placeholder line also makes the call to back()
        // below valid, which it is not on an empty string.
        if (config.empty()) config = "// font sets\n";
        // Without this line end the first extra line would be glued to the last shipped one.
        if (config.back() != '\n') config += '\n';
        dir_.write(kFontConfig, config + extraFontLines);
    }
    ProcessResult run(std::vector<std::string> args = {}) {
        // args is a copy, so the caller's list stays as it was. The folder is passed both as data
        // root and as working folder, which puts the logs and the settings where file() looks for
        // them.
        args.insert(args.begin(), "-basedir:" + dir_.path().string());
        return runProcess(VELMORA_EXE, args, dir_.path().string());
    }
    std::string file(const std::string& name) const { return TempFolder::read(dir_ / name); }
    bool exists(const std::string& name) const { return fs::exists(dir_.path() / name); }

    TempFolder dir_;
};

TEST_F(VelmoraRun, RunLogStartsWithHeaderAndResources) {
    prepareData();
    ProcessResult result = run({"-create:probe"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string log = file("run.log");
    // Only the wording and layout are fixed. The bracketed number may have any value and be padded
    // with blanks, and the one after "I=" must have seven digits.
    EXPECT_TRUE(std::regex_search(
        log, std::regex("^Velmora v1\\.70\n\n\\[ *[0-9]+\\] I=[0-9]{7} "
                        "Initializing resources\n\\[ *[0-9]+\\] I=[0-9]{7} Loading colors\n")))
        << log;
    EXPECT_FALSE(exists("crash.log"));
}

TEST_F(VelmoraRun, FirstStartWritesDefaultConfigurationAtExit) {
    prepareData();
    // No Velmora.cfg has been written, so the program has to start from its defaults and save them
    // when it ends.
    ProcessResult result = run({"-create:probe"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Position 0 means that the file begins with these two lines.
    EXPECT_EQ(file("Velmora.cfg").find("canvasWidth=60\ncanvasHeight=60\n"), 0u);
    const std::string log = file("run.log");
    EXPECT_NE(log.find("W=0"), std::string::npos);
    EXPECT_NE(log.find("Unable to open Velmora.cfg, creating new default config | Config::init()"),
              std::string::npos);
    EXPECT_NE(log.find("Saving config\n"), std::string::npos);
    EXPECT_NE(log.find("Cleaning up program before exit | exitVelmora()"), std::string::npos);
}

// Bytes of every value but the line end, from a fixed seed: one long line of odd field count.
std::string garbageLine() {
    std::string line;
    unsigned state = 2024;
    while (line.size() < 600) {
        // Unsigned arithmetic wraps around by definition, so the sequence is the same on every run
        // and platform.
        state = state * 1103515245u + 12345u;
        // The higher bits are used because the low bits of such a generator repeat after a short
        // period.
        char c = static_cast<char>(state >> 16);
        // Line ends would split the text into several lines, and slashes could turn part of it
        // into a comment. Skipped bytes are not counted, so the line still reaches 600.
        if (c != '\n' && c != '\r' && c != '/') line += c;
    }
    return line;
}

struct BrokenCase {
    const char* name;
    std::string fontLines;
    std::string fatalLine;  // pattern of the FATAL line that ends crash.log
};

// GoogleTest finds this overload by argument type and prints the case name; otherwise it would
// dump the raw bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenFontConfig : public VelmoraRun, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenFontConfig, IsFatalAndKeepsTheSettings) {
    prepareData(GetParam().fontLines);
    // The comment line is there to be lost: a program that saved its settings on the fatal path
    // would rewrite the file, and the comparison of the whole text would fail.
    const std::string settings = "canvasWidth=70\n// hand-written\n";
    dir_.write("Velmora.cfg", settings);
    ProcessResult result = run();
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_FALSE(exists("run.log"));
    const std::string crash = file("crash.log");
    EXPECT_TRUE(
        std::regex_search(crash, std::regex("\n\\[ *[0-9]+\\] F=[0-9]{7} " + GetParam().fatalLine + "$")))
        << crash;
    EXPECT_EQ(file("Velmora.cfg"), settings);
}

// The first case has three fields where a font line needs more. In the second, "[^]*" matches any
// bytes, since the garbage is repeated in the message.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenFontConfig,
    ::testing::Values(
        BrokenCase{"ShortLine", "// a sheet without its size\nbroken.png 16 16\n",
                   "Incorrect font config data count in line: \"broken\\.png 16 16\" \\| main\\(\\)"},
        BrokenCase{"BinaryGarbage", garbageLine() + "\n",
                   "Incorrect font config data count in line: \"[^]*\" \\| main\\(\\)"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(VelmoraRun, MissingFontConfigurationIsFatal) {
    prepareData();
    // Only this one file is taken away after the full setup, so nothing else can be the cause of
    // the failure.
    fs::remove(dir_.path() / kFontConfig);
    ProcessResult result = run();
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(file("crash.log").find("Unable to open config file (data/fonts/_config.zt) | main()"),
              std::string::npos);
}

// The art layout decides whether the configured glyph exists: 16 by 16 by default, 32 by 10 with
// "-kestrine", more rows when an available font set asks for them.
struct GlyphCase {
    const char* name;
    std::vector<std::string> args;
    std::string fontLines;
    int savedGlyph;
};

void PrintTo(const GlyphCase& c, std::ostream* os) { *os << c.name; }

class SelectedGlyph : public VelmoraRun, public ::testing::WithParamInterface<GlyphCase> {};

TEST_P(SelectedGlyph, IsResetWhenOutsideTheArtLayout) {
    prepareData(GetParam().fontLines);
    // Glyph 300 needs at least 301 places. The default 16 by 16 layout has 256, so it is reset to
    // 32; 32 by 10 has 320 and 16 by 19 has 304, so there it is kept.
    dir_.write("Velmora.cfg", "selectedGlyph=300\n");
    ProcessResult result = run(GetParam().args);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The line ends on both sides make the number match as a whole, so a saved 320 would not pass
    // for 32.
    EXPECT_NE(file("Velmora.cfg").find("\nselectedGlyph=" + std::to_string(GetParam().savedGlyph) + "\n"),
              std::string::npos)
        << file("Velmora.cfg");
}

// The two tall sets differ only in their last field, 1 or 0. The set marked 0 must not enlarge the
// layout, although it asks for the same 19 rows.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectedGlyph,
    ::testing::Values(
        GlyphCase{"DefaultLayout", {"-create:probe"}, "", 32},
        GlyphCase{"Kestrine", {"-kestrine", "-create:probe"}, "", 300},
        GlyphCase{"TallFontSet", {"-create:probe"}, "Tall absent 16 16 absent 16 19 - - 1\n", 300},
        GlyphCase{"TallButUnavailable", {"-create:probe"}, "Tall absent 16 16 absent 16 19 - - 0\n", 32}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Hostile data files: each refused with an ERROR naming the file and the value, and the program runs on
// (here through a batch action that ends it with 0).
struct HostileCase {
    const char* name;
    std::string fontLines;                                   // added to the shipped font configuration
    std::string settings;                                    // Velmora.cfg
    std::vector<std::pair<std::string, std::string>> files;  // more files in the working folder
    // This is a regular expression, so dots, brackets and bars of the message have to be escaped
    // in the table.
    std::string error;                                       // pattern of an ERROR line in run.log
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileData : public VelmoraRun, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileData, IsRefusedAndTheProgramRunsOn) {
    prepareData(GetParam().fontLines);
    if (!GetParam().settings.empty()) dir_.write("Velmora.cfg", GetParam().settings);
    // These are written after the shipped data, so a case can also add or replace files below
    // data/fonts.
    for (const auto& [name, content] : GetParam().files) dir_.write(name, content);
    ProcessResult result = run({"-create:probe"});
    ASSERT_FALSE(result.timedOut);
    // A crash would end the process by a signal; checking that separately tells it from an
    // ordinary failure code.
    EXPECT_EQ(result.signal, 0) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string log = file("run.log");
    // Bars and blanks are allowed between the number and the text, because a message may be logged
    // indented below another.
    EXPECT_TRUE(std::regex_search(log, std::regex("\\] E=[0-9]{7} [| ]*" + GetParam().error + "\n"))) << log;
    EXPECT_FALSE(exists("crash.log"));
}

// One layer of 10000 x 10000 cells: the header alone, as plain records.
std::string tenThousandSquareHeader() {
    const unsigned char bytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0x10, 0x27, 0, 0, 0x10, 0x27, 0, 0};
    // The length is given explicitly, since the bytes contain zeros at which a plain C string
    // would end. No cells follow, so the image has to be refused by its stated size alone.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Each case sits past one limit. In the chained sets each step of 9 is allowed by itself, but "b"
// multiplies the 9 of "a" to 81, so the check must cover the product. The largest int as a row
// count has to be refused before any arithmetic that could overflow. A canvas 1100 cells high at
// 12 pixels per cell would need 13200 pixels.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileData,
    ::testing::Values(
        HostileCase{"ArtRowsAMillion",
                    "big nosuch 16 16 nosuch 16 1000000 - - 1\n",
                    "",
                    {},
                    "data/fonts/_config\\.zt line [0-9]+: rows of \"nosuch\" must be 1~64, found \"1000000\" "
                    "\\| main\\(\\)"},
        HostileCase{"RowsOfTheLargestInt",
                    "huge cp437_8x16 16 16 cp437_8x16 16 2147483647 - - 1\n",
                    "",
                    {},
                    "data/fonts/_config\\.zt line [0-9]+: rows of \"cp437_8x16\" must be 1~64, found "
                    "\"2147483647\" \\| main\\(\\)"},
        HostileCase{
            "ScaledSetsChainedPastNine",
            "a \"(6x12*9)\"\nb \"(a*9)\"\n",
            "unlimitedFontSize=1\n",
            {},
            "data/fonts/_config\\.zt line [0-9]+: font set \"b\" scales its sheets 81 times, the limit "
            "is 9 \\| VOK::loadFonts\\(\\)"},
        HostileCase{"CanvasBeyondTheDesktop",
                    "",
                    "canvasWidth=1000\ncanvasHeight=1100\nunlimitedFontSize=1\nstartFont=\"16x32\"\n",
                    {},
                    "Velmora\\.cfg: canvasHeight 1100 does not fit the desktop \\([0-9]+ pixels at 12 per "
                    "cell\\), using [0-9]+ \\| Config::init\\(\\)"},
        HostileCase{"MirrorLineWithoutDirection",
                    "odd cp437_8x16 16 16 cp437_8x16 16 16 - odd_mirror 1\n",
                    "unlimitedFontSize=1\n",
                    {{"data/fonts/odd_mirror.txt", "\"\" 9 h\n"}},
                    "data/fonts/odd_mirror\\.txt line 1 has direction \"\", skipping \\(expected \"h\" or "
                    "\"v\"\\) \\| XFontSet::init\\(\\)"},
        HostileCase{"ImageOfTenThousandSquare",
                    "",
                    "",
                    {{"images/big.vl", tenThousandSquareHeader()}},
                    "Unable to read image file, layer 1 is 10000x10000, larger than the largest image "
                    "\\(2500x2500\\): .*big\\.vl \\| .*"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A batch run neither offers nor touches what a recovery journal holds, and starts none of its own.
TEST_F(VelmoraRun, BatchRunKeepsNoRecoveryJournal) {
    prepareData();
    // The journal comes from the fuzz corpus without its first byte, so that entry must exist in
    // the source tree.
    const std::string leftover =
        TempFolder::read(fs::path(VELMORA_SOURCE_DIR) / "fuzz/corpus/journal/one-fresh-frame").substr(1);
    ASSERT_FALSE(leftover.empty());
    dir_.write("recovery/999999-1-1.vlj", leftover);
    // A journal that started would log this one as holding no whole frame.
    dir_.write("recovery/999999-1-2.vlj", leftover.substr(0, 10));
    ProcessResult result = run({"-create:probe"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(file("recovery/999999-1-1.vlj"), leftover);
    // Still exactly two files: neither leftover was removed, and the run added no journal of its
    // own.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path() / "recovery"), fs::directory_iterator()), 2);
    EXPECT_EQ(file("run.log").find("RecoveryJournal"), std::string::npos);
}

}  // namespace
