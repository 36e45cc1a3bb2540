// The undo history: grouping by action, replay in both directions, the saved state and the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/document/UndoHistory.h"
#include "tests/document/DocumentTestSupport.h"

using namespace doctest;

namespace {

// A minimal image: layers of cells plus flags and the active index, changed only through the replay
// interface, so every test sees exactly what the history asked for.
class FakeImage : public UndoTarget {
public:
    // A layer's id travels with it through swaps and erases, so the order of ids shows which layer
    // went where; blank layers could not be told apart by their cells.
    struct Layer {
        ImageLayer grid;
        bool hidden = false;
        bool locked = false;
        int id;
    };
    explicit FakeImage(int count, int width = 4, int height = 3) {
        for (int i = 0; i < count; ++i)
            layers.push_back({ImageLayer(width, height, blankImageCell()), false, false, nextId++});
    }
    // Exchanges instead of assigning: the caller's cell comes back holding what the image had, so
    // applying the same cell a second time reverses the first. Undo and redo can thus share one
    // stored cell.
    void swapCell(int layer, int x, int y, XCell& cell) override {
        std::swap(layers[layer].grid(x, y), cell);
    }
    void activateLayer(int index) override { active = index; }
    // Down means towards index 0, so index must be at least 1 here, and moveLayerUp() needs a
    // layer at index + 1. Neither checks its bounds.
    void moveLayerDown(int index) override { std::swap(layers[index], layers[index - 1]); }
    void moveLayerUp(int index) override { std::swap(layers[index], layers[index + 1]); }
    void toggleLayerHidden(int index) override { layers[index].hidden = !layers[index].hidden; }
    void toggleLayerLocked(int index) override { layers[index].locked = !layers[index].locked; }
    // The size comes from layer 0, so one layer must already exist. The new layer is blank and
    // takes a fresh id, even when the replay is bringing back a deleted one.
    void newLayer(int index) override {
        layers.insert(layers.begin() + index,
                      {ImageLayer(width(), height(), blankImageCell()), false, false, nextId++});
    }
    void deleteLayer(int index) override { layers.erase(layers.begin() + index); }
    // Keeps the overlap from the top left corner and drops the rest. Going from 4x3 to 3x3 loses
    // column 3, and growing back does not restore it; those cells have to come from the history
    // through swapCell().
    void resizeImage(int w, int h) override {
        for (Layer& l : layers) {
            ImageLayer next(w, h);
            for (int x = 0; x < std::min(w, l.grid.width()); ++x) {
                for (int y = 0; y < std::min(h, l.grid.height()); ++y) next(x, y) = l.grid(x, y);
            }
            l.grid = next;
        }
    }
    int width() const { return layers[0].grid.width(); }
    int height() const { return layers[0].grid.height(); }

    // What a tool does: record the old content, then write.
    void paint(UndoHistory& history, int layer, int x, int y, int glyph, bool sameAction = false) {
        // The record must copy the cell before the next line overwrites it, as undo needs the old
        // content. The cell stays in an open record until actionComplete(), so several paints in a
        // row form one stroke.
        history.actionChangedCell({XPoint(x, y), layers[layer].grid(x, y), layer}, sameAction);
        layers[layer].grid(x, y).glyph = glyph;
    }
    // Closes the record straight away, which makes each call one record and one undo step.
    void stroke(UndoHistory& history, int layer, int x, int y, int glyph) {
        paint(history, layer, x, y, glyph);
        history.actionComplete();
    }
    std::vector<int> ids() const {
        std::vector<int> out;
        for (const Layer& l : layers) out.push_back(l.id);
        return out;
    }

    // Public so that tests can set up a state or play the part of a command directly, without the
    // history hearing of it.
    std::vector<Layer> layers;
    int active = 0;
    // Member initialisers run before the constructor's body, so the first layer gets id 0 although
    // this is declared last.
    int nextId = 0;
};

class UndoHistoryTest : public ::testing::Test {
protected:
    TempFolder dir;
    CapturedLog log;
    UndoHistory history;
};

TEST_F(UndoHistoryTest, OneStrokeOfTwentyCellsIsOneUndo) {
    FakeImage image(1, 20, 2);
    const ImageLayer before = image.layers[0].grid;
    // The glyphs run from 'a' to 't', all different from the blank cell, so a cell missed by undo
    // or redo would show in the comparison.
    for (int x = 0; x < 20; ++x) image.paint(history, 0, x, 1, 'a' + x % 26);
    history.actionComplete();
    ASSERT_EQ(history.recordCount(), 1);
    EXPECT_EQ(history.record(0).cells.size(), 20u);
    const ImageLayer after = image.layers[0].grid;

    history.undo(image);
    EXPECT_TRUE(sameCells(image.layers[0].grid, before));
    EXPECT_FALSE(history.canUndo());
    history.redo(image);
    EXPECT_TRUE(sameCells(image.layers[0].grid, after));
}

// Cell (1, 1) goes from blank to 'x' to 'y', and the second paint reports 'x' as its old content.
// Undo must still end at blank and redo at 'y', so neither may stop at the value in between.
TEST_F(UndoHistoryTest, RepaintedCellInOneStrokeUndoesToTheFirstContent) {
    FakeImage image(1);
    const ImageLayer before = image.layers[0].grid;
    image.paint(history, 0, 1, 1, 'x');
    image.paint(history, 0, 1, 1, 'y');
    history.actionComplete();
    history.undo(image);
    EXPECT_TRUE(sameCells(image.layers[0].grid, before));
    history.redo(image);
    EXPECT_EQ(image.layers[0].grid(1, 1).glyph, 'y');
}

TEST_F(UndoHistoryTest, LayerRecordsOfOneCommandAreOneAction) {
    // Activating hidden layer 2 from layer 0: unhide, then activate, as one command.
    FakeImage image(3);
    // Set without a record, so this is the starting state that undo has to return to.
    image.layers[2].hidden = true;
    history.beginAction();
    image.layers[2].hidden = false;
    history.actionChangedLayer(UndoHistory::LAYER_HIDE, 2);
    image.active = 2;
    // The first index is the layer that was active before, the second the one active now: undo
    // activates 0, redo activates 2.
    history.actionChangedLayer(UndoHistory::LAYER_ACTIVE, 0, 2);
    // The shared action number is what joins the two records, so the single undo below passes both
    // and brings the position from 2 to 0.
    EXPECT_EQ(history.record(0).action, history.record(1).action);

    history.undo(image);
    EXPECT_TRUE(image.layers[2].hidden);
    EXPECT_EQ(image.active, 0);
    EXPECT_EQ(history.position(), 0);
    history.redo(image);
    EXPECT_FALSE(image.layers[2].hidden);
    EXPECT_EQ(image.active, 2);
}

TEST_F(UndoHistoryTest, DeletedLayerComesBackWithItsCells) {
    // What the layers panel records when deleting active layer 1 of 3.
    FakeImage image(3);
    for (int x = 0; x < 4; ++x) image.layers[1].grid(x, 0).glyph = 'A' + x;
    const FakeImage original = image;
    image.active = 1;
    history.beginAction();
    // All 4 x 3 = 12 cells are recorded while the layer still exists, because newLayer() gives
    // back just a blank one. Passing true keeps them in the action begun above.
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 3; ++y)
            history.actionChangedCell({XPoint(x, y), image.layers[1].grid(x, y), 1}, true);
    }
    // The cell record has to be closed before a layer record follows; a layer record during an
    // open stroke ends the program.
    history.actionComplete();
    image.active = 0;
    // The order matters for undo, which runs backwards: the layer is inserted at 1 again, then
    // activated, and then its cells are swapped into it. Cells replayed before the insertion would
    // land in the wrong layer.
    history.actionChangedLayer(UndoHistory::LAYER_ACTIVE, 1, 0);
    image.deleteLayer(1);
    history.actionChangedLayer(UndoHistory::LAYER_DELETE, 1);

    history.undo(image);
    ASSERT_EQ(image.layers.size(), 3u);
    EXPECT_TRUE(sameCells(image.layers[1].grid, original.layers[1].grid));
    EXPECT_EQ(image.active, 1);
    history.redo(image);
    EXPECT_EQ(image.layers.size(), 2u);
    EXPECT_EQ(image.active, 0);
    // A second undo shows that redo put the layer's cells back into the record before deleting the
    // layer. Had it not, the layer would return blank here.
    history.undo(image);
    EXPECT_TRUE(sameCells(image.layers[1].grid, original.layers[1].grid));
}

TEST_F(UndoHistoryTest, MovesAndNewLayersReplayBothWays) {
    FakeImage image(3);
    const auto ids = image.ids();
    // Each change begins its own action, hence three undos below. The ids go from 0, 1, 2 to 1, 0,
    // 2 after the move up, to 1, 2, 0 after the move down, and to 1, 3, 2, 0 with the new layer.
    history.beginAction();
    image.moveLayerUp(0);
    history.actionChangedLayer(UndoHistory::LAYER_UP, 0);
    history.beginAction();
    image.moveLayerDown(2);
    history.actionChangedLayer(UndoHistory::LAYER_DOWN, 2);
    history.beginAction();
    image.newLayer(1);
    history.actionChangedLayer(UndoHistory::LAYER_NEW, 1);
    const auto after = image.ids();

    for (int i = 0; i < 3; ++i) history.undo(image);
    EXPECT_EQ(image.ids(), ids);
    for (int i = 0; i < 3; ++i) history.redo(image);
    EXPECT_EQ(image.layers.size(), 4u);
    // Redo creates the layer again with id 4 where the first one had 3, so the id is evened out
    // before the order is compared.
    image.layers[1].id = after[1];  // the redone layer is a new blank one
    EXPECT_EQ(image.ids(), after);
}

TEST_F(UndoHistoryTest, ResizeWithItsCutCellsIsOneAction) {
    FakeImage image(2, 4, 3);
    image.layers[0].grid(3, 2).glyph = 'z';
    const FakeImage original = image;
    // Column 3 is about to be cut off, so its cells are recorded while they can still be read. On
    // undo the image must grow back to width 4 first, or swapping them in would index outside the
    // grid.
    for (int y = 0; y < 3; ++y) history.actionChangedCell({XPoint(3, y), image.layers[0].grid(3, y), 0});
    history.actionComplete();
    image.resizeImage(3, 3);
    // Old width and height, then new ones. No beginAction() comes in between, so the size change
    // joins the action of the cells and one undo reverts both.
    history.actionChangedImageSize(4, 3, 3, 3);
    history.undo(image);
    EXPECT_TRUE(sameCells(image.layers[0].grid, original.layers[0].grid));
    history.redo(image);
    EXPECT_EQ(image.width(), 3);
}

struct SavedCase {
    const char* name;
    std::function<void(UndoHistory&, FakeImage&)> steps;  // run after one stroke and a save
    bool unsaved;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const SavedCase& c, std::ostream* os) { *os << c.name; }

class UnsavedProgress : public UndoHistoryTest, public ::testing::WithParamInterface<SavedCase> {};

// The save happens with two strokes recorded, at position 2, so a case can undo up to two steps
// behind the saved state before it draws or redoes.
TEST_P(UnsavedProgress, Answers) {
    FakeImage image(3);
    image.stroke(history, 0, 0, 0, 'a');
    image.stroke(history, 0, 1, 0, 'b');
    EXPECT_TRUE(history.hasUnsavedProgress());
    history.markSaved();
    EXPECT_FALSE(history.hasUnsavedProgress());
    GetParam().steps(history, image);
    EXPECT_EQ(history.hasUnsavedProgress(), GetParam().unsaved);
}

// Just records and leaves the image alone, so undoing such a record toggles a flag that was not
// set. The saved-state cases look at the history's answer, not at the image. The default -1 is for
// types with one index.
void layerRecord(UndoHistory& h, UndoHistory::Type type, int first, int second = -1) {
    h.beginAction();
    h.actionChangedLayer(type, first, second);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnsavedProgress,
    ::testing::Values(SavedCase{"NothingAfterSave", [](auto&, auto&) {}, false},
                      SavedCase{"HideLockActivate",
                                [](auto& h, auto&) {
                                    // Hiding, locking and activating count as no change to the
                                    // image, so the state still equals the saved one after three
                                    // more records. Moving a layer, in the next case, does count.
                                    layerRecord(h, UndoHistory::LAYER_HIDE, 1);
                                    layerRecord(h, UndoHistory::LAYER_LOCK, 1);
                                    layerRecord(h, UndoHistory::LAYER_ACTIVE, 0, 1);
                                },
                                false},
                      SavedCase{"MoveLayer", [](auto& h, auto&) { layerRecord(h, UndoHistory::LAYER_UP, 0); },
                                true},
                      SavedCase{"NewStroke", [](auto& h, auto& im) { im.stroke(h, 0, 2, 0, 'c'); }, true},
                      SavedCase{"UndoOne", [](auto& h, auto& im) { h.undo(im); }, true},
                      SavedCase{"UndoThenRedo",
                                [](auto& h, auto& im) {
                                    h.undo(im);
                                    h.redo(im);
                                },
                                false},
                      SavedCase{"UndoTwoThenDraw",
                                [](auto& h, auto& im) {
                                    // Position 2 was saved; two undos lead to 0 and the drawing to
                                    // 1. The drawing throws away the records ahead, so the saved
                                    // state cannot be reached again.
                                    h.undo(im);
                                    h.undo(im);
                                    im.stroke(h, 0, 3, 0, 'd');
                                },
                                true},
                      // The drawing discarded the saved state; undoing the drawing does not bring it back.
                      SavedCase{"UndoDrawUndo",
                                [](auto& h, auto& im) {
                                    // The position goes 2, 1, 2, 1. After the drawing it equals
                                    // the saved position again but with other content, so
                                    // comparing positions alone would give a wrong answer.
                                    h.undo(im);
                                    im.stroke(h, 0, 3, 0, 'd');
                                    h.undo(im);
                                },
                                true},
                      SavedCase{"UndoHideOnlyAfterSave",
                                [](auto& h, auto& im) {
                                    layerRecord(h, UndoHistory::LAYER_HIDE, 1);
                                    h.undo(im);
                                },
                                false}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(UndoHistoryTest, SaveAfterUndoThenRedoIsAChange) {
    FakeImage image(1);
    image.stroke(history, 0, 0, 0, 'a');
    history.undo(image);
    // Saves at position 0 with one record still ahead; redo then moves away from the saved state
    // and undo returns to it.
    history.markSaved();
    EXPECT_FALSE(history.hasUnsavedProgress());
    history.redo(image);
    EXPECT_TRUE(history.hasUnsavedProgress());
    history.undo(image);
    EXPECT_FALSE(history.hasUnsavedProgress());
}

TEST_F(UndoHistoryTest, LimitKeepsTheNewestRecords) {
    history.setLimit(3);
    FakeImage image(1);
    // Strokes 'a' to 'd' fill x = 0 to 3, the full width. The fourth pushes out the record of 'a',
    // which leaves three to undo.
    for (int i = 0; i < 4; ++i) image.stroke(history, 0, i, 0, 'a' + i);
    EXPECT_EQ(history.recordCount(), 3);
    int undone = 0;
    while (history.canUndo()) {
        history.undo(image);
        ++undone;
    }
    EXPECT_EQ(undone, 3);
    EXPECT_EQ(image.layers[0].grid(0, 0).glyph, 'a');  // the first stroke can no longer be undone
    EXPECT_EQ(image.layers[0].grid(1, 0).glyph, 32);
}

TEST_F(UndoHistoryTest, SavedStateDroppedAtTheLimitCountsAsChanged) {
    history.setLimit(2);
    FakeImage image(1);
    image.stroke(history, 0, 0, 0, 'a');
    history.markSaved();
    image.stroke(history, 0, 1, 0, 'b');
    // The saved position was 1 and has to shift to 0 along with the dropped record. Undoing 'c'
    // still leaves 'b' in place, and undoing 'b' reaches the saved state.
    image.stroke(history, 0, 2, 0, 'c');  // drops the first record; the saved state is one record back
    history.undo(image);
    EXPECT_TRUE(history.hasUnsavedProgress());
    history.undo(image);  // back at the saved state
    EXPECT_FALSE(history.hasUnsavedProgress());

    UndoHistory other(1);
    other.markSaved();  // saved before any record
    image.stroke(other, 0, 0, 0, 'x');
    image.stroke(other, 0, 0, 0, 'y');  // the record leading back to the saved state is gone
    // Leads back to 'x', not to the saved state before it. The position is the lowest one left,
    // yet it must not be taken for the saved one.
    other.undo(image);
    EXPECT_TRUE(other.hasUnsavedProgress());
}

TEST_F(UndoHistoryTest, UndoIsIgnoredWhileAStrokeIsOpen) {
    FakeImage image(1);
    image.stroke(history, 0, 0, 0, 'a');
    // No actionComplete() follows, so the stroke stays open. Undo and redo must leave the position
    // at 1, and closing the stroke then counts it as the second record.
    image.paint(history, 0, 1, 0, 'b');
    history.undo(image);
    history.redo(image);
    EXPECT_EQ(history.position(), 1);
    history.actionComplete();
    EXPECT_EQ(history.position(), 2);
}

TEST_F(UndoHistoryTest, LimitBelowOneIsOne) {
    // The constructor and setLimit() both have to raise a smaller value to 1: 0 here and -4 below.
    UndoHistory h(0);
    EXPECT_EQ(h.limit(), 1);
    h.setLimit(-4);
    EXPECT_EQ(h.limit(), 1);
}

using UndoHistoryDeath = UndoHistoryTest;

TEST_F(UndoHistoryDeath, ProtocolBreaksAreFatal) {
    // This style runs the test again in a new process up to the death statement, which avoids
    // forking while other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FakeImage image(1);
    // The statement runs in a child process, so the stroke it opens never reaches this process:
    // the history here is still empty for the next two checks. The empty pattern accepts any error
    // output.
    EXPECT_EXIT(
        {
            image.paint(history, 0, 0, 0, 'a');
            history.actionChangedLayer(UndoHistory::LAYER_HIDE, 0);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            image.paint(history, 0, 0, 0, 'a');
            history.actionChangedImageSize(1, 1, 2, 2);
        },
        ::testing::ExitedWithCode(1), "");
    // No stroke is open, so there is nothing to complete.
    EXPECT_EXIT(history.actionComplete(), ::testing::ExitedWithCode(1), "");
}

}  // namespace
