// File actions of the image panel through real clicks: duplicate, rename, delete, new image, folder
// export, latest image and reload, with the files they write and remove.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/browser/CImageLongname.h"
#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "tests/browser/BrowserTestSupport.h"

namespace fs = std::filesystem;
using browsertest::BrowserUi;
using Names = std::vector<std::string>;

namespace {

class FileActions : public BrowserUi {
protected:
    void duplicate(const std::string& name) { click(entry(name), KMOD_SHIFT); }
    bool onDisk(const std::string& path) const { return fs::exists(path); }
};

TEST_F(FileActions, DuplicatesTakeTheNextFreeNumber) {
    writeImage("images/foo.vl", 80);
    writeImage("images/foo7.vl");
    writeImage("images/a007.vl");
    scan();
    duplicate("foo");
    EXPECT_EQ(currentName(), "foo2");
    EXPECT_EQ(indexOfName("foo2"), indexOfName("foo") + 1);
    EXPECT_TRUE(onDisk("images/foo2.vl"));
    EXPECT_EQ(browsertest::firstGlyph(art.layers), 80);  // the copy is the edited image
    EXPECT_EQ(art.shown.back(), "Image duplicated, rename?");
    EXPECT_TRUE(art.dialogOpen);
    EXPECT_EQ(art.dialogText, "foo2");
    EXPECT_TRUE(art.dialogByDuplication);
    // Keeping a taken name after a duplication just closes the dialog; the copy keeps its name.
    EXPECT_TRUE(panel().files().nameCurrentImage("foo", true));
    EXPECT_FALSE(art.dialogOpen);
    EXPECT_EQ(currentName(), "foo2");

    duplicate("foo");
    EXPECT_EQ(currentName(), "foo3");
    duplicate("foo7");
    EXPECT_EQ(currentName(), "foo8");
    duplicate("a007");
    EXPECT_EQ(currentName(), "a8");
    for (const char* f : {"images/foo3.vl", "images/foo8.vl", "images/a8.vl"}) EXPECT_TRUE(onDisk(f)) << f;
    // The original stays parked unchanged.
    ASSERT_TRUE(entry("foo")->entry.loadParkedCells());
    EXPECT_EQ(browsertest::firstGlyph(entry("foo")->entry.parkedLayers), 80);
}

TEST_F(FileActions, RenameWritesTheNewFileAndRemovesTheOld) {
    writeImage("images/foo.vl", 90);
    writeImage("images/sub/baz.vl");
    writeImage("images/sub/taken.vl");
    scan();
    click(entry("foo"), KMOD_NONE, SDL_BUTTON_RIGHT);
    EXPECT_EQ(currentName(), "foo");
    ASSERT_TRUE(art.dialogOpen);
    EXPECT_EQ(art.dialogText, "foo");
    EXPECT_FALSE(art.dialogByDuplication);
    EXPECT_TRUE(panel().files().nameCurrentImage("bar", false));
    EXPECT_FALSE(art.dialogOpen);
    EXPECT_TRUE(onDisk("images/bar.vl"));
    EXPECT_FALSE(onDisk("images/foo.vl"));
    EXPECT_EQ(panel().current()->imagePath(), "images/bar.vl");
    EXPECT_EQ(art.shown.back(), "Saved images/bar.vl");

    // A name another entry of the folder has keeps the dialog open; so do names that would leave it.
    click(entry("baz"));
    key(SDLK_F2);
    ASSERT_TRUE(art.dialogOpen);
    EXPECT_FALSE(panel().files().nameCurrentImage("taken", false));
    EXPECT_EQ(art.shown.back(), "Image with that name already exists in same dir, change or cancel");
    EXPECT_TRUE(art.dialogOpen);
    for (const char* bad : {"../escape", "..", "sub\\x", "unnamed"}) {
        EXPECT_FALSE(panel().files().nameCurrentImage(bad, false)) << bad;
        EXPECT_TRUE(art.dialogOpen);
    }
    EXPECT_FALSE(onDisk("images/escape.vl"));
    EXPECT_TRUE(onDisk("images/sub/baz.vl"));
    // An empty text just closes the dialog.
    EXPECT_TRUE(panel().files().nameCurrentImage("", false));
    EXPECT_FALSE(art.dialogOpen);
    EXPECT_EQ(currentName(), "baz");
}

TEST_F(FileActions, NamingANewImageOnlySavesIt) {
    writeImage("images/sub/x.vl");
    scan();
    duplicate("sub/");  // shift-click on a folder: a new image inside it
    EXPECT_EQ(currentName(), "unnamed");
    EXPECT_EQ(panel().current()->imagePath(), "images/sub/unnamed.vl");
    EXPECT_EQ(panel().current()->row.depth, 2);
    EXPECT_EQ(indexOfName("sub/") + 1, panel().list().currentEntry);
    EXPECT_EQ(art.layers.front().width(), 5);  // the blank image of the library's size
    EXPECT_TRUE(panel().files().nameCurrentImage("fresh", false));
    EXPECT_TRUE(onDisk("images/sub/fresh.vl"));
    EXPECT_TRUE(onDisk("images/sub/x.vl"));
    EXPECT_EQ(currentName(), "fresh");
}

TEST_F(FileActions, DeleteOpensTheNeighbourAndKeepsTheLastImage) {
    writeImage("images/a.vl", 70);
    writeImage("images/b.vl", 71);
    writeImage("images/c.vl", 72);
    scan();
    // Listing order decides the neighbours; name them by position.
    const std::string first = panel().entryAt(1)->imageName();
    const std::string second = panel().entryAt(2)->imageName();
    const std::string third = panel().entryAt(3)->imageName();
    click(entry(first));
    click(entry(second));
    ASSERT_EQ(panel().list().previousEntry, 1);
    click(entry(second), KMOD_SHIFT | KMOD_CTRL | KMOD_ALT);
    EXPECT_EQ(currentName(), third);  // the next one below
    EXPECT_FALSE(onDisk("images/" + second + ".vl"));
    EXPECT_EQ(art.shown.back(), "Deleted " + second);
    EXPECT_EQ(names(), (Names{"unnamed", first, third}));
    EXPECT_EQ(panel().list().previousEntry, -1);  // it was the deleted entry

    click(entry(third));
    click(entry("unnamed"));
    ASSERT_EQ(panel().list().previousEntry, 2);
    click(entry(first), KMOD_SHIFT | KMOD_CTRL | KMOD_ALT);  // not the current one: indexes after it move
    EXPECT_EQ(currentName(), "unnamed");
    EXPECT_EQ(panel().list().previousEntry, 1);
    panel().files().latestImage();
    EXPECT_EQ(currentName(), third);
    click(entry(third), KMOD_SHIFT | KMOD_CTRL | KMOD_ALT);  // the last entry: the one above opens
    EXPECT_EQ(currentName(), "unnamed");
    EXPECT_EQ(names(), Names{"unnamed"});
    click(entry("unnamed"), KMOD_SHIFT | KMOD_CTRL | KMOD_ALT);
    EXPECT_EQ(art.shown.back(), "Cannot delete last image");
    EXPECT_EQ(names(), Names{"unnamed"});
    EXPECT_FALSE(panel().files().deleteImage(entry("unnamed")));
}

TEST_F(FileActions, DeletingAnUnsavedImageLeavesFilesOfTheSamePathAlone) {
    writeImage("images/a.vl");
    scan();
    panel().files().newImage(nullptr);        // images/unnamed.vl, never written
    writeImage("images/unnamed.vl");  // a file of that name that belongs to no entry
    ASSERT_EQ(panel().imageCount(), 3);
    EXPECT_TRUE(panel().files().deleteImage(panel().current()));
    EXPECT_TRUE(onDisk("images/unnamed.vl"));
}

TEST_F(FileActions, LatestImageTogglesBetweenTheLastTwo) {
    writeImage("images/a.vl");
    writeImage("images/b.vl");
    scan();
    const std::string first = panel().entryAt(1)->imageName();
    const std::string second = panel().entryAt(2)->imageName();
    click(entry(first));
    click(entry(second));
    panel().files().latestImage();
    EXPECT_EQ(currentName(), first);
    EXPECT_EQ(art.shown.back(), "Showing " + first);
    panel().files().latestImage();
    EXPECT_EQ(currentName(), second);
}

TEST_F(FileActions, FolderExportOpensEachImageOfTheFolder) {
    writeImage("images/top.vl");
    writeImage("images/sub/x.vl");
    writeImage("images/sub/y.vl");
    writeImage("images/sub/inner/z.vl");
    scan();
    click(entry("sub/"), KMOD_SHIFT, SDL_BUTTON_RIGHT);
    ASSERT_EQ(art.exported.size(), 2u);
    EXPECT_EQ(art.exported.back(), panel().current()->imagePath());
    for (const std::string& path : art.exported) EXPECT_EQ(path.rfind("images/sub/", 0), 0u) << path;
    art.exported.clear();
    click(entry("top"), KMOD_SHIFT, SDL_BUTTON_RIGHT);  // on an image: nothing
    EXPECT_TRUE(art.exported.empty());
}

TEST_F(FileActions, ReloadAsksFirstWhenImagesAreUnsaved) {
    writeImage("images/a.vl");
    scan();
    runFrames(1);
    clickCell(2, settings.panelHeight - 1);  // the "R" button
    EXPECT_EQ(art.reloads, 1);
    art.edit();
    EXPECT_EQ(panel().unsavedCount(), 1);
    runFrames(1);
    EXPECT_EQ(panel().current()->getGlyph(0, 0), '*');  // the unsaved mark
    key(SDLK_r, KMOD_SHIFT | KMOD_CTRL);
    EXPECT_EQ(art.confirmations, 1);
    EXPECT_EQ(art.reloads, 1);
    settings.confirmUnsavedChanges = false;
    key(SDLK_r, KMOD_SHIFT | KMOD_CTRL);
    EXPECT_EQ(art.reloads, 2);
}

}  // namespace
