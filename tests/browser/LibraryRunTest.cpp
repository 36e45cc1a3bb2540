// The batch image actions on the real executable, started in a fresh working folder with the fixture
// fonts and no display: every run must fall back to an off-screen video driver by itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/document/ImageCells.h"
#include "app/document/VlFormat.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/PngCells.h"
#include "tests/support/PngImage.h"
#include "tests/support/RunProcess.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Unsets a variable for the scope and puts it back afterwards.
class UnsetEnv {
public:
    explicit UnsetEnv(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) saved_ = v;
        unsetenv(name);
    }
    ~UnsetEnv() {
        if (saved_) setenv(name_, saved_->c_str(), 1);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// Three layers: a full bottom layer, a middle one covering the left half, a top one covering a
// diagonal; everything else of the upper layers is transparent.
std::vector<ImageLayer> sampleImage(int w, int h, int seed) {
    std::vector<ImageLayer> layers;
    layers.emplace_back(w, h, blankImageCell());
    layers.emplace_back(w, h, blankImageCell());
    layers.emplace_back(w, h, blankImageCell());
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            layers[0](x, y) = imageCell((x * 7 + y + seed) % 200 + 33, XColor(x * 20 % 256, 90, seed),
                                        XColor(10, y * 30 % 256, 200));
            if (x < w / 2) layers[1](x, y) = imageCell(65 + y, XColor(255, 255, 0), XColor(0, 80, 0));
            if (x == y) layers[2](x, y) = imageCell(32, XColor(1, 2, 3), XColor(250, 250, 250));
        }
    }
    // A bottom cell left transparent and uncovered above exports as a space, black on black.
    layers[0](w - 1, 0) = blankImageCell();
    return layers;
}

// What an export shows: the topmost covering cell of the layers, or a black space.
XCell shownCell(const std::vector<ImageLayer>& layers, int x, int y) {
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (!isTransparent((*it)(x, y))) return (*it)(x, y);
    }
    return imageCell(32, colorBlack, colorBlack);
}

class LibraryRun : public ::testing::Test {
protected:
    void SetUp() override {
        EngineFixture::writeFixtureFonts(dir_.path().string());
        // The program object needs the skins before a batch action runs.
        fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "data/skins.zt", dir_.path() / "data/skins.zt");
        dir_.write("Velmora.cfg", "startFont=\"Fixture 8x12\"\nexportsToBase=0\n");
    }
    ProcessResult run(std::vector<std::string> args) {
        UnsetEnv driver("SDL_VIDEODRIVER");
        UnsetEnv display("DISPLAY");
        UnsetEnv wayland("WAYLAND_DISPLAY");
        args.insert(args.begin(), "-basedir:" + dir_.path().string());
        ProcessResult result = runProcess(VELMORA_EXE, args, dir_.path().string());
        log_ = TempFolder::read(dir_ / "run.log");
        return result;
    }
    void writeImage(const std::string& path, const std::vector<ImageLayer>& layers) {
        fs::create_directories((dir_.path() / path).parent_path());
        ASSERT_TRUE(writeVlFile(dir_ / path, layers, "test"));
    }
    bool logged(const std::string& line) const { return log_.find(line + "\n") != std::string::npos; }
    bool exists(const std::string& path) const { return fs::exists(dir_.path() / path); }
    // Decodes the PNG and compares every cell with the image the layers show.
    void expectPicture(const std::string& png, const std::vector<ImageLayer>& layers) {
        PngImage picture;
        ASSERT_TRUE(picture.load(dir_ / png)) << png;
        EXPECT_EQ(picture.colorType, 6);
        EXPECT_EQ(picture.bitDepth, 8);
        const int w = layers[0].width();
        const int h = layers[0].height();
        ASSERT_EQ(picture.width, w * EngineFixture::kGlyphW);
        ASSERT_EQ(picture.height, h * EngineFixture::kGlyphH);
        int wrongCells = 0;
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                const XCell c = shownCell(layers, x, y);
                // The program maps art codes to sheet images one to one.
                if (wrongCellPixels(picture, x, y, EngineFixture::kGlyphW, EngineFixture::kGlyphH, c.glyph,
                                    c.glyph == 32, c.fore, c.back) != 0) {
                    ++wrongCells;
                }
            }
        }
        EXPECT_EQ(wrongCells, 0) << png;
    }

    TempFolder dir_;
    std::string log_;
};

TEST_F(LibraryRun, CreateWritesOnlyIntoAnExistingFolder) {
    fs::create_directories(dir_.path() / "images");
    ProcessResult result = run({"-create:sub/new"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_FALSE(exists("images/sub/new.vl"));
    EXPECT_TRUE(logged("Unable to find existing specified subdirectory [images/sub/]")) << log_;
    EXPECT_TRUE(logged("No display reachable, using the offscreen video driver") ||
                logged("No display reachable, using the dummy video driver"))
        << log_;

    fs::create_directories(dir_.path() / "images/sub");
    result = run({"-create:sub/new.vl"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(logged("Attempting to create images/sub/new...")) << log_;
    EXPECT_TRUE(logged("Created [images/sub/new]")) << log_;
    VlReadResult read;
    ASSERT_TRUE(readVlFile(dir_ / "images/sub/new.vl", 256, read, "test"));
    EXPECT_EQ(read.layers.size(), 1u);

    // A second create of the same name is refused; the file stays as it is.
    result = run({"-create:sub/new"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(logged("Aborting, file exists [images/sub/new]")) << log_;
}

TEST_F(LibraryRun, CreateRefusesNamesThatLeaveTheLibrary) {
    fs::create_directories(dir_.path() / "images/sub");
    for (const char* arg :
         {"-create:../outside", "-create:sub/../../outside", "-create:sub/", "-create:unnamed"}) {
        ProcessResult result = run({arg});
        EXPECT_EQ(result.exitCode, 0) << arg << result.output;
    }
    EXPECT_FALSE(exists("outside.vl"));
    EXPECT_FALSE(exists("images/sub/.vl"));
    EXPECT_FALSE(exists("images/unnamed.vl"));
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir_.path() / "images")) {
        if (e.is_regular_file()) files.push_back(e.path().string());
    }
    EXPECT_TRUE(files.empty()) << files.front();
}

TEST_F(LibraryRun, OpenAndExportWritesThePicture) {
    const auto layers = sampleImage(9, 5, 3);
    writeImage("images/foo.vl", layers);
    ProcessResult result = run({"-open:foo", "-export:foo"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(logged("Opened [foo]")) << log_;
    EXPECT_TRUE(logged("Exported [foo]")) << log_;
    expectPicture("images/foo.png", layers);

    result = run({"-export:nothere"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(logged("Unable to find specified image [images/nothere.vl]")) << log_;
    EXPECT_FALSE(exists("images/nothere.png"));
}

TEST_F(LibraryRun, ExportAllWritesEveryListedImage) {
    const auto a = sampleImage(6, 4, 1);
    const auto b = sampleImage(7, 3, 2);
    const auto c = sampleImage(4, 4, 5);
    writeImage("images/a.vl", a);
    writeImage("images/sub/b.vl", b);
    writeImage("images/sub/deeper/c.vl", c);
    ProcessResult result = run({"-exportAll"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(logged("Outputting all top-level .vl images to PNG...")) << log_;
    EXPECT_TRUE(logged("Found 4 images:")) << log_;  // the start-up entry counts
    EXPECT_TRUE(logged("  [a]"));
    EXPECT_TRUE(logged("  [b]"));
    EXPECT_TRUE(logged("  [c]"));
    EXPECT_TRUE(logged("PNG conversion complete!"));
    // A batch run plays nothing, so it never opens the audio device.
    EXPECT_TRUE(logged("Audio not opened for a batch run | XAudio()")) << log_;
    EXPECT_EQ(log_.find("Mix_OpenAudio"), std::string::npos);
    EXPECT_FALSE(exists("images/unnamed.png"));
    expectPicture("images/a.png", a);
    expectPicture("images/sub/b.png", b);
    expectPicture("images/sub/deeper/c.png", c);
}

// Many images at once keep every worker thread busy; each picture still shows its own image.
TEST_F(LibraryRun, ExportAllOfManyImagesWritesEachPicture) {
    std::vector<std::vector<ImageLayer>> images;
    for (int i = 0; i < 40; ++i) {
        images.push_back(sampleImage(3 + i % 7, 2 + i % 5, 1 + i % 3));
        writeImage("images/many/p" + std::to_string(i) + ".vl", images.back());
    }
    ProcessResult result = run({"-exportAll"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    for (int i = 0; i < 40; ++i) expectPicture("images/many/p" + std::to_string(i) + ".png", images[i]);
}

}  // namespace
