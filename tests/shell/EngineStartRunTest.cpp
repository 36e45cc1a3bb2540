// The engine start of the real executable: font configuration failures, dropped sets, the start font.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/RunProcess.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

// Starts the real executable on a private copy of the shipped data and reads its exit code, logs
// and saved settings. A test first edits the font configuration or Velmora.cfg in that copy, then
// calls run(), because the program sees only what is on disk when it starts. Fatal cases must end
// with exit code 1 and their text in crash.log, while recoverable ones must exit with 0 and leave
// their message in run.log.
const char* const kFontConfig = "data/fonts/_config.zt";

class EngineStartRun : public ::testing::Test {
protected:
    // Skipping here also keeps the test body from running, so no test starts the program without
    // fonts. The vok folder is optional and copied only where the tree has it.
    void SetUp() override {
        const fs::path shipped = fs::path(VELMORA_SOURCE_DIR) / "data";
        if (!fs::exists(shipped / "fonts" / "_config.zt"))
            GTEST_SKIP() << "the shipped fonts are not in this tree";
        fs::copy(shipped, dir_.path() / "data", fs::copy_options::recursive);
        if (fs::exists(fs::path(VELMORA_SOURCE_DIR) / "vok")) {
            fs::copy(fs::path(VELMORA_SOURCE_DIR) / "vok", dir_.path() / "vok", fs::copy_options::recursive);
        }
    }
    ProcessResult run() {
        // A batch action ends the run once the start-up is through.
        return runProcess(VELMORA_EXE, {"-basedir:" + dir_.path().string(), "-create:probe"}, dir_.path().string());
    }
    std::string file(const std::string& name) const { return TempFolder::read(dir_ / name); }
    // Reads the present configuration and writes it back with the new lines last, so the shipped
    // sets keep their places ahead of them. The newline in between keeps the first added line
    // separate even if the file does not end with one.
    void appendFontLines(const std::string& lines) {
        dir_.write(kFontConfig, file(kFontConfig) + "\n" + lines);
    }

    TempFolder dir_;
};

struct FatalCase {
    const char* name;
    std::string config;     // the whole font configuration; empty keeps the shipped one
    bool removeSheets;      // delete every sheet of the font folder
    std::string fatalLine;  // pattern of the FATAL line that ends crash.log
};

// Adds a parameter to the shared fixture, so the fatal cases reuse its SetUp() and run() while the
// plain TEST_F tests need no parameter.
class FontStartFatal : public EngineStartRun, public ::testing::WithParamInterface<FatalCase> {};

}  // namespace

TEST_P(FontStartFatal, EndsWithItsTextAndExitCodeOne) {
    const FatalCase& c = GetParam();
    if (!c.config.empty()) dir_.write(kFontConfig, c.config);
    // Only the .png sheets go; _config.zt stays, so the start still reads a configuration whose
    // sets have no pictures.
    if (c.removeSheets) {
        for (const auto& entry : fs::directory_iterator(dir_.path() / "data" / "fonts"))
            if (entry.path().extension() == ".png") fs::remove(entry.path());
    }
    const ProcessResult result = run();
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_FALSE(fs::exists(dir_.path() / "run.log"));
    const std::string crash = file("crash.log");
    // The line must start with a bracketed, possibly space-padded number and a seven-digit F=
    // field, as in "[   12] F=0000000 |   |   No fonts found...". The closing $ lets nothing
    // follow the text on that line.
    EXPECT_TRUE(
        std::regex_search(crash, std::regex("\n\\[ *[0-9]+\\] F=[0-9]{7} \\|   \\|   " + c.fatalLine + "$")))
        << crash;
}

// The expected texts are regular expressions, so literal brackets and stars are escaped:
// "(6x12*2)" becomes \\(6x12\\*2\\) in the source. Unescaped, the star would mean repetition and
// the brackets a group.
INSTANTIATE_TEST_SUITE_P(
    Table, FontStartFatal,
    ::testing::Values(
        FatalCase{"DefaultSetScaled", "\"Big\" \"(6x12*2)\"\n", false,
                  "Default font cannot be autoscaled \\(\"\\(6x12\\*2\\)\"\\) \\| VOK::loadFonts\\(\\)"},
        FatalCase{
            "DefaultSetMissingSheet", "\"Gone\" nosuch 16 16 nosuch 16 16 - - 1\n", false,
            "Unable to load default font set \\(Gone\\) \\(or any font sets if this is not the intended "
            "default\\) \\| VOK::loadFonts\\(\\)"},
        FatalCase{"NoSheets", "", true, "No fonts found in \"data/fonts\" \\| VOK::loadFonts\\(\\)"}),
    caseName<FatalCase>);

// The same kind of line is fatal in DefaultSetMissingSheet, where it is the whole configuration.
// Here it follows the shipped sets, so the start has to log the loss and carry on to the console.
TEST_F(EngineStartRun, BrokenLaterSetIsDroppedAndStartGoesOn) {
    appendFontLines("\"Broken\" nosuch 16 16 nosuch 16 16 - - 1\n");
    const ProcessResult result = run();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string log = file("run.log");
    EXPECT_NE(log.find("E=0"), std::string::npos);
    EXPECT_NE(log.find("Unable to load font set \"Broken\" | VOK::loadFonts()"), std::string::npos) << log;
    EXPECT_NE(log.find("Creating console"), std::string::npos);
}

TEST_F(EngineStartRun, UnknownStartFontIsReportedAndForgotten) {
    dir_.write("Velmora.cfg", "startFont=Nope\n");
    const ProcessResult result = run();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(file("run.log").find("Velmora.cfg specifies unknown font for [startFont] | main()"),
              std::string::npos);
    // The program rewrites its settings during the run, and the unknown name must come back as an
    // empty value, so the next start does not meet it again.
    EXPECT_NE(file("Velmora.cfg").find("startFont=\"\"\n"), std::string::npos) << file("Velmora.cfg");
}

TEST_F(EngineStartRun, KnownStartFontSetsTheWindowsCellSize) {
    // 60 rows of 16 pixels exceed the test desktop; unlimitedFontSize keeps the set.
    dir_.write("Velmora.cfg", "startFont=8x16\nunlimitedFontSize=1\n");
    const ProcessResult result = run();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string log = file("run.log");
    // No complaint about the name shows that 8x16 was recognised; the cell height of 16 below
    // shows that it was also put to use.
    EXPECT_EQ(log.find("unknown font"), std::string::npos);
    EXPECT_NE(log.rfind("...charH=16"), std::string::npos) << log;
}
