// The real executable converting text and PNG files from the command line, on a machine without a
// display and on one with an X server: it converts, ends on its own, and tells a script by its exit
// code and standard error whether it worked. And a start over a library of ANSI art files lists them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "app/document/VlFormat.h"
#include "engine/PngWriter.h"
#include "tests/support/RunProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbServer.h"

namespace fs = std::filesystem;

namespace {

struct RunCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string output;  // a line the run must print ("" for none), or the absence of "ERROR" when empty
    std::string written;  // the .vl file the run must leave, "" for none
};

// Display: false runs without any display (the program falls back to an off-screen video driver),
// true with a private X server.
class ConversionRun : public ::testing::TestWithParam<std::tuple<RunCase, bool>> {
protected:
    void SetUp() override {
        for (const char* folder : {"data", "vok"})
            fs::copy(fs::path(VELMORA_SOURCE_DIR) / folder, dir_.path() / folder, fs::copy_options::recursive);
        dir_.write("images/logo.txt", "Hi\r\na b\r\n");
        writePng("images/tiles_8x8.png", 24, 16);
        writePng("images/odd_8x8.png", 20, 16);
        dir_.write("images/bad.png", "not a picture");
        env_.emplace_back("SDL_VIDEODRIVER", std::nullopt);
        env_.emplace_back("SDL_AUDIODRIVER", "dummy");
        env_.emplace_back("WAYLAND_DISPLAY", std::nullopt);
        if (std::get<1>(GetParam())) {
            if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
            server_.emplace(1024, 768);
            ASSERT_TRUE(server_->ok()) << server_->error();
            env_.emplace_back("DISPLAY", server_->display());
        } else {
            env_.emplace_back("DISPLAY", std::nullopt);
        }
    }
    // Two tiles of 8 x 8 pixels per row: blue, with a white pixel in the second tile of each row and
    // every other tile plain.
    void writePng(const std::string& relative, int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 255));
        for (int y = 0; y + 8 <= h; y += 8) {
            SDL_Rect r{9, y + 2, 1, 1};
            SDL_FillRect(s, &r, SDL_MapRGB(s->format, 255, 255, 255));
        }
        fs::create_directories((dir_.path() / relative).parent_path());
        ASSERT_EQ(savePng(s, dir_ / relative), 0);
        SDL_FreeSurface(s);
    }

    TempFolder dir_;
    std::optional<XvfbServer> server_;
    std::list<ScopedEnv> env_;
};

TEST_P(ConversionRun, EndsWithItsExitCode) {
    const RunCase& c = std::get<0>(GetParam());
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "-basedir:" + dir_.path().string());
    const ProcessResult r = runProcess(VELMORA_EXE, args, dir_.path().string(), 60);
    ASSERT_FALSE(r.timedOut) << "the conversion did not end the process";
    EXPECT_EQ(r.signal, 0) << r.output;
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    if (c.output.empty()) {
        EXPECT_EQ(r.output.find("ERROR"), std::string::npos) << r.output;
    } else {
        EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
    }
    EXPECT_FALSE(fs::exists(dir_.path() / "crash.log"));
    const std::string log = TempFolder::read(dir_ / "run.log");
    EXPECT_EQ(log.find("Starting VOK loop"), std::string::npos) << "the interface was started";
    if (!c.written.empty()) {
        VlReadResult image;
        EXPECT_TRUE(readVlFile(dir_ / c.written, 256, image, "test")) << log;
    }
    for (const char* name : {"images/odd_8x8.vl", "images/bad.vl", "images/none.vl"})
        EXPECT_FALSE(fs::exists(dir_.path() / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConversionRun,
    ::testing::Combine(
        ::testing::Values(
            RunCase{"Text", {"-txt2vl:logo"}, 0, "", "images/logo.vl"},
            RunCase{"Png", {"-png2vl:tiles_8x8"}, 0, "", "images/tiles_8x8.vl"},
            RunCase{"PngUniqueGlyphs", {"-png2vl:tiles_8x8.png", "-uniqueGlyphs"}, 0, "", "images/tiles_8x8.vl"},
            RunCase{"TextMissing", {"-txt2vl:none"}, 1, "ERROR: Unable to open images/none.txt, quitting | txt2vl()",
                    ""},
            RunCase{"PngMissing", {"-png2vl:none"}, 1, "ERROR: Unable to open images/none.png, quitting | png2vl()",
                    ""},
            RunCase{"PngUndecodable", {"-png2vl:bad"}, 1, "ERROR: Unable to decode images/bad.png as PNG", ""},
            RunCase{"PngSize", {"-png2vl:odd_8x8"}, 1,
                    "ERROR: \"odd_8x8.png\" image dimensions are not a multiple of filename-specified character "
                    "size (8x8) | png2vl()",
                    ""}),
        ::testing::Bool()),
    [](const auto& tc) {
        return std::string(std::get<0>(tc.param).name) + (std::get<1>(tc.param) ? "WithDisplay" : "Headless");
    });

TEST(AnsiLibraryRun, AStartListsTheAnsiFiles) {
    TempFolder dir;
    for (const char* folder : {"data", "vok"})
        fs::copy(fs::path(VELMORA_SOURCE_DIR) / folder, dir.path() / folder, fs::copy_options::recursive);
    dir.write("images/first.ans", "\x1b[1;33mfirst\r\n");
    dir.write("images/sub/second.ANS", "\x1b[44msecond\n\x1aSAUCE00");
    dir.write("images/movie.ans", "\x1b[2Jframe");
    ScopedEnv video("SDL_VIDEODRIVER", std::optional<std::string>("dummy"));
    ScopedEnv audio("SDL_AUDIODRIVER", std::optional<std::string>("dummy"));
    const ProcessResult r =
        runProcess(VELMORA_EXE, {"-basedir:" + dir.path().string(), "-exportAll"}, dir.path().string(), 60);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string log = TempFolder::read(dir / "run.log");
    // The start-up entry, first and second; the animation is left out.
    EXPECT_NE(log.find("Found 3 images:"), std::string::npos) << log;
    EXPECT_NE(log.find("Suspected animated .ans file, aborting | CPathButton::initAnsImport()"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.path() / "images/first.vl"));
    EXPECT_TRUE(fs::exists(dir.path() / "images/sub/second.vl"));
    EXPECT_FALSE(fs::exists(dir.path() / "images/movie.vl"));
    EXPECT_TRUE(fs::exists(dir.path() / "images/first.png"));
    EXPECT_TRUE(fs::exists(dir.path() / "images/second.png"));
}

}  // namespace
