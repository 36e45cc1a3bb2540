// The editing surface: layers and their flags, switching images, saving and autosave.
#include <gtest/gtest.h>

#include "app/document/CArt.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/EngineFixture.h"

using namespace doctest;

namespace {

// Tests run against a real CArt built on a parent Console, checking its layers, its undo history,
// the files it writes and the messages it sends. Tests edit cells directly through layer consoles
// and record the change in the history, since unsaved state is judged from that history. An
// ImageEntry supplies the path for a save and holds an image's layers, flags and history while
// another image is being edited; swap() moves them between entry and CArt. Settings read at
// construction, such as image size and background, have to be set before the CArt is built. Save
// failures are staged in child processes that report by exit code, and the last tests repeat
// composition and autosave through the engine's frame loop.
bool allTransparent(const ImageLayer& grid) {
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (!isTransparent(grid.at(i))) return false;
    }
    return true;
}

// Member order matters: canvas is declared last, so it and the CArt it owns are destroyed first,
// while the settings and the message list that the CArt still refers to exist.
class CArtTest : public ::testing::Test {
protected:
    TempFolder dir;
    CapturedLog log;
    DocumentSettings settings;
    std::vector<std::string> messages;

    // The canvas view stands in for the program's; it owns the CArt built on it.
    std::unique_ptr<Console> canvas;

    // Each call replaces the canvas and so destroys the CArt of an earlier call; a pointer kept
    // from before is then dangling. The size goes through the settings because the CArt takes its
    // dimensions from there. `now` is the time in milliseconds from which the first autosave
    // period is counted.
    CArt* makeArt(int width = 5, int height = 3, std::uint32_t now = 0) {
        canvas = std::make_unique<Console>(nullptr, 40, 20, 0, 0);
        settings.defaultImageWidth = width;
        settings.defaultImageHeight = height;
        auto* art = new CArt(canvas.get(), settings, now);
        art->setMessageLine([this](const std::string& text) { messages.push_back(text); });
        return art;
    }
    // One changed cell, recorded as a tool does.
    static void draw(CArt& art, int x, int y, int glyph) {
        // The record carries the cell as it was, so it must be made before the next statement
        // overwrites that cell; otherwise undo would put the new glyph back.
        art.history().actionChangedCell(
            {XPoint(x, y), art.activeLayerConsole()->cells(x, y), art.activeLayer});
        art.activeLayerConsole()->cells(x, y) = cellOf(glyph, {1, 2, 3}, {4, 5, 6});
        // Closes the stroke, so each draw() counts as one undo step of its own.
        art.history().actionComplete();
    }
    // Takes a snapshot of the cells, which tests compare with the CArt or a file after the layers
    // have been moved elsewhere.
    std::vector<ImageLayer> layersOf(const CArt& art) {
        std::vector<ImageLayer> out;
        for (int i = 0; i < art.layerCount(); ++i) out.push_back(art.layer(i)->cells);
        return out;
    }
    // The comparison runs only if the read succeeded, so a missing or unreadable file gives false
    // rather than comparing leftovers.
    bool fileHolds(const std::string& path, const std::vector<ImageLayer>& image) {
        VlReadResult read;
        return readVlFile(path, 256, read, "Test::read()") && sameImage(read.layers, image);
    }
};

TEST_F(CArtTest, NewImageWithTheKeyBackgroundIsTransparent) {
    auto art = makeArt();
    EXPECT_EQ(art->layerCount(), 1);
    EXPECT_TRUE(allTransparent(art->layer(0)->cells));
    // (4, 2) is the last cell of a 5 by 3 image, so the fill has to reach the far corner.
    EXPECT_EQ(art->layer(0)->cells(4, 2), blankImageCell());
    art->composeLayers();
    const ImageLayer& composed = art->cells;
    EXPECT_TRUE(allTransparent(composed));
    EXPECT_EQ(art->previewConsole->getWidth(), 5);
    // A due time of 0 stands for autosave being off, which is the case with the default settings.
    EXPECT_EQ(art->autosaveDue, 0u);
}

TEST_F(CArtTest, IsBuiltAsTheCanvasViewAsksWithHiddenLayerConsoles) {
    // Has to be set before construction, where the first due time is computed: 500 + 3 * 60000 =
    // 180500.
    settings.autosaveFrequency = 3;
    canvas = std::make_unique<Console>(nullptr, 30, 12, 0, 0);
    settings.defaultImageHeight = 7;  // the width follows the canvas view
    auto* art = new CArt(canvas.get(), settings, 500);
    EXPECT_EQ(art->getWidth(), 30);
    EXPECT_EQ(art->getHeight(), 7);
    EXPECT_EQ(art->getParent(), canvas.get());
    EXPECT_EQ(art->getFontSlot(), kArtFontSlot);
    EXPECT_EQ(art->autosaveDue, 500u + 3 * 60000);
    EXPECT_EQ(art->copyLayerDepth, 1);
    EXPECT_FALSE(art->isDragging());
    ASSERT_EQ(art->layerCount(), 1);
    XConsole* layer = art->layer(0);
    // The layer is a hidden child of the CArt; what it holds becomes visible through the cells
    // that composeLayers() fills in the CArt itself.
    EXPECT_EQ(layer->getParent(), art);
    EXPECT_TRUE(layer->isHidden());
    EXPECT_EQ(layer->getFontSlot(), kArtFontSlot);
    EXPECT_EQ(layer->cells(29, 6).fontSlot, kArtFontSlot);
    EXPECT_TRUE(art->previewConsole->isHidden());
    EXPECT_EQ(art->previewConsole->getWidth(), 30);
    EXPECT_TRUE(art->textEntry->isHidden());
    EXPECT_EQ(art->textEntry->getParent(), art);
    EXPECT_TRUE(art->selectionFrame->isHidden());
    EXPECT_EQ(art->selectionFrame->getFontSlot(), 0);
    EXPECT_FALSE(art->history().canUndo());
}

TEST_F(CArtTest, HistoryFollowsTheUndoLimitSetting) {
    auto* art = makeArt();
    settings.undoHistory = 2;
    // The limit was changed after the CArt was built; update() is what carries it into the
    // history. Four strokes then leave two records.
    art->update();
    for (int x = 0; x < 4; ++x) draw(*art, x, 0, 'a');
    EXPECT_EQ(art->history().recordCount(), 2);
}

TEST_F(CArtTest, LaterLayersStartTransparentWhateverTheBackground) {
    // Must come before makeArt(), since the first layer is filled during construction.
    settings.defaultImageBackground = {0, 0, 128};
    auto art = makeArt();
    EXPECT_EQ(art->layer(0)->cells(0, 0).back, (XColor{0, 0, 128}));
    art->insertLayer(1);
    // Inserting at 0 pushes the others up: the image's first layer, with its blue background, is
    // now number 1, between two transparent ones.
    art->insertLayer(0);
    EXPECT_TRUE(allTransparent(art->layer(0)->cells));
    EXPECT_TRUE(allTransparent(art->layer(2)->cells));
    EXPECT_EQ(art->layer(1)->cells(0, 0).back, (XColor{0, 0, 128}));
}

TEST_F(CArtTest, MoveLayerRotatesWithItsFlags) {
    auto art = makeArt();
    for (int i = 1; i < 4; ++i) art->insertLayer(i);
    for (int i = 0; i < 4; ++i) art->layer(i)->cells(0, 0).glyph = 'A' + i;
    art->setLayerHidden(0, true);
    art->setLayerLocked(1, true);
    // The layer is taken out and put in at 3, and those between close the gap: ABCD becomes BCDA.
    // The flags must travel along, so hidden goes from 0 to 3 and locked from 1 to 0.
    art->moveLayer(0, 3);
    auto glyphs = [&] {
        std::string s;
        for (int i = 0; i < art->layerCount(); ++i) s += static_cast<char>(art->layer(i)->cells(0, 0).glyph);
        return s;
    };
    EXPECT_EQ(glyphs(), "BCDA");
    EXPECT_TRUE(art->isLayerHidden(3));
    EXPECT_TRUE(art->isLayerLocked(0));
    // The opposite move has to restore both order and flags exactly.
    art->moveLayer(3, 0);
    EXPECT_EQ(glyphs(), "ABCD");
    EXPECT_TRUE(art->isLayerHidden(0));
}

TEST_F(CArtTest, CompositionSkipsHiddenAndTransparentCells) {
    auto art = makeArt(2, 1);
    art->layer(0)->cells(0, 0) = cellOf('a', {1, 1, 1}, {2, 2, 2});
    art->layer(0)->cells(1, 0) = cellOf('b', {1, 1, 1}, {2, 2, 2});
    art->insertLayer(1);
    art->layer(1)->cells(1, 0) = cellOf('c', {3, 3, 3}, {4, 4, 4});
    art->composeLayers();
    // A reference, not a snapshot, so it shows the result of the second composition below as well.
    const ImageLayer& composed = art->cells;
    EXPECT_EQ(composed(0, 0).glyph, 'a');
    EXPECT_EQ(composed(1, 0).glyph, 'c');
    // Hiding alone does not touch the composed cells; they change at the next composeLayers(),
    // which then lets 'b' through from below.
    art->setLayerHidden(1, true);
    art->composeLayers();
    EXPECT_EQ(composed(1, 0).glyph, 'b');
}

TEST_F(CArtTest, SwitchingAwayAndBackRestoresTheImageButNotItsLocks) {
    auto art = makeArt(5, 3);
    ImageEntry a((dir / "a.vl"), settings, false);  // the start-up entry: its history is the art's
    art->insertLayer(1);
    art->insertLayer(2);
    art->layer(2)->cells(1, 1).glyph = 'Z';
    art->setActiveLayer(2);
    // The stroke lands on layer 2, the active one, and leaves unsaved progress in the history that
    // is about to be parked.
    draw(*art, 0, 0, 'q');
    art->setLayerHidden(1, true);
    art->setLayerLocked(0, true);
    const auto aLayers = layersOf(*art);
    const UndoHistory* aHistory = &art->history();

    ImageEntry b((dir / "b.vl"), settings);
    // Filled by hand in place of loading a file. The size differs from the current image, so the
    // switch must also resize the preview.
    b.parkedLayers = patternImage(7, 2, 2);
    b.parkedActiveLayer = 1;
    b.parkedHidden[0] = true;
    const UndoHistory* bHistory = b.parkedUndo.get();

    a.parkedOffset = {3, -2};  // kept by the browser before the switch
    // Parks the current layers, active layer, hidden flags and history in a, then takes over those
    // of b. The history object itself moves, which is why its address can be compared.
    art->swap(a, b);
    EXPECT_TRUE(sameImage(layersOf(*art), patternImage(7, 2, 2)));
    EXPECT_EQ(art->activeLayer, 1);
    EXPECT_TRUE(art->isLayerHidden(0));
    EXPECT_EQ(&art->history(), bHistory);
    EXPECT_EQ(art->previewConsole->getWidth(), 7);
    EXPECT_EQ(art->previewConsole->getHeight(), 2);
    // The taken entry is left empty. That is needed for the way back, because swap() refuses to
    // park into an entry that still holds layers.
    EXPECT_TRUE(b.parkedLayers.empty());
    EXPECT_EQ(b.parkedUndo, nullptr);
    EXPECT_TRUE(sameImage(a.parkedLayers, aLayers));
    EXPECT_EQ(a.parkedUndo.get(), aHistory);
    // Both calls get the history now in the CArt, which is b's. The answer for a must therefore
    // come from its own parked history, where the stroke is still unsaved.
    EXPECT_TRUE(a.hasUnsavedChanges(art->history()));
    EXPECT_FALSE(b.hasUnsavedChanges(art->history()));

    art->swap(b, a);
    EXPECT_TRUE(sameImage(layersOf(*art), aLayers));
    EXPECT_EQ(art->activeLayer, 2);
    EXPECT_EQ(&art->history(), aHistory);
    // Layer 0 was hidden in b, so this shows that b's flags do not stay behind on a's layers.
    EXPECT_FALSE(art->isLayerHidden(0));
    EXPECT_TRUE(art->isLayerHidden(1));
    // Locks are not parked: layer 0 was locked before the first switch and comes back unlocked.
    EXPECT_FALSE(art->isLayerLocked(0));
    EXPECT_EQ(a.parkedOffset, XPoint(3, -2));
    EXPECT_TRUE(b.parkedHidden[0]);
    EXPECT_FALSE(b.parkedHidden[1]);
    // The history came back whole: undoing the stroke works on the restored layers.
    art->history().undo(*art);
    // 32 is the glyph of the blank cell that the stroke replaced.
    EXPECT_EQ(art->layer(2)->cells(0, 0).glyph, 32);
}

TEST_F(CArtTest, SwitchingToTheSameEntryKeepsEverythingButLocks) {
    auto art = makeArt();
    ImageEntry a((dir / "a.vl"), settings, false);
    art->insertLayer(1);
    art->setActiveLayer(1);
    art->setLayerHidden(0, true);
    art->setLayerLocked(1, true);
    const auto layers = layersOf(*art);
    // With one entry in both roles, what is parked has to come straight back out, leaving the
    // entry empty and the image as it was. The locks are still dropped.
    art->swap(a, a);
    EXPECT_TRUE(sameImage(layersOf(*art), layers));
    EXPECT_EQ(art->activeLayer, 1);
    EXPECT_TRUE(art->isLayerHidden(0));
    EXPECT_FALSE(art->isLayerLocked(1));
    EXPECT_TRUE(a.parkedLayers.empty());
}

TEST_F(CArtTest, SwapIntoAnEntryHoldingLayersIsFatal) {
    // In this style the child runs the test binary afresh up to the death statement, instead of
    // continuing from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto art = makeArt();
    ImageEntry a((dir / "a.vl"), settings);
    // The outgoing entry already holds layers, so parking the current image there would overwrite
    // them. swap() ends the program rather than lose an image.
    a.parkBlankImage(2, 2);
    ImageEntry b((dir / "b.vl"), settings);
    b.parkBlankImage(2, 2);
    EXPECT_EXIT(art->swap(a, b), ::testing::ExitedWithCode(1), "");
}

TEST_F(CArtTest, SaveWritesMarksSavedAndSaysSo) {
    auto art = makeArt();
    ImageEntry entry((dir / "cat.vl"), settings, false);
    draw(*art, 1, 1, 'x');
    ASSERT_TRUE(art->history().hasUnsavedProgress());
    EXPECT_TRUE(art->save(entry, false));
    EXPECT_EQ(messages, std::vector<std::string>{"Saved " + (dir / "cat.vl")});
    EXPECT_FALSE(entry.hasUnsavedChanges(art->history()));
    EXPECT_TRUE(fileHolds((dir / "cat.vl"), layersOf(*art)));

    draw(*art, 2, 1, 'y');
    // The second argument only silences the message; the file is written all the same, as the next
    // comparison shows.
    EXPECT_TRUE(art->save(entry, true));
    EXPECT_EQ(messages.size(), 1u);  // quiet
    EXPECT_TRUE(fileHolds((dir / "cat.vl"), layersOf(*art)));
}

TEST_F(CArtTest, OutOfRangeGlyphsRefuseTheSave) {
    auto art = makeArt();
    ImageEntry entry((dir / "wide.vl"), settings, false);
    // Set by hand: the refusal depends on this flag of the entry, not on a scan of the cells,
    // which are all in range here.
    entry.outOfRangeGlyphs = true;
    EXPECT_FALSE(art->save(entry, false));
    EXPECT_EQ(messages,
              std::vector<std::string>{"Unable to save this image. See manual for explanation of optional "
                                       "override via noSaveForOutOfBoundsGlyphs"});
    // The quiet form also keeps the refusal to itself, so callers must look at the returned value.
    EXPECT_FALSE(art->save(entry, true));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists((dir / "wide.vl")));
    // Lifts the refusal although the entry is still flagged.
    settings.noSaveForOutOfBoundsGlyphs = false;
    EXPECT_TRUE(art->save(entry, true));
}

TEST_F(CArtTest, ImageWithGlyphsBeyondTheFontIsNeverSavedOverItsFile) {
    settings.autosaveFrequency = 1;
    auto image = patternImage(5, 3, 1);
    // Glyph 300 is beyond the limit of 256 used when reading, so loading this file has to flag the
    // entry.
    image[0](2, 2).setGlyph(300);
    const std::string path = dir / "wide.vl";
    ASSERT_TRUE(writeVlFile(path, image, "Test::write()"));
    const auto before = readBytes(path);
    auto* art = makeArt();
    ImageEntry startup(dir / "unnamed.vl", settings, false);
    ImageEntry wide(path, settings);
    // init() comes before loadParkedCells(), and the cells must be parked before swap() can take
    // them.
    ASSERT_TRUE(wide.init());
    ASSERT_TRUE(wide.loadParkedCells());
    art->swap(startup, wide);
    draw(*art, 0, 0, 'x');
    EXPECT_FALSE(art->save(wide, false));
    EXPECT_EQ(messages.back(),
              "Unable to save this image. See manual for explanation of optional override via "
              "noSaveForOutOfBoundsGlyphs");
    // Ten minutes is far past the first due time of 60000, so only the flag can be holding this
    // autosave back.
    art->autosave(wide, 10 * 60000);
    // Compares raw bytes, so even a rewrite that reads back alike would be noticed.
    EXPECT_EQ(readBytes(path), before);
    EXPECT_TRUE(wide.hasUnsavedChanges(art->history()));
}

TEST_F(CArtTest, SavingAnUnnamedImageIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto art = makeArt();
    // This file name marks an image that has not been named yet. Saving it ends the program, so
    // callers have to give it a name first.
    ImageEntry entry((dir / "unnamed.vl"), settings, false);
    EXPECT_EXIT(art->save(entry, false), ::testing::ExitedWithCode(1), "");
}

// A save that cannot complete: the old file stays, the image stays unsaved, and the user is told.
// Runs in a child process that returns a code for the first expectation that failed.
int failedSaveKeepsEverything(CArt& art, ImageEntry& entry, const std::vector<ImageLayer>& old,
                              CapturedLog& log, std::vector<std::string>& messages) {
    // Gtest failures inside the child would not reach the parent, so each check has its own exit
    // code. 10 to 14 are used here, 20 and 21 by the setup steps, and all differ from
    // kNoNamespace.
    if (art.save(entry, false)) return 10;
    if (!art.history().hasUnsavedProgress()) return 11;
    if (messages.empty() || messages.back().find("NOT saved") == std::string::npos) return 12;
    if (log.lastAt(JLog::ERROR).find(" | CArt::save()") == std::string::npos) return 13;
    VlReadResult read;
    // Has to run in the child, because the mounted folder that holds the old file exists only
    // there.
    if (!readVlFile(entry.imagePath, 256, read, "Test::read()") || !sameImage(read.layers, old)) return 14;
    return 0;
}

TEST_F(CArtTest, SaveOntoAFullDiskKeepsTheOldFileAndTheImageUnsaved) {
    const auto old = patternImage(5, 3, 1);
    const std::string path = (dir / "cat.vl");
    ImageEntry entry(path, settings, false);
    auto art = makeArt(120, 100);
    // Random cells hardly compress, so 12000 of them make a file too big for the limits below,
    // while the old 15-cell image still fits.
    const auto noise = noiseImage(120, 100, 1, 3);
    art->layer(0)->cells = noise[0];
    // Gives the history a stroke, without which there would be no unsaved state for the failed
    // save to preserve.
    draw(*art, 0, 0, 'n');
    const int code = inPrivateTmpfs(dir.path(), "size=64k", [&] {
        // The old file is written inside the child because the fresh tmpfs covers whatever the
        // real folder holds.
        if (!writeVlFile(path, old, "Test::write()")) return 20;
        return failedSaveKeepsEverything(*art, entry, old, log, messages);
    });
    if (code == kNoNamespace) {
        // Without a private tmpfs, a file size limit gives the same failure for any user.
        ASSERT_TRUE(writeVlFile(path, old, "Test::write()"));
        // The first child worked on its own copy of memory, so the CArt and the message list are
        // still as they were before that attempt.
        EXPECT_EQ(withFileSizeLimit(
                      16 * 1024, [&] { return failedSaveKeepsEverything(*art, entry, old, log, messages); }),
                  0);
        return;
    }
    EXPECT_EQ(code, 0);
}

TEST_F(CArtTest, SaveIntoAReadOnlyFolderKeepsTheOldFileAndTheImageUnsaved) {
    const auto old = patternImage(5, 3, 1);
    const std::string path = (dir / "cat.vl");
    ImageEntry entry(path, settings, false);
    auto art = makeArt();
    draw(*art, 0, 0, 'n');
    // 1m leaves ample room, so a failure can only come from the folder being read-only.
    const int code = inPrivateTmpfs(dir.path(), "size=1m", [&] {
        if (!writeVlFile(path, old, "Test::write()")) return 20;
        // The remount must follow the write of the old file, which would itself fail on a
        // read-only mount.
        if (::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 21;
        return failedSaveKeepsEverything(*art, entry, old, log, messages);
    });
    // A file size limit cannot imitate a read-only folder, so there is no fallback here as in the
    // full disk test.
    if (code == kNoNamespace) GTEST_SKIP() << "no private mount namespace here to mount a read-only tmpfs";
    EXPECT_EQ(code, 0);
}

TEST_F(CArtTest, AutosaveOffNeverSaves) {
    auto art = makeArt();
    ImageEntry entry((dir / "cat.vl"), settings, false);
    draw(*art, 0, 0, 'x');
    // Twenty calls, from 0 to 570000 in half-minute steps, with an unsaved stroke waiting
    // throughout.
    for (std::uint32_t t = 0; t < 10 * 60000; t += 30000) art->autosave(entry, t);
    EXPECT_FALSE(std::filesystem::exists(entry.imagePath));
    EXPECT_EQ(art->autosaveDue, 0u);
}

TEST_F(CArtTest, AutosaveSavesChangedNamedImagesOncePerPeriod) {
    settings.autosaveFrequency = 1;
    auto art = makeArt(5, 3, 1000);
    // 1000 + 1 * 60000.
    EXPECT_EQ(art->autosaveDue, 61000u);
    ImageEntry entry((dir / "cat.vl"), settings, false);

    // A call at exactly the due time counts as due. The check uses up the period even though there
    // is nothing to save.
    art->autosave(entry, 61000);  // unchanged: nothing written, next check a minute later
    EXPECT_FALSE(std::filesystem::exists(entry.imagePath));
    EXPECT_EQ(art->autosaveDue, 121000u);

    draw(*art, 0, 0, 'x');
    // One second before the due time, so the stroke has to wait.
    art->autosave(entry, 120000);
    EXPECT_FALSE(std::filesystem::exists(entry.imagePath));
    art->lastDragCell = XPoint(2, 2);  // no autosave in the middle of a drag
    // Due, but held back by the drag. The due time stays where it was, so the first call after the
    // drag saves at once.
    art->autosave(entry, 121000);
    art->lastDragCell = XPoint(-1, -1);
    EXPECT_FALSE(std::filesystem::exists(entry.imagePath));
    art->autosave(entry, 121014);
    EXPECT_TRUE(fileHolds(entry.imagePath, layersOf(*art)));
    EXPECT_FALSE(art->history().hasUnsavedProgress());
    // The next period counts from the time of the save, 121014 + 60000, not from the missed
    // 121000.
    EXPECT_EQ(art->autosaveDue, 181014u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CArtTest, AutosaveWaitsWhileUnnamedOrOutOfRange) {
    settings.autosaveFrequency = 2;
    auto art = makeArt();
    draw(*art, 0, 0, 'x');
    ImageEntry unnamed((dir / "unnamed.vl"), settings, false);
    art->autosave(unnamed, 200000);
    // Still 0 + 2 * 60000, although the call came at 200000. Unlike an unchanged image, a blocked
    // one keeps its due time, so it is saved by the first call after the obstacle is gone.
    EXPECT_EQ(art->autosaveDue, 120000u);
    ImageEntry wide((dir / "wide.vl"), settings, false);
    wide.outOfRangeGlyphs = true;
    art->autosave(wide, 200000);
    EXPECT_EQ(art->autosaveDue, 120000u);
    EXPECT_FALSE(std::filesystem::exists(wide.imagePath));
    EXPECT_TRUE(messages.empty());
}

TEST_F(CArtTest, ResizeKeepsTheTopLeftAndFillsLayerOne) {
    settings.defaultImageBackground = {9, 9, 9};
    auto art = makeArt(10, 10);
    art->insertLayer(1);
    // Column 4 is the last one kept when the width drops to 5, and row 9 the last row of the old
    // height, so this cell sits on the edge of the copied area.
    art->layer(0)->cells(4, 9) = cellOf('k', {1, 1, 1}, {2, 2, 2});
    art->layer(0)->cells(3, 3).back = colorKey;
    art->resizeImage(5, 12);
    EXPECT_EQ(art->getWidth(), 5);
    EXPECT_EQ(art->getHeight(), 12);
    EXPECT_EQ(art->previewConsole->getHeight(), 12);
    EXPECT_EQ(art->layer(0)->cells(4, 9).glyph, 'k');
    // Row 11 did not exist before; on the first layer new cells get the background, on later
    // layers they stay transparent.
    EXPECT_EQ(art->layer(0)->cells(4, 11).back, (XColor{9, 9, 9}));
    EXPECT_EQ(art->layer(0)->cells(3, 3).back, (XColor{9, 9, 9}));  // transparent cells take the background
    EXPECT_TRUE(allTransparent(art->layer(1)->cells));
}

TEST_F(CArtTest, UndoReplaysLayerRecordsOnTheImage) {
    auto art = makeArt();
    // Groups the new layer and the change of active layer into one step, so a single undo reverts
    // both.
    art->history().beginAction();
    art->insertLayer(1);
    // The caller makes the change and records it separately. For a layer the record may follow the
    // change, since it needs no old cells.
    art->history().actionChangedLayer(UndoHistory::LAYER_NEW, 1);
    art->setActiveLayer(1);
    art->history().actionChangedLayer(UndoHistory::LAYER_ACTIVE, 0, 1);
    art->history().beginAction();
    art->setLayerHidden(0, true);
    art->history().actionChangedLayer(UndoHistory::LAYER_HIDE, 0);
    art->history().undo(*art);
    EXPECT_FALSE(art->isLayerHidden(0));
    // Takes back the whole first action: the active layer returns to 0 and the inserted layer
    // goes.
    art->history().undo(*art);
    EXPECT_EQ(art->layerCount(), 1);
    EXPECT_EQ(art->activeLayer, 0);
    // One redo repeats only the first action, both records of it; hiding layer 0 would take
    // another.
    art->history().redo(*art);
    EXPECT_EQ(art->layerCount(), 2);
    EXPECT_EQ(art->activeLayer, 1);
    EXPECT_TRUE(allTransparent(art->layer(1)->cells));
}

// The image in the running engine: composed on screen through the frame loop, autosaved by its update.
class CArtInEngine : public EngineFixture {
protected:
    Options options() const override {
        Options o;
        o.fixtureFonts = true;
        return o;
    }
    void SetUp() override {
        // Must come first: the root console and the engine clock used below belong to the base
        // fixture.
        EngineFixture::SetUp();
        settings.defaultImageWidth = 6;
        settings.defaultImageHeight = 4;
        // Placed at (2, 1), so image cell (x, y) appears at root cell (x + 2, y + 1).
        canvas = new Console(&root(), 20, 10, 2, 1);
        art = new CArt(canvas, settings, now());
    }

    DocumentSettings settings;
    Console* canvas = nullptr;  // owned by the root
    CArt* art = nullptr;        // owned by the canvas
};

TEST_F(CArtInEngine, VisibleLayersAreComposedOnScreenBottomFirst) {
    canvas->fillBack(XColor(0, 0, 90));
    art->layer(0)->cells(1, 1) = imageCell('A', XColor(200, 0, 0), XColor(0, 0, 200));
    art->layer(0)->cells(2, 1) = imageCell('a', XColor(200, 0, 0), XColor(0, 0, 200));
    art->insertLayer(1);
    art->layer(1)->cells(2, 1) = imageCell('B', XColor(0, 200, 0), XColor(9, 9, 9));
    runFrames(1);
    // Image cell (1, 1) plus the canvas offset (2, 1).
    EXPECT_EQ(root().cells(3, 2).glyph, 'A');
    EXPECT_EQ(root().cells(3, 2).fontSlot, kArtFontSlot);
    EXPECT_EQ(root().cells(4, 2).glyph, 'B');
    // Image cell (3, 1) was left blank on both layers.
    EXPECT_EQ(root().cells(5, 2).back, XColor(0, 0, 90)) << "transparent cells show the canvas view";
    art->setLayerHidden(1, true);
    runFrames(1);
    EXPECT_EQ(root().cells(4, 2).glyph, 'a');
}

TEST_F(CArtInEngine, UpdateAutosavesTheCurrentEntryOnTheEngineClock) {
    // Set after SetUp() built the CArt with autosave off, so update() has to start the period
    // itself. The first frame must not save just because the due time was 0.
    settings.autosaveFrequency = 1;
    ImageEntry entry(folder() / "cat.vl", settings, false);
    // The CArt asks for the entry through this function when its update wants to autosave.
    art->setCurrentEntry([&] { return &entry; });
    art->history().actionChangedCell({XPoint(0, 0), art->layer(0)->cells(0, 0), 0});
    art->layer(0)->cells(0, 0).setGlyph('x');
    art->history().actionComplete();
    runFrames(1);
    EXPECT_FALSE(std::filesystem::exists(entry.imagePath));
    // A full period of one minute passes, and the frame's own update makes the save; nothing calls
    // autosave() directly.
    runFrames(1, 60000);
    VlReadResult read;
    ASSERT_TRUE(readVlFile(entry.imagePath, 256, read, "Test::read()"));
    EXPECT_EQ(read.layers[0](0, 0).glyph, 'x');
    EXPECT_FALSE(entry.hasUnsavedChanges(art->history()));
}

}  // namespace
