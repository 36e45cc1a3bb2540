// The program's image library: its reload of image files, and the program object building it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "app/document/VlFormat.h"
#include "app/shell/Config.h"
#include "app/shell/ImageLibrary.h"
#include "tests/browser/BrowserTestSupport.h"
#include "tests/shell/ProgramWindow.h"
#include "tests/support/EngineFixture.h"

namespace fs = std::filesystem;

namespace {

// Builds a library over a few small image files, changes the files on disk and checks what
// reload() keeps and what it picks up. The test opens entries and collapses a folder first, so
// there is a current image, a previous one and a fold state to bring back. Entries are looked up
// by name after each reload instead of being kept as pointers.
class Reload : public EngineFixture {
protected:
    SavedConfig savedConfig_;

    void SetUp() override {
        EngineFixture::SetUp();
        // Config is one shared instance, so these values have to be in place before a test
        // constructs its ImageLibrary.
        Config& c = Config::instance();
        c.baseImagePath = "images";
        c.ignorePath.clear();
        c.canvasWidth = 20;
        c.canvasHeight = 15;
        c.browserScrollRate = 3;
        c.confirmUnsavedChanges = true;
        c.exportsToBase = false;
        c.defaultImageWidth = 6;
        c.defaultImageHeight = 4;
        c.undoHistory = 100;
        c.autosaveFrequency = 0;
    }
    void TearDown() override {
        // The library was built on root(), so it is destroyed before the base fixture tears down.
        library_.reset();
        EngineFixture::TearDown();
    }
    void writeImage(const std::string& path, int glyph) {
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(writeVlFile(path, browsertest::makeImage(3, 2, glyph), "test"));
    }
    // Returns the first entry with that name, or null if there is none. Folders carry a trailing
    // slash, as in "sub/".
    CPathButton* entry(const std::string& name) {
        for (CPathButton* e : library_->images().entries) {
            if (e->imageName() == name) return e;
        }
        return nullptr;
    }

    std::unique_ptr<ImageLibrary> library_;
};

TEST_F(Reload, RescansAndBringsBackFoldersCurrentAndPrevious) {
    writeImage("images/a.vl", 70);
    writeImage("images/sub/b.vl", 71);
    writeImage("images/sub/c.vl", 72);
    library_ = std::make_unique<ImageLibrary>(&root(), 0, 3);
    std::vector<std::string> shown;
    library_->host().showMessage = [&](const std::string& t) { shown.push_back(t); };
    CArt& art = library_->ensureArt();
    CImages* images = &library_->images();
    // The order sets the history: opening b and then a makes a the current entry and b the
    // previous one.
    images->openEntry(entry("b"));
    images->openEntry(entry("a"));
    entry("sub/")->toggleFolderCollapse();
    // Written after the library was built, so only the reload can find it.
    writeImage("images/new.vl", 73);

    library_->reload();
    images = &library_->images();
    // The three files and one further entry made 4 before, so new.vl brings the total to 5 (+1);
    // deleting it later gives 4 (-1).
    EXPECT_EQ(shown.back(), "Loaded 5 images (+1)");
    EXPECT_EQ(shown[shown.size() - 2], "Reloading image files...");
    EXPECT_EQ(images->current()->imageName(), "a");
    // art was obtained before the reload, so this also requires the same canvas object to remain
    // in use, holding the glyph 70 written into a.vl.
    EXPECT_EQ(art.layer(0)->getGlyph(0, 0), 70);
    // previousEntry is an index and is negative when there is no previous entry, so it is checked
    // before entryAt() uses it.
    ASSERT_GE(images->list().previousEntry, 0);
    EXPECT_EQ(images->entryAt(images->list().previousEntry)->imageName(), "b");
    EXPECT_TRUE(entry("sub/")->row.collapsed);
    EXPECT_TRUE(entry("c")->row.hiddenByCollapse);
    EXPECT_NE(entry("new"), nullptr);

    fs::remove("images/new.vl");
    library_->reload();
    EXPECT_EQ(shown.back(), "Loaded 4 images (-1)");
}

}  // namespace
