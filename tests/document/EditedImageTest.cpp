// The edited image: layers and their flags, switching images, saving and autosave.
#include "app/document/EditedImage.h"

#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// Tests every cell with isTransparent. An empty grid also passes, because all_of is true for an
// empty range, so a check that needs real cells has to confirm the size or the layer count as
// well.
bool allTransparent(const ImageGrid& grid) {
    return std::all_of(grid.cells().begin(), grid.cells().end(), [](const ImageCell& c) { return c.isTransparent(); });
}

// Fixture with one settings object that the image and the entries share. Some tests change a
// setting after the image exists and expect the change to count, so settings must outlive both.
// Messages from the image collect in messages, in order.
class EditedImageTest : public ::testing::Test {
protected:
    TempFolder dir;
    CapturedLog log;
    DocumentSettings settings;
    std::vector<std::string> messages;

    // Settings that matter at construction, such as the background and the autosave period, must
    // be set before this call. The time in now is where the first autosave period starts.
    std::unique_ptr<EditedImage> makeArt(int width = 5, int height = 3, std::uint32_t now = 0) {
        auto art = std::make_unique<EditedImage>(settings, width, height, now);
        // The callback captures the fixture, so the image must not report anything after the
        // fixture is gone. A quiet save is recognised by messages not growing.
        art->setMessageLine([this](const std::string& text) { messages.push_back(text); });
        return art;
    }
    // One changed cell, recorded as a tool does.
    static void draw(EditedImage& art, int x, int y, int glyph) {
        // The record takes the old cell, so it has to be made before the cell is overwritten. Made
        // afterwards, it would hold the new glyph and undo would restore nothing.
        art.history().actionChangedCell({x, y, art.activeLayerGrid().at(x, y), art.activeLayer()});
        art.activeLayerGrid().at(x, y) = cellOf(glyph, {1, 2, 3}, {4, 5, 6});
        // Closes the action, so that two calls of draw are two separate undo steps.
        art.history().actionComplete();
    }
    // Copies the layers by value. The result is a snapshot that later drawing or switching cannot
    // change, which is what lets it serve as the expected state.
    std::vector<ImageGrid> layersOf(const EditedImage& art) {
        std::vector<ImageGrid> out;
        for (int i = 0; i < art.layerCount(); ++i) out.push_back(art.layer(i));
        return out;
    }
    // Reads the file back from disk and compares all layers, so it fails both for a file that
    // cannot be read and for one with other content.
    bool fileHolds(const std::string& path, const std::vector<ImageGrid>& image) {
        VlReadResult read;
        return readVlFile(path, 256, read, "Test::read()") && read.layers == image;
    }
};

TEST_F(EditedImageTest, NewImageWithTheKeyBackgroundIsTransparent) {
    auto art = makeArt();
    EXPECT_EQ(art->layerCount(), 1);
    EXPECT_TRUE(allTransparent(art->layer(0)));
    // Cell (4, 2) is the last one of a 5 x 3 image, so the fill is checked up to its far corner.
    EXPECT_EQ(art->layer(0).at(4, 2), (ImageCell{32, kCellBlack, kCellKey}));
    ImageGrid composed;
    art->composeInto(composed);
    EXPECT_TRUE(allTransparent(composed));
    EXPECT_EQ(art->preview().width(), 5);
    // A deadline of 0 means that no autosave is scheduled.
    EXPECT_EQ(art->autosaveDue(), 0u);
}

TEST_F(EditedImageTest, LaterLayersStartTransparentWhateverTheBackground) {
    settings.defaultImageBackground = {0, 0, 128};
    auto art = makeArt();
    // The configured colour is not the key colour, so the first layer starts opaque here.
    EXPECT_EQ(art->layer(0).at(0, 0).back, (CellRgb{0, 0, 128}));
    art->insertLayer(1);
    // Inserting at 0 pushes the existing layers up: the original moves from index 0 to 1, and the
    // layer inserted just before from 1 to 2. The checks below look for the blue background at
    // index 1 for that reason.
    art->insertLayer(0);
    EXPECT_TRUE(allTransparent(art->layer(0)));
    EXPECT_TRUE(allTransparent(art->layer(2)));
    EXPECT_EQ(art->layer(1).at(0, 0).back, (CellRgb{0, 0, 128}));
}

TEST_F(EditedImageTest, MoveLayerRotatesWithItsFlags) {
    auto art = makeArt();
    for (int i = 1; i < 4; ++i) art->insertLayer(i);
    // Each layer gets its own letter in the corner cell, so the order of the layers can be read as
    // a string, bottom index first.
    for (int i = 0; i < 4; ++i) art->layer(i).at(0, 0).glyph = 'A' + i;
    art->setLayerHidden(0, true);
    art->setLayerLocked(1, true);
    // The layer is taken out and put in at the target index, and those between move down by one. A
    // goes from 0 to 3 with its hidden flag, and B goes from 1 to 0 with its lock.
    art->moveLayer(0, 3);
    auto glyphs = [&] {
        std::string s;
        for (int i = 0; i < art->layerCount(); ++i) s += static_cast<char>(art->layer(i).at(0, 0).glyph);
        return s;
    };
    EXPECT_EQ(glyphs(), "BCDA");
    EXPECT_TRUE(art->isLayerHidden(3));
    EXPECT_TRUE(art->isLayerLocked(0));
    // The opposite move must restore both the order and the flags, which a plain exchange of
    // layers 0 and 3 would also do. The check on "BCDA" above is what tells a rotation from an
    // exchange.
    art->moveLayer(3, 0);
    EXPECT_EQ(glyphs(), "ABCD");
    EXPECT_TRUE(art->isLayerHidden(0));
}

TEST_F(EditedImageTest, CompositionSkipsHiddenAndTransparentCells) {
    auto art = makeArt(2, 1);
    art->layer(0).at(0, 0) = cellOf('a', {1, 1, 1}, {2, 2, 2});
    art->layer(0).at(1, 0) = cellOf('b', {1, 1, 1}, {2, 2, 2});
    art->insertLayer(1);
    // Cell (0, 0) of the new layer stays transparent, so 'a' shows through it, while 'c' covers
    // 'b' in the other column.
    art->layer(1).at(1, 0) = cellOf('c', {3, 3, 3}, {4, 4, 4});
    ImageGrid composed;
    art->composeInto(composed);
    EXPECT_EQ(composed.at(0, 0).glyph, 'a');
    EXPECT_EQ(composed.at(1, 0).glyph, 'c');
    art->setLayerHidden(1, true);
    // The same grid is composed into again, so the former 'c' must be overwritten and not merely
    // left alone.
    art->composeInto(composed);
    EXPECT_EQ(composed.at(1, 0).glyph, 'b');
}

TEST_F(EditedImageTest, SwitchingAwayAndBackRestoresTheImageButNotItsLocks) {
    auto art = makeArt(5, 3);
    ImageEntry a((dir / "a.vl"), settings, false);  // the start-up entry: its history is the art's
    art->insertLayer(1);
    art->insertLayer(2);
    art->layer(2).at(1, 1).glyph = 'Z';
    art->setActiveLayer(2);
    draw(*art, 0, 0, 'q');
    art->setLayerHidden(1, true);
    art->setLayerLocked(0, true);
    const auto aLayers = layersOf(*art);
    // The address is kept to show that the history object itself moves to the entry and back. A
    // copy with equal content would fail the pointer checks. The pointer stays usable because
    // ownership passes on and the object is not destroyed.
    const UndoHistory* aHistory = &art->history();

    ImageEntry b((dir / "b.vl"), settings);
    // The parked image is 7 wide and 2 high with two layers. Its size differs from the 5 x 3 image
    // being edited, so the preview must be resized by the switch.
    b.parkedLayers = patternImage(7, 2, 2);
    b.parkedActiveLayer = 1;
    b.parkedHidden[0] = true;
    const UndoHistory* bHistory = b.parkedUndo.get();

    a.parkedOffset = {3, -2};  // kept by the browser before the switch
    // Parks the edited state in the first entry and takes over the parked state of the second. The
    // second is left without layers or history, since the image now holds them.
    art->swap(a, b);
    EXPECT_EQ(layersOf(*art), patternImage(7, 2, 2));
    EXPECT_EQ(art->activeLayer(), 1);
    EXPECT_TRUE(art->isLayerHidden(0));
    EXPECT_EQ(&art->history(), bHistory);
    EXPECT_EQ(art->preview().width(), 7);
    EXPECT_EQ(art->preview().height(), 2);
    EXPECT_TRUE(b.parkedLayers.empty());
    EXPECT_EQ(b.parkedUndo, nullptr);
    EXPECT_EQ(a.parkedLayers, aLayers);
    EXPECT_EQ(a.parkedUndo.get(), aHistory);
    // The history passed in is now that of the other image and has no changes. The stroke can
    // therefore be found only in the history parked in this entry, which must take precedence.
    EXPECT_TRUE(a.hasUnsavedChanges(art->history()));
    // This entry has no parked history any more, so the answer comes from the history passed in.
    EXPECT_FALSE(b.hasUnsavedChanges(art->history()));

    art->swap(b, a);
    EXPECT_EQ(layersOf(*art), aLayers);
    EXPECT_EQ(art->activeLayer(), 2);
    EXPECT_EQ(&art->history(), aHistory);
    EXPECT_FALSE(art->isLayerHidden(0));
    EXPECT_TRUE(art->isLayerHidden(1));
    // Layer 0 was locked before the switch. Locks are not parked with the image, unlike the hidden
    // flags, so they are gone on return.
    EXPECT_FALSE(art->isLayerLocked(0));
    EXPECT_EQ(a.parkedOffset, (CanvasOffset{3, -2}));
    // Flags parked on the way out must be those of the image that leaves, not those of the one
    // that comes in, which has layer 1 hidden.
    EXPECT_TRUE(b.parkedHidden[0]);
    EXPECT_FALSE(b.parkedHidden[1]);
    // The history came back whole: undoing the stroke works on the restored layers.
    art->history().undo(*art);
    // The stroke put 'q' over a blank cell of layer 2, so undo must bring back the space, 32.
    EXPECT_EQ(art->layer(2).at(0, 0).glyph, 32);
}

TEST_F(EditedImageTest, SwitchingToTheSameEntryKeepsEverythingButLocks) {
    auto art = makeArt();
    ImageEntry a((dir / "a.vl"), settings, false);
    art->insertLayer(1);
    art->setActiveLayer(1);
    art->setLayerHidden(0, true);
    art->setLayerLocked(1, true);
    const auto layers = layersOf(*art);
    // With one entry on both sides, the state is parked and taken back from the same object. The
    // order matters: taking before parking would find no layers.
    art->swap(a, a);
    EXPECT_EQ(layersOf(*art), layers);
    EXPECT_EQ(art->activeLayer(), 1);
    EXPECT_TRUE(art->isLayerHidden(0));
    EXPECT_FALSE(art->isLayerLocked(1));
    // The layers must not stay behind in the entry, because the next switch away from it would
    // then be fatal.
    EXPECT_TRUE(a.parkedLayers.empty());
}

TEST_F(EditedImageTest, SwapIntoAnEntryHoldingLayersIsFatal) {
    // The child process of the death test starts the test binary again and does not continue from
    // a fork, which suits a program that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto art = makeArt();
    ImageEntry a((dir / "a.vl"), settings);
    // Parking over layers that are already there would lose them, so the entry being left has to
    // be empty. The entry being opened does hold an image, as it should, which leaves this as the
    // one broken condition.
    a.parkBlankImage(2, 2);
    ImageEntry b((dir / "b.vl"), settings);
    b.parkBlankImage(2, 2);
    EXPECT_EXIT(art->swap(a, b), ::testing::ExitedWithCode(1), "");
}

TEST_F(EditedImageTest, SaveWritesMarksSavedAndSaysSo) {
    auto art = makeArt();
    ImageEntry entry((dir / "cat.vl"), settings, false);
    draw(*art, 1, 1, 'x');
    // Confirms that there is something to save. Without it, the later check for no unsaved changes
    // could pass with nothing done.
    ASSERT_TRUE(art->history().hasUnsavedProgress());
    EXPECT_TRUE(art->save(entry, false));
    EXPECT_EQ(messages, std::vector<std::string>{"Saved " + (dir / "cat.vl")});
    EXPECT_FALSE(entry.hasUnsavedChanges(art->history()));
    EXPECT_TRUE(fileHolds((dir / "cat.vl"), layersOf(*art)));

    // A second change makes the file on disk outdated, so the following file check proves that the
    // quiet save really wrote.
    draw(*art, 2, 1, 'y');
    EXPECT_TRUE(art->save(entry, true));
    EXPECT_EQ(messages.size(), 1u);  // quiet
    EXPECT_TRUE(fileHolds((dir / "cat.vl"), layersOf(*art)));
}

TEST_F(EditedImageTest, OutOfRangeGlyphsRefuseTheSave) {
    auto art = makeArt();
    ImageEntry entry((dir / "wide.vl"), settings, false);
    // The cells of the image itself are ordinary. The flag on the entry alone must refuse the
    // save, since the loaded cells no longer show which glyphs were replaced by spaces.
    entry.outOfRangeGlyphs = true;
    EXPECT_FALSE(art->save(entry, false));
    EXPECT_EQ(messages, std::vector<std::string>{"Unable to save this image. See manual for explanation of optional "
                                                 "override via noSaveForOutOfBoundsGlyphs"});
    // The quiet form refuses as well and drops the message, so the count stays at 1.
    EXPECT_FALSE(art->save(entry, true));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists((dir / "wide.vl")));
    // The image was built with the setting on. The save succeeding now shows that the setting is
    // looked up when saving, not fixed at construction.
    settings.noSaveForOutOfBoundsGlyphs = false;
    EXPECT_TRUE(art->save(entry, true));
}

TEST_F(EditedImageTest, SavingAnUnnamedImageIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto art = makeArt();
    // The file name alone makes the image unnamed. A caller has to give it another name before it
    // calls save.
    ImageEntry entry((dir / "unnamed.vl"), settings, false);
    EXPECT_EXIT(art->save(entry, false), ::testing::ExitedWithCode(1), "");
}

// A save that cannot complete: the old file stays, the image stays unsaved, and the user is told.
// Runs in a child process that returns a code for the first expectation that failed.
int failedSaveKeepsEverything(EditedImage& art, ImageEntry& entry,
                              const std::vector<ImageGrid>& old, CapturedLog& log, std::vector<std::string>& messages) {
    if (art.save(entry, false)) return 10;
    if (!art.history().hasUnsavedProgress()) return 11;
    // The failure must be the latest message, so an earlier one cannot satisfy the check.
    if (messages.empty() || messages.back().find("NOT saved") == std::string::npos) return 12;
    if (log.lastAt(JLog::ERROR).find(" | CArt::save()") == std::string::npos) return 13;
    VlReadResult read;
    // Reading the old content back shows that the failed save neither truncated nor replaced the
    // file. Codes from 10 up come from this helper, codes from 20 up from a test's own setup.
    if (!readVlFile(entry.imagePath, 256, read, "Test::read()") || read.layers != old) return 14;
    return 0;
}

TEST_F(EditedImageTest, SaveOntoAFullDiskKeepsTheOldFileAndTheImageUnsaved) {
    const auto old = patternImage(5, 3, 1);
    const std::string path = (dir / "cat.vl");
    ImageEntry entry(path, settings, false);
    auto art = makeArt(120, 100);
    // Noise compresses badly, so 12000 cells of it give a file too large for the 64k disk. A
    // regular pattern could shrink enough to fit, and the save would then succeed.
    const auto noise = noiseImage(120, 100, 1, 3);
    art->layer(0) = noise[0];
    draw(*art, 0, 0, 'n');
    const int code = inPrivateTmpfs(dir.path(), "size=64k", [&] {
        // The old file has to be written inside the private mount, which hides whatever the folder
        // held before.
        if (!writeVlFile(path, old, "Test::write()")) return 20;
        return failedSaveKeepsEverything(*art, entry, old, log, messages);
    });
    if (code == kNoNamespace) {
        // Without a private tmpfs, a file size limit gives the same failure for any user.
        ASSERT_TRUE(writeVlFile(path, old, "Test::write()"));
        // The old file is written before the limit applies and the failing save after it, so the
        // limit hits just the new data.
        EXPECT_EQ(withFileSizeLimit(16 * 1024,
                                    [&] { return failedSaveKeepsEverything(*art, entry, old, log, messages); }),
                  0);
        return;
    }
    EXPECT_EQ(code, 0);
}

TEST_F(EditedImageTest, SaveIntoAReadOnlyFolderKeepsTheOldFileAndTheImageUnsaved) {
    const auto old = patternImage(5, 3, 1);
    const std::string path = (dir / "cat.vl");
    ImageEntry entry(path, settings, false);
    auto art = makeArt();
    draw(*art, 0, 0, 'n');
    const int code = inPrivateTmpfs(dir.path(), "size=1m", [&] {
        if (!writeVlFile(path, old, "Test::write()")) return 20;
        // The remount comes after the old file is written. A read-only mount refuses writes to
        // root too, which permission bits would not, so the result does not depend on who runs the
        // tests.
        if (::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 21;
        return failedSaveKeepsEverything(*art, entry, old, log, messages);
    });
    if (code == kNoNamespace) GTEST_SKIP() << "no private mount namespace here to mount a read-only tmpfs";
    EXPECT_EQ(code, 0);
}

TEST_F(EditedImageTest, AutosaveOffNeverSaves) {
    auto art = makeArt();
    ImageEntry entry((dir / "cat.vl"), settings, false);
    draw(*art, 0, 0, 'x');
    // Calls update at 0, 30000 and so on up to 570000, with an unsaved change present throughout.
    for (std::uint32_t t = 0; t < 10 * 60000; t += 30000) art->update(entry, t, false);
    EXPECT_FALSE(std::filesystem::exists(entry.imagePath));
    EXPECT_EQ(art->autosaveDue(), 0u);
}

TEST_F(EditedImageTest, AutosaveSavesChangedNamedImagesOncePerPeriod) {
    // Must be set before makeArt, because the first deadline is computed there. The unit is
    // minutes: 1000 + 1 * 60000 gives 61000.
    settings.autosaveFrequency = 1;
    auto art = makeArt(5, 3, 1000);
    EXPECT_EQ(art->autosaveDue(), 61000u);
    ImageEntry entry((dir / "cat.vl"), settings, false);

    art->update(entry, 61000, false);  // unchanged: nothing written, next check a minute later
    EXPECT_FALSE(std::filesystem::exists(entry.imagePath));
    EXPECT_EQ(art->autosaveDue(), 121000u);

    draw(*art, 0, 0, 'x');
    // One second before the deadline of 121000, so the change has to wait.
    art->update(entry, 120000, false);
    EXPECT_FALSE(std::filesystem::exists(entry.imagePath));
    art->update(entry, 121000, true);  // no autosave in the middle of a drag
    EXPECT_FALSE(std::filesystem::exists(entry.imagePath));
    // The drag did not move the deadline, so the first update after it saves at once.
    art->update(entry, 121014, false);
    EXPECT_TRUE(fileHolds(entry.imagePath, layersOf(*art)));
    EXPECT_FALSE(art->history().hasUnsavedProgress());
    // The next period counts from the time of the save, 121014 + 60000, and not from the missed
    // deadline of 121000.
    EXPECT_EQ(art->autosaveDue(), 181014u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(EditedImageTest, AutosaveWaitsWhileUnnamedOrOutOfRange) {
    settings.autosaveFrequency = 2;
    auto art = makeArt();
    draw(*art, 0, 0, 'x');
    ImageEntry unnamed((dir / "unnamed.vl"), settings, false);
    art->update(unnamed, 200000, false);
    // The deadline has passed but is kept at 120000 and not moved on. An image that gets a name is
    // thus saved by its next update, without waiting another two minutes.
    EXPECT_EQ(art->autosaveDue(), 120000u);
    ImageEntry wide((dir / "wide.vl"), settings, false);
    wide.outOfRangeGlyphs = true;
    art->update(wide, 200000, false);
    EXPECT_EQ(art->autosaveDue(), 120000u);
    EXPECT_FALSE(std::filesystem::exists(wide.imagePath));
    EXPECT_TRUE(messages.empty());
}

TEST_F(EditedImageTest, ResizeKeepsTheTopLeftAndFillsLayerOne) {
    settings.defaultImageBackground = {9, 9, 9};
    auto art = makeArt(10, 10);
    art->insertLayer(1);
    // Column 4 is the last one kept at width 5, and row 9 is the last row of the old height. The
    // cell sits right at the corner of the part that survives.
    art->layer(0).at(4, 9) = cellOf('k', {1, 1, 1}, {2, 2, 2});
    art->layer(0).at(3, 3).back = kCellKey;
    // Shrinks one dimension and grows the other in a single call, so cutting and filling are both
    // covered.
    art->resizeImage(5, 12);
    EXPECT_EQ(art->width(), 5);
    EXPECT_EQ(art->height(), 12);
    EXPECT_EQ(art->preview().height(), 12);
    EXPECT_EQ(art->layer(0).at(4, 9).glyph, 'k');
    EXPECT_EQ(art->layer(0).at(4, 11).back, (CellRgb{9, 9, 9}));
    EXPECT_EQ(art->layer(0).at(3, 3).back, (CellRgb{9, 9, 9}));  // transparent cells take the background
    // The new rows of upper layers take the transparent cell and not the background, which would
    // cover the layers below.
    EXPECT_TRUE(allTransparent(art->layer(1)));
}

TEST_F(EditedImageTest, UndoReplaysLayerRecordsOnTheImage) {
    auto art = makeArt();
    // Opens an action that the next two records share. The caller makes each change itself, and
    // the history just notes it.
    art->history().beginAction();
    art->insertLayer(1);
    art->history().actionChangedLayer(UndoHistory::LAYER_NEW, 1);
    art->setActiveLayer(1);
    // The record carries the old active layer, 0, and then the new one, 1, so it can be replayed
    // in both directions.
    art->history().actionChangedLayer(UndoHistory::LAYER_ACTIVE, 0, 1);
    art->history().beginAction();
    art->setLayerHidden(0, true);
    art->history().actionChangedLayer(UndoHistory::LAYER_HIDE, 0);
    art->history().undo(*art);
    EXPECT_FALSE(art->isLayerHidden(0));
    // One undo takes back both records of the first action: layer 0 becomes active again and the
    // added layer disappears.
    art->history().undo(*art);
    EXPECT_EQ(art->layerCount(), 1);
    EXPECT_EQ(art->activeLayer(), 0);
    // Redo has to add the layer before making it active, the order in which they were recorded,
    // because index 1 does not exist until then.
    art->history().redo(*art);
    EXPECT_EQ(art->layerCount(), 2);
    EXPECT_EQ(art->activeLayer(), 1);
    EXPECT_TRUE(allTransparent(art->layer(1)));
}

}  // namespace
