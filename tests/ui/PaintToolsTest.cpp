// Tool input on the edited image: presses, drag steps, releases and cancels of every tool with their
// undo actions and input capture, the Text tool's Enter and Ctrl+Enter, pick, tool selection and the
// previews.
#include <gtest/gtest.h>

#include "app/ui/PaintTools.h"
#include "tests/ui/PaintTestSupport.h"

namespace {

using painttest::brushOf;
using painttest::glyphRows;
using painttest::gridOf;
using Rows = std::vector<std::string>;

class RecordingHost : public ToolHost {
public:
    int captured = 0;  // capture depth: every capture must be released once
    int textEntries = 0;
    bool cursorVisible = true;
    bool entryActive = false;
    std::vector<std::string> messages;

    void captureInput() override { ++captured; }
    void releaseInput() override { --captured; }
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void setCursorVisible(bool visible) override { cursorVisible = visible; }
    void beginTextEntry() override {
        ++textEntries;
        entryActive = true;
    }
    void endTextEntry() override { entryActive = false; }
};

class Tools : public ::testing::Test {
protected:
    painttest::ArtScene scene{8, 5, 2};
    CArt* image = scene.art;
    PaintSettings settings;
    RecordingHost host;
    // Built on host, so it has to be declared after it.
    PaintTools tools{host};
    Brush brush = brushOf('*');

    // Draws layer 0 as opaque blank cells. Layer 1 stays transparent as the scene made it.
    void SetUp() override { scene.setRows(0, Rows(5, "........")); }
    Rows rows(int layer = 0) const { return scene.rows(layer); }
    ImageLayer& cells(int layer) { return scene.cells(layer); }
    // Calls selectTool only while another tool is selected. A call for the current tool would
    // advance its option, so Rect would silently turn from outline to filled.
    void select(int tool) {
        while (tools.selection().tool() != tool) tools.selectTool(*image, tool, settings);
    }
    Rows entryRows() const { return glyphRows(image->copyBuffer.at(0)->cells); }
    void drag(XPoint from, XPoint to) {
        // A failed ASSERT returns from this helper only, not from the test that called it. The
        // drag is then skipped while the caller's own checks still run.
        ASSERT_TRUE(tools.press(*image, brush, from));
        tools.dragStep(*image, brush, to);
        tools.release(*image, brush, to, settings);
    }
    void undo() { scene.undo(); }
};

TEST_F(Tools, SelectingTheSelectedToolAdvancesItsOption) {
    tools.selectTool(*image, ToolSelection::RECT, settings);
    EXPECT_EQ(tools.selection().option(ToolSelection::RECT), 0);
    tools.selectTool(*image, ToolSelection::RECT, settings);
    EXPECT_EQ(tools.selection().option(ToolSelection::RECT), 1);
    // Rect has two options, so the third call wraps round to 0. Line has none to advance and stays
    // at 0 however often it is selected.
    tools.selectTool(*image, ToolSelection::RECT, settings);
    EXPECT_EQ(tools.selection().option(ToolSelection::RECT), 0);
    tools.selectTool(*image, ToolSelection::LINE, settings);
    tools.selectTool(*image, ToolSelection::LINE, settings);
    EXPECT_EQ(tools.selection().tool(), ToolSelection::LINE);
    EXPECT_EQ(tools.selection().option(ToolSelection::LINE), 0);
    tools.selectCopy(*image, true, settings);
    EXPECT_EQ(tools.selection().tool(), ToolSelection::COPY);
    EXPECT_EQ(tools.selection().option(), 1);
    tools.selectCopy(*image, true, settings);  // advanced to copy, then set to cut again
    EXPECT_EQ(tools.selection().option(), 1);
    tools.selectCopy(*image, false, settings);
    EXPECT_EQ(tools.selection().option(), 0);
    EXPECT_EQ(ToolSelection::indicatorGlyph(ToolSelection::PASTE, 2), 18);
    EXPECT_EQ(ToolSelection::indicatorGlyph(ToolSelection::LINE, 0), -1);
    EXPECT_STREQ(ToolSelection::name(ToolSelection::FILL), "Fill");
}

TEST_F(Tools, AdvancingThePasteOptionFlipsTheBuffer) {
    scene.setRows(0, {"ab......", "........", "........", "........", "........"});
    select(ToolSelection::COPY);
    drag({0, 0}, {1, 0});
    EXPECT_EQ(entryRows(), (Rows{"ab"}));
    // Switching to Paste leaves the copied cells as they are; only selecting it again flips them.
    select(ToolSelection::PASTE);
    EXPECT_EQ(entryRows(), (Rows{"ab"}));
    tools.selectTool(*image, ToolSelection::PASTE, settings);
    EXPECT_EQ(tools.selection().option(), 1);
    // The flip is made in the copy buffer itself, not just while pasting, so what is stamped below
    // is simply the buffer as it stands.
    EXPECT_EQ(entryRows(), (Rows{"ba"}));
    // Paste finishes on the press: the cells are written with their left end at the pressed cell
    // and no input capture is left to release.
    ASSERT_TRUE(tools.press(*image, brush, {5, 4}));
    EXPECT_EQ(rows()[4], ".....ba.");
    EXPECT_EQ(host.captured, 0);
}

TEST_F(Tools, LockedLayerRefusesEveryToolButCopy) {
    image->setLayerLocked(0, true);
    select(ToolSelection::CELL);
    // The lock is checked before a drag begins, so there is no drag to end. The message counts
    // layers from 1, so index 0 is reported as layer 1.
    EXPECT_FALSE(tools.press(*image, brush, {1, 1}));
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Layer 1 locked"}));
    EXPECT_FALSE(image->isDragging());
    select(ToolSelection::COPY);
    // Copy only reads the layer, so the lock does not stop it. It fills the copy buffer without
    // changing a cell or adding a record.
    EXPECT_TRUE(tools.press(*image, brush, {1, 1}));
    tools.release(*image, brush, XPoint{2, 2}, settings);
    EXPECT_EQ(image->copyBuffer.size(), 1u);
    EXPECT_EQ(rows(), Rows(5, "........"));
    EXPECT_EQ(image->history().recordCount(), 0);
    EXPECT_EQ(host.captured, 0);
}

TEST_F(Tools, LineIsDrawnOnReleaseAsOneUndoStepAndNotWhenReleasedOffTheImage) {
    select(ToolSelection::LINE);
    ASSERT_TRUE(tools.press(*image, brush, {0, 0}));
    EXPECT_EQ(host.captured, 1);
    tools.dragStep(*image, brush, XPoint{3, 1});
    EXPECT_EQ(rows(), Rows(5, "........"));  // nothing before the release
    // The end point comes from the release, (4,2), and not from the last drag step at (3,1). The
    // line takes one cell per column: rows 0, 1, 1, 2, 2 for columns 0 to 4.
    tools.release(*image, brush, XPoint{4, 2}, settings);
    EXPECT_EQ(rows(), (Rows{"*.......", ".**.....", "...**...", "........", "........"}));
    EXPECT_EQ(host.captured, 0);
    EXPECT_FALSE(image->isDragging());
    undo();
    EXPECT_EQ(rows(), Rows(5, "........"));

    ASSERT_TRUE(tools.press(*image, brush, {0, 0}));
    // No position means that the button came up off the image. The line is dropped, but the
    // capture must still be given back and no action may stay open.
    tools.release(*image, brush, std::nullopt, settings);
    EXPECT_EQ(rows(), Rows(5, "........"));
    EXPECT_EQ(host.captured, 0);
    EXPECT_FALSE(image->history().isCellActionPending());
}

TEST_F(Tools, QuickCellDragWritesTheWholeLineAndUndoesAsOneAction) {
    select(ToolSelection::CELL);
    ASSERT_TRUE(tools.press(*image, brush, {0, 0}));
    // The pointer jumps five columns in one step, and the tool fills the gap with a line, one cell
    // per column at rows 0, 1, 1, 2, 2, 3. Without that a quick stroke would leave holes.
    tools.dragStep(*image, brush, XPoint{5, 3});
    EXPECT_TRUE(image->history().isCellActionPending());  // open until release
    tools.release(*image, brush, XPoint{5, 3}, settings);
    EXPECT_EQ(rows(), (Rows{"*.......", ".**.....", "...**...", ".....*..", "........"}));
    EXPECT_FALSE(image->history().isCellActionPending());
    undo();
    EXPECT_EQ(rows(), Rows(5, "........"));
}

TEST_F(Tools, CellDragLeavingTheImageKeepsItsCellsAndClosesTheAction) {
    select(ToolSelection::CELL);
    ASSERT_TRUE(tools.press(*image, brush, {7, 0}));
    tools.dragStep(*image, brush, XPoint{7, 1});
    // Leaving the image ends the drag right there: the capture is released and the action closed,
    // with the two cells already drawn kept as one undo step.
    tools.dragStep(*image, brush, std::nullopt);
    EXPECT_FALSE(image->isDragging());
    EXPECT_EQ(host.captured, 0);
    EXPECT_FALSE(image->history().isCellActionPending());
    EXPECT_EQ(rows()[1], ".......*");
    tools.release(*image, brush, XPoint{7, 1}, settings);  // the late release changes nothing
    EXPECT_EQ(image->history().recordCount(), 1);
}

TEST_F(Tools, RectOvalAndTheirCancel) {
    select(ToolSelection::RECT);
    drag({1, 1}, {3, 3});
    EXPECT_EQ(rows(), (Rows{"........", ".***....", ".*.*....", ".***....", "........"}));
    undo();
    ASSERT_TRUE(tools.press(*image, brush, {1, 1}));
    tools.cancel(*image);
    EXPECT_EQ(host.captured, 0);
    // After a cancel there is no drag to finish, so this release must not draw the rectangle.
    tools.release(*image, brush, XPoint{3, 3}, settings);
    EXPECT_EQ(rows(), Rows(5, "........"));

    select(ToolSelection::OVAL);
    settings.ovalFromCenter = true;
    // From the centre, the drag of two columns counts to both sides, which makes five cells. The
    // same drag without the setting spans only columns 2 to 4.
    drag({2, 2}, {4, 2});  // centred on (2,2): box (0,2)..(4,2)
    EXPECT_EQ(rows()[2], "*****...");
    undo();
    settings.ovalFromCenter = false;
    drag({2, 2}, {4, 2});
    EXPECT_EQ(rows()[2], "..***...");
}

TEST_F(Tools, FillMatchingTheBrushRecordsNothingAndOtherFillsCloseAtOnce) {
    select(ToolSelection::FILL);
    ASSERT_TRUE(tools.press(*image, brush, {0, 0}));
    EXPECT_EQ(rows(), Rows(5, "********"));
    // Fill has no drag, so its action is closed within the press and needs no release.
    EXPECT_FALSE(image->history().isCellActionPending());
    EXPECT_EQ(image->history().recordCount(), 1);
    // The brush now matches the filled layer. The press is still accepted, but the fill writes
    // nothing, so the record count stays at one and no drag starts.
    ASSERT_TRUE(tools.press(*image, brush, {3, 3}));
    EXPECT_EQ(image->history().recordCount(), 1);
    EXPECT_FALSE(image->isDragging());
}

TEST_F(Tools, TextEnterAndCtrlEnterDownToTheLastRow) {
    select(ToolSelection::TEXT);
    ASSERT_TRUE(tools.press(*image, brush, {5, 3}));
    EXPECT_TRUE(host.entryActive);
    EXPECT_FALSE(host.cursorVisible);
    tools.release(*image, brush, XPoint{5, 3}, settings);  // ignored by the Text tool
    EXPECT_TRUE(image->isDragging());
    // Only three columns are left from column 5 of a layer eight wide, so "abc" is written and the
    // 'd' is cut off. Ctrl+Enter then opens a second entry one row down, in the same column.
    tools.textEnter(*image, brush, "abcd", true, 0, 60);
    EXPECT_TRUE(image->isDragging());
    EXPECT_EQ(image->lastDragCell, (XPoint{5, 4}));
    EXPECT_EQ(host.textEntries, 2);
    tools.textEnter(*image, brush, "xyz", true, 0, 60);  // the last row: written, entry ends
    EXPECT_FALSE(image->isDragging());
    EXPECT_FALSE(host.entryActive);
    EXPECT_TRUE(host.cursorVisible);
    EXPECT_EQ(host.captured, 0);
    EXPECT_EQ(rows(), (Rows{"........", "........", "........", ".....abc", ".....xyz"}));
    // The history keeps the text as typed, so "abcd" is whole although only three letters fitted.
    EXPECT_EQ(tools.textHistory().texts(), (std::vector<std::string>{"abcd", "xyz"}));
    // Each entered line is an action of its own, so one undo clears "xyz" and leaves the line
    // above it.
    undo();
    EXPECT_EQ(rows()[4], "........");
    EXPECT_EQ(rows()[3], ".....abc");
}

TEST_F(Tools, TextEscapeWritesNothing) {
    select(ToolSelection::TEXT);
    ASSERT_TRUE(tools.press(*image, brush, {0, 0}));
    tools.cancel(*image);
    EXPECT_FALSE(image->isDragging());
    EXPECT_EQ(host.captured, 0);
    // Text that arrives after the cancel finds no entry in progress and is ignored, leaving
    // neither cells nor a record.
    tools.textEnter(*image, brush, "late", false, 0, 60);
    EXPECT_EQ(rows(), Rows(5, "........"));
    EXPECT_EQ(image->history().recordCount(), 0);
}

TEST_F(Tools, CtrlPickTakesTheTopmostOpaqueShownLayer) {
    image->insertLayer(2);
    cells(0)(1, 1).setGlyph('a');
    cells(1)(1, 1) = imageCell('b', {1, 1, 1}, {2, 2, 2});
    cells(2)(1, 1) = imageCell('c', {1, 1, 1}, {2, 2, 2});
    image->setActiveLayer(0);
    // Without the flag the active layer is read, even though two opaque layers lie above it.
    EXPECT_EQ(PaintTools::pickSource(*image, {1, 1}, false).glyph, 'a');
    // With the flag the search goes from the top down and skips hidden layers, so hiding layer 2
    // turns the answer from 'c' to 'b'.
    EXPECT_EQ(PaintTools::pickSource(*image, {1, 1}, true).glyph, 'c');
    image->setLayerHidden(2, true);
    EXPECT_EQ(PaintTools::pickSource(*image, {1, 1}, true).glyph, 'b');
    image->setLayerHidden(1, true);
    image->setLayerHidden(0, true);
    EXPECT_EQ(PaintTools::pickSource(*image, {1, 1}, true).glyph, 'a');  // layer 1 whatever its state
}

TEST_F(Tools, PreviewsDrawIntoThePreviewLayerOnly) {
    // A copy of the bottom layer to draw in. It is renewed before each glyph check because a
    // preview leaves its marks behind, while the image itself must stay blank to the end.
    ImageLayer preview = cells(0);
    select(ToolSelection::CELL);
    tools.preview(preview, *image, brush, XPoint{2, 2}, settings, false, "", 0, 0);
    EXPECT_EQ(glyphRows(preview)[2], "..*.....");
    preview = cells(0);
    tools.preview(preview, *image, brush, XPoint{2, 2}, settings, true, "", 0, 0);  // Shift or Alt
    EXPECT_EQ(glyphRows(preview), Rows(5, "........"));

    select(ToolSelection::RECT);
    ASSERT_TRUE(tools.press(*image, brush, {1, 1}));
    preview = cells(0);
    // The drag from (1,1) to (4,3) covers four columns and three rows, which is what the label
    // says.
    PreviewExtras extras = tools.preview(preview, *image, brush, XPoint{4, 3}, settings, false, "", 0, 0);
    EXPECT_EQ(glyphRows(preview)[1], ".****...");
    EXPECT_EQ(extras.label, "4x3");
    EXPECT_EQ(extras.labelX, 5);  // right of the mouse: 4 + 3 < 8
    EXPECT_EQ(extras.labelY, 3);
    tools.cancel(*image);
    EXPECT_EQ(rows(), Rows(5, "........"));

    select(ToolSelection::COPY);
    ASSERT_TRUE(tools.press(*image, brush, {4, 1}));
    extras = tools.preview(preview, *image, brush, XPoint{5, 2}, settings, false, "", 0, 0);
    // The frame lies one cell outside the selection on every side: the 2 x 2 block at (4,1) gives
    // a 4 x 4 frame starting at (3,0).
    EXPECT_EQ(extras.selectionFrame, (XRect{3, 0, 4, 4}));
    EXPECT_EQ(extras.label, "2x2");
    // The label "2x2" is three cells wide, so ending just left of the mouse at column 5 it starts
    // at 5 - 3 = 2.
    EXPECT_EQ(extras.labelX, 2);  // no room right of the frame: left of the mouse
    tools.cancel(*image);

    select(ToolSelection::TEXT);
    ASSERT_TRUE(tools.press(*image, brush, {1, 4}));
    preview = cells(0);
    // Text needs no mouse position, since it starts at the pressed cell (1,4). With the caret at
    // index 2 the cursor stands at column 1 + 2 = 3. The flag that suppressed the Cell preview has
    // no such effect here.
    extras = tools.preview(preview, *image, brush, std::nullopt, settings, true, "hi", 2, 300);
    EXPECT_EQ(glyphRows(preview)[4], ".hi.....");
    EXPECT_EQ(extras.textCursor, (XPoint{3, 4}));
    // Only the time differs from the call before: the cursor shows at 300 and is gone at 600,
    // which makes it blink.
    extras = tools.preview(preview, *image, brush, std::nullopt, settings, true, "hi", 2, 600);
    EXPECT_EQ(extras.textCursor, std::nullopt);  // the even period: no cursor
    EXPECT_EQ(rows(), Rows(5, "........"));
    EXPECT_EQ(image->history().recordCount(), 0);
}

}  // namespace
