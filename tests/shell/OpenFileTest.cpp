// Files opened from anywhere: dropped on the window (real SDL drop events through the frame loop) or
// named on the command line. A file outside the library becomes a new library image with a free name;
// the source is never written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "app/document/VlFormat.h"
#include "app/shell/CommandLine.h"
#include "app/shell/ImageLibrary.h"
#include "app/ui/CCanvas.h"
#include "tests/shell/ProgramWindow.h"
#include "tests/support/CaseName.h"

namespace fs = std::filesystem;

namespace {

using tabletest::caseName;

// One layer of 3 x 2 cells, all glyph g.
std::vector<ImageLayer> smallImage(int g) { return {ImageLayer(3, 2, imageCell(g, colorWhite, colorBlack))}; }

class OpenFile : public ProgramFixture {
protected:
    void drop(const std::string& path) {
        SDL_Event e{};
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(path.c_str());
        push(e);
        runFrames(1);
    }
    CImages& images() { return vp_->library()->images(); }
    std::string outside(const std::string& name) const {
        return (folder().path() / "elsewhere" / name).string();
    }
    std::string writeOutsideImage(const std::string& name, int glyph) {
        fs::create_directories(folder().path() / "elsewhere");
        const std::string path = outside(name);
        EXPECT_TRUE(writeVlFile(path, smallImage(glyph), "Test::write()"));
        return path;
    }
    int editedGlyph() { return vp_->canvas()->art().layer(0)->getCell(0, 0).glyph; }
    bool logged(const std::string& text) {
        for (std::size_t i = 0; i < log().count(); ++i) {
            if (log().message(i).text == text) return true;
        }
        return false;
    }
};

struct DropCase {
    const char* name;
    const char* file;      // in a folder outside the library
    const char* content;   // for the text formats; a .vl gets a 3 x 2 image of 'Q'
    const char* imported;  // the library file made, relative to the working folder
    int firstGlyph;
};

class OpenDroppedFile : public OpenFile, public ::testing::WithParamInterface<DropCase> {};

TEST_P(OpenDroppedFile, ImportsIntoTheLibraryAndLeavesTheSource) {
    const DropCase& c = GetParam();
    const std::string source = c.content == nullptr
                                   ? writeOutsideImage(c.file, 'Q')
                                   : folder().write(std::string("elsewhere/") + c.file, c.content);
    const std::string before = TempFolder::read(source);
    tapKey(SDLK_TAB);  // browse mode: the opened image is shown in paint mode
    drop(source);
    EXPECT_TRUE(fs::exists(c.imported)) << c.imported;
    EXPECT_EQ(images().currentPath(), c.imported);
    EXPECT_TRUE(vp_->program()->paintMode());
    EXPECT_EQ(editedGlyph(), c.firstGlyph);
    EXPECT_EQ(TempFolder::read(source), before);
    if (c.content == nullptr) {
        EXPECT_EQ(TempFolder::read(c.imported), before);  // the bytes as they were
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenDroppedFile,
    ::testing::Values(DropCase{"NativeImage", "art.vl", nullptr, "images/art.vl", 'Q'},
                      DropCase{"CapitalExtension", "ART.VL", nullptr, "images/ART.vl", 'Q'},
                      DropCase{"PlainText", "note.txt", "Hi\nyo\n", "images/note.vl", 'H'},
                      DropCase{"AnsiArt", "pic.ans", "\x1b[31mZ\x1b[0m\r\n", "images/pic.vl", 'Z'}),
    caseName<DropCase>);

TEST_F(OpenFile, ATakenNameGetsAFreeVariantAndNothingIsReplaced) {
    ASSERT_TRUE(writeVlFile("images/art.vl", smallImage('A'), "Test::write()"));
    const std::string kept = TempFolder::read("images/art.vl");
    const std::string source = writeOutsideImage("art.vl", 'B');
    drop(source);
    drop(source);
    EXPECT_EQ(TempFolder::read("images/art.vl"), kept);
    EXPECT_EQ(TempFolder::read("images/art2.vl"), TempFolder::read(source));
    EXPECT_EQ(images().currentPath(), "images/art3.vl");
    EXPECT_EQ(editedGlyph(), 'B');
}

TEST_F(OpenFile, AListedImageOpensWhereItIs) {
    ASSERT_TRUE(writeVlFile("images/here.vl", smallImage('H'), "Test::write()"));
    vp_->library()->reload();
    runFrames(1);
    drop((folder().path() / "images" / "here.vl").string());
    EXPECT_EQ(images().currentPath(), "images/here.vl");
    EXPECT_EQ(editedGlyph(), 'H');
    EXPECT_FALSE(fs::exists("images/here2.vl"));
}

TEST_F(OpenFile, RefusalsWriteNothingAndSayWhy) {
    const std::string edited = images().currentPath();
    drop(folder().write("elsewhere/notes.doc", "words"));
    drop(outside("missing.vl"));
    drop(folder().write("elsewhere/broken.vl", "not an image"));
    EXPECT_EQ(images().currentPath(), edited);
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator("images")) made.push_back(e.path().filename().string());
    EXPECT_TRUE(made.empty()) << made.front();
    EXPECT_TRUE(logged("Unable to open " + outside("notes.doc") +
                       ": Velmora opens .vl, .ans, .txt and .png files | LibraryImport::open()"));
    EXPECT_TRUE(logged("Unable to open " + outside("missing.vl") + ": no such file | LibraryImport::open()"));
}

// The command line's plain arguments are the files to open, in order; the program path and the
// switches are not.
TEST(OpenFileArguments, PlainArgumentsAfterTheProgramAreFiles) {
    const char* argv[] = {"velmora", "a.vl", "-showFatal", "dir/b.ans", "-basedir:/x/", "-open:c"};
    CommandLine line;
    line.parse(6, argv);
    EXPECT_EQ(line.files, (std::vector<std::string>{"a.vl", "dir/b.ans"}));
    EXPECT_TRUE(line.showFatal);
    EXPECT_EQ(line.openPath, "c.vl");
}

TEST_F(OpenFile, CommandLineFilesOpenInOrderAndTheLastIsEdited) {
    const std::string first = writeOutsideImage("one.vl", '1');
    const std::string second = folder().write("elsewhere/two.txt", "2\n");
    EXPECT_TRUE(vp_->openFile(first));
    EXPECT_TRUE(vp_->openFile(second));
    runFrames(1);
    EXPECT_TRUE(fs::exists("images/one.vl"));
    EXPECT_EQ(images().currentPath(), "images/two.vl");
    EXPECT_EQ(editedGlyph(), '2');
}

}  // namespace
