// The batch actions of the real executable on libraries that hold hostile files: "-exportAll" over
// entries that cannot be read, and "-open:" of an image that exists but is damaged, or does not exist.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/document/VlFormat.h"
#include "tests/support/RunProcess.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class BatchRun : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"data", "vok"}) {
            fs::copy(fs::path(VELMORA_SOURCE_DIR) / folder, dir_ / folder, fs::copy_options::recursive);
        }
        dir_.mkdir("images");
    }
    ProcessResult run(std::vector<std::string> args) {
        args.insert(args.begin(), "-basedir:" + dir_.path().string());
        return runProcess(VELMORA_EXE, args, dir_.path().string(), 90);
    }
    // An image of varied cells, so that its file is several kilobytes long.
    std::string writeImage(const std::string& name, int w = 60, int h = 60) {
        ImageLayer layer(w, h, blankImageCell(colorBlack));
        unsigned state = 7;
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                state = state * 1103515245u + 12345u;
                layer(x, y) = imageCell(static_cast<std::int32_t>(state >> 24),
                                        XColor(static_cast<int>(state >> 8) & 255, 10, 20),
                                        XColor(30, static_cast<int>(state >> 16) & 255, 40));
            }
        }
        const std::string path = dir_ / ("images/" + name);
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_TRUE(writeVlFile(path, std::vector<ImageLayer>{layer}, "Test::writeImage()"));
        return path;
    }
    std::string log() const { return TempFolder::read(dir_ / "run.log"); }

    TempFolder dir_;
};

TEST_F(BatchRun, ExportAllSkipsHostileEntriesAndExportsEveryGoodImage) {
    writeImage("good.vl");
    writeImage("deep/inner.vl", 8, 3);
    dir_.mkdir("images/empty");
    std::string tall;
    for (int i = 0; i < 2501; ++i) tall += "x\r\n";
    dir_.write("images/tall.ans", tall);
    const std::string whole = TempFolder::read(writeImage("cut.vl"));
    dir_.write("images/cut.vl", whole.substr(0, whole.size() / 2));
    std::string forged(16, '\0');
    const std::int32_t header[4] = {-1, 1, 100000, 100000};
    std::memcpy(forged.data(), header, sizeof header);
    dir_.write("images/forged.vl", forged);

    const ProcessResult r = run({"-exportAll"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, 0) << r.output;
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir_ / "images/good.png")) << log();
    // Exports go to the base folder by default, subfolders included.
    EXPECT_TRUE(fs::exists(dir_ / "images/inner.png")) << log();
    for (const char* never : {"images/cut.png", "images/forged.png", "images/tall.png", "images/tall.vl"}) {
        EXPECT_FALSE(fs::exists(dir_ / never)) << never;
    }
    // The import of the tall picture is refused rather than written as a file no reader accepts.
    EXPECT_NE(log().find("Image taller than 2500 rows, ignoring: images/tall.ans"), std::string::npos) << log();
    EXPECT_NE(log().find("PNG conversion complete!"), std::string::npos);
}

TEST_F(BatchRun, OpenOfADamagedImageFailsAndKeepsTheFile) {
    const std::string whole = TempFolder::read(writeImage("art.vl"));
    ASSERT_GT(whole.size(), 2000u);
    const std::string cut = whole.substr(0, 2000);
    dir_.write("images/art.vl", cut);
    for (const std::string value : {"art", "art.vl"}) {
        SCOPED_TRACE(value);
        const ProcessResult r = run({"-open:" + value, "-export:art"});
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_EQ(TempFolder::read(dir_ / "images/art.vl"), cut);
        EXPECT_NE(log().find("E=0"), std::string::npos);
        EXPECT_NE(log().find("Unable to open images/art.vl: the file exists but cannot be read"), std::string::npos)
            << log();
        EXPECT_EQ(log().find("Created ["), std::string::npos) << log();
        EXPECT_FALSE(fs::exists(dir_ / "images/art.png"));
    }
}

TEST_F(BatchRun, OpenOfANewNameCreatesAndOpensIt) {
    writeImage("other.vl", 4, 4);
    const ProcessResult r = run({"-open:fresh", "-export:other"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir_ / "images/fresh.vl"));
    const std::string text = log();
    const auto created = text.find("Created [images/fresh]");
    ASSERT_NE(created, std::string::npos) << text;
    EXPECT_NE(text.find("Opened [fresh]", created), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(dir_ / "images/other.png"));
}

}  // namespace
