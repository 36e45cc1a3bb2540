// The recovery journal's frames: a random editing session on a CArt (cell changes recorded as the
// tools record them, new, moved and resized layers, undo and redo), its frames taken at random moments
// and read back after each one: the merged journal must hold the image's layers cell for cell and its
// undo records, position included. Beside it, frames that lie about their contents are refused
// without touching what the frames before them hold.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/document/CArt.h"
#include "app/document/JournalFormat.h"
#include "app/document/JournalSnapshot.h"
#include "tests/document/DocumentTestSupport.h"

namespace {

// The cell lists are matched by index, so the same changes recorded in another order count as
// different. The two lengths are compared before the loop, which keeps the index valid for b.
bool sameRecords(const UndoHistory::Record& a, const UndoHistory::Record& b) {
    if (a.type != b.type || a.action != b.action || a.first != b.first || a.second != b.second ||
        a.newWidth != b.newWidth || a.newHeight != b.newHeight || a.cells.size() != b.cells.size())
        return false;
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
        if (a.cells[i].pos != b.cells[i].pos || a.cells[i].layer != b.cells[i].layer ||
            a.cells[i].cell != b.cells[i].cell)
            return false;
    }
    return true;
}

// Each test starts with its own console and art, and its parameter seeds the random session. The
// edits follow what the tools do: they change the art and its history in step, because the journal
// frames are later checked against both.
class JournalSession : public ::testing::TestWithParam<unsigned> {
protected:
    doctest::CapturedLog log;
    DocumentSettings settings;
    std::unique_ptr<Console> canvas;
    CArt* art = nullptr;
    // Initialised from settings, so it must stay declared below it: members are built in
    // declaration order.
    ImageEntry entry{"images/unnamed.vl", settings, false};

    void SetUp() override {
        canvas = std::make_unique<Console>(nullptr, 40, 20, 0, 0);
        // The default size has to be set before the CArt is built from these settings. More than
        // one tile each way lets an edit fall in some tiles and miss others.
        settings.defaultImageWidth = 150;  // three tiles across, two down
        settings.defaultImageHeight = 70;
        art = new CArt(canvas.get(), settings, 0);
    }

    // Makes one undoable stroke of 1 to 40 random cells on the active layer. The same cell may be
    // hit twice; its second change then records the value the first one gave it.
    void paint(std::mt19937& random) {
        const int n = 1 + static_cast<int>(random() % 40);
        const int layer = art->activeLayer;
        for (int i = 0; i < n; ++i) {
            const int x = static_cast<int>(random() % static_cast<unsigned>(art->getWidth()));
            const int y = static_cast<int>(random() % static_cast<unsigned>(art->getHeight()));
            XCell& cell = art->layer(layer)->cells(x, y);
            // The change is recorded before the cell is overwritten, since the record carries the
            // old value. The flag is false for the first cell of the stroke and true for the rest,
            // and actionComplete() closes the stroke after the loop.
            art->history().actionChangedCell({XPoint(x, y), cell, layer}, i > 0);
            cell = imageCell(static_cast<int>(33 + random() % 90),
                             XColor(static_cast<int>(random() % 256), 1, 2),
                             XColor(3, static_cast<int>(random() % 256), 4));
        }
        art->history().actionComplete();
    }
};

TEST_P(JournalSession, MergedFramesHoldTheImageAndItsHistory) {
    // std::mt19937 gives the same numbers on every platform, so a failure can be replayed from its
    // seed and the step in the message.
    std::mt19937 random(GetParam());
    std::string file;
    bool fresh = true;
    for (int step = 0; step < 160; ++step) {
        // A branch whose layer condition fails falls through to the next one: with kMaxLayers
        // layers a pick of 55 moves a layer instead of adding one, and with a single layer a pick
        // of 62 resizes the image.
        const int pick = static_cast<int>(random() % 100);
        UndoHistory& history = art->history();
        if (pick < 50) {
            paint(random);
        } else if (pick < 60 && art->layerCount() < kMaxLayers) {
            // The range includes layerCount() itself, so a layer can also be added past the last
            // one.
            const int at = static_cast<int>(random() % static_cast<unsigned>(art->layerCount() + 1));
            history.beginAction();
            art->insertLayer(at);
            history.actionChangedLayer(UndoHistory::LAYER_NEW, at);
            art->setActiveLayer(at);
        } else if (pick < 66 && art->layerCount() > 1) {
            // The last layer is left out because it has none after it to change places with: with
            // 3 layers, from is 0 or 1.
            const int from = static_cast<int>(random() % static_cast<unsigned>(art->layerCount() - 1));
            history.beginAction();
            art->moveLayerUp(from);
            history.actionChangedLayer(UndoHistory::LAYER_UP, from);
        } else if (pick < 69) {
            const int w = 20 + static_cast<int>(random() % 150);
            const int h = 10 + static_cast<int>(random() % 80);
            history.beginAction();
            // The old size is read from the art here, so this must come before resizeImage().
            history.actionChangedImageSize(art->getWidth(), art->getHeight(), w, h);
            art->resizeImage(w, h);
        } else if (pick < 84) {
            history.undo(*art);
        } else {
            history.redo(*art);
        }
        // Undo or redo can take layers away and leave the active index past the end, where the
        // next paint() would use it.
        art->setActiveLayer(std::min(art->activeLayer, art->layerCount() - 1));
        // About one step in four takes a frame, so a frame often has to carry several edits, even
        // an edit and its undo.
        if (random() % 4 != 0) continue;
        const std::string frame = encodeJournalFrame(editedImageFrame(*art, entry, fresh, false));
        file += frame;
        fresh = false;
        std::string why;
        // The whole journal is read again after each frame, so a bad merge shows at the step that
        // caused it. An image alone does not prove success: readJournal() also returns one when it
        // stops at a bad later frame, and then fills why.
        std::optional<JournalImage> image = readJournal(file, &why);
        ASSERT_TRUE(image) << why;
        ASSERT_TRUE(why.empty()) << why;
        const std::vector<ImageLayer> layers = journalLayers(*image, {});
        ASSERT_EQ(static_cast<int>(layers.size()), art->layerCount()) << "step " << step;
        for (int i = 0; i < art->layerCount(); ++i)
            ASSERT_TRUE(sameCells(layers[static_cast<std::size_t>(i)], art->layer(i)->cells))
                << "step " << step << " layer " << i;
        const JournalHistory recorded = journalHistory(*image);
        ASSERT_EQ(static_cast<int>(recorded.records.size()), history.recordCount()) << "step " << step;
        // The same records describe another state once some are undone, so the position is
        // compared too.
        EXPECT_EQ(recorded.position, history.position());
        for (int r = 0; r < history.recordCount(); ++r)
            ASSERT_TRUE(sameRecords(recorded.records[static_cast<std::size_t>(r)], history.record(r)))
                << "record " << r;
    }
    // One fresh frame of the merged state reads back as the same image.
    std::optional<JournalImage> merged = readJournal(file);
    ASSERT_TRUE(merged);
    // The compacted frame is read with nothing before it, so it must be a fresh one to be
    // accepted.
    std::optional<JournalImage> compacted = readJournal(encodeJournalFrame(compactedFrame(*merged)));
    ASSERT_TRUE(compacted);
    const std::vector<ImageLayer> a = journalLayers(*merged, {});
    const std::vector<ImageLayer> b = journalLayers(*compacted, {});
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(sameCells(a[i], b[i]));
    EXPECT_EQ(compacted->records.size(), merged->records.size());
}

INSTANTIATE_TEST_SUITE_P(Seeds, JournalSession, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u),
                         [](const auto& tc) { return "Seed" + std::to_string(tc.param); });

// A fresh frame of one layer covered by its one tile of `glyph`.
JournalFrame oneTileFrame(int width, int height, int glyph) {
    JournalFrame f;
    f.fresh = true;
    f.imagePath = "images/a.vl";
    f.width = width;
    f.height = height;
    // There is one entry per layer: the index of the layer it continues from the state before this
    // frame, or -1 for none.
    f.previous = {-1};
    f.hidden = {false};
    // A tile names its layer, then its place, then its cells. An image smaller than a tile has a
    // tile of just width * height cells, so callers must keep the size within one tile.
    f.tiles.push_back({0, 0, 0,
                       std::vector<XCell>(static_cast<std::size_t>(width * height),
                                          imageCell(glyph, colorBlack, colorBlack))});
    return f;
}

struct ForgedCase {
    const char* name;
    int width, height, layers;
    std::vector<int> previous;
    JournalTile tile;
};

class ForgedFrame : public ::testing::TestWithParam<ForgedCase> {};

// A good fresh frame, then the forged one: the journal reads as the good frame alone.
TEST_P(ForgedFrame, RefusedAndEarlierFramesKept) {
    const JournalFrame good = oneTileFrame(10, 5, 'g');
    const ForgedCase& c = GetParam();
    JournalFrame bad;
    bad.imagePath = good.imagePath;
    bad.width = c.width;
    bad.height = c.height;
    bad.previous = c.previous;
    // The length of previous sets the layer count, and hidden has to match it.
    bad.hidden.assign(c.previous.size(), false);
    bad.tiles.push_back(c.tile);
    const std::string file = encodeJournalFrame(good) + encodeJournalFrame(bad);
    std::string why;
    std::optional<JournalImage> image = readJournal(file, &why);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->frames, 1);
    // Position 0 means that the message starts with this text; details may follow.
    EXPECT_EQ(why.find("frame out of bounds"), 0u) << why;
    // The frame's own size must not reach the image either, which the oversized case would show.
    EXPECT_EQ(image->width, 10);
    ASSERT_EQ(image->layers.size(), 1u);
    EXPECT_EQ(image->layers[0].tiles.size(), 1u);
}

// A 10 by 5 image has 50 cells in its one tile, so this tile is the right size there and another
// field is what gets the frame refused. The 49 cells in the table are one short.
const std::vector<XCell> kTileOf50(50, imageCell('x', colorBlack, colorBlack));

INSTANTIATE_TEST_SUITE_P(
    Table, ForgedFrame,
    ::testing::Values(ForgedCase{"TileOutsideTheImage", 10, 5, 1, {0}, {0, 1, 0, kTileOf50}},
                      ForgedCase{"TileOfAnotherSize", 10, 5, 1, {0}, {0, 0, 0, std::vector<XCell>(49)}},
                      ForgedCase{"TileOfAMissingLayer", 10, 5, 1, {0}, {1, 0, 0, kTileOf50}},
                      ForgedCase{"PreviousLayerMissing", 10, 5, 1, {3}, {0, 0, 0, kTileOf50}},
                      ForgedCase{"TenLayers", 10, 5, 10, std::vector<int>(10, 0), {0, 0, 0, kTileOf50}},
                      ForgedCase{
                          "LargerThanTheLargestImage", kMaxImageSide + 1, 5, 1, {-1}, {0, 0, 0, kTileOf50}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(JournalFile, DamageAnywhereKeepsTheWholeFramesBeforeIt) {
    const JournalFrame first = oneTileFrame(3, 2, 'a');
    JournalFrame second = first;
    second.fresh = false;
    second.previous = {0};
    second.tiles[0].cells.assign(6, imageCell('b', colorBlack, colorBlack));
    const std::string a = encodeJournalFrame(first);
    const std::string both = a + encodeJournalFrame(second);
    // The first cut, at a.size(), leaves only the first frame; the last one drops a single byte of
    // the second. The flips change one bit in each byte of the second frame in turn.
    for (std::size_t at = a.size(); at < both.size(); ++at) {
        std::string flipped = both;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x20);
        for (const std::string& damaged : {both.substr(0, at), flipped}) {
            std::optional<JournalImage> image = readJournal(damaged);
            ASSERT_TRUE(image) << at;
            EXPECT_EQ(image->frames, 1) << at;
            // wholeBytes counts up to the end of the last good frame, leaving out the damaged
            // tail.
            EXPECT_EQ(image->wholeBytes, a.size());
            // This is the last cell of the 3 by 2 image; a 'b' would mean that part of the damaged
            // frame had been merged.
            EXPECT_EQ(journalLayers(*image, {})[0](2, 1).glyph, 'a');
        }
    }
    // A journal must begin with its fresh frame: a later frame alone is no journal.
    EXPECT_FALSE(readJournal(encodeJournalFrame(second)));
    // With its last byte gone the first frame is not whole, and no earlier frame is there to fall
    // back on, so there is no image at all.
    EXPECT_FALSE(readJournal(a.substr(0, a.size() - 1)));
}

}  // namespace
