// The canvas view through the real frame loop: SDL key and mouse events go through the command manager
// with the program's bindings into the console tree; the test looks at the image's offset, its cells,
// its undo history and the composed picture.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/document/ImageEntry.h"
#include "app/document/VlFormat.h"
#include "app/document/ImageOps.h"
#include "app/ui/CCanvas.h"
#include "app/ui/LayerOperations.h"
#include "tests/ui/CanvasFixture.h"

namespace {

using painttest::CanvasTest;
using painttest::Rows;
using painttest::slotColor;

TEST_F(CanvasTest, NavigationClampsWithOneColumnInsideAndCentresWithTruncation) {
    repeatKey(SDLK_KP_6, 15);  // canvas_e: the image moves left
    EXPECT_EQ(offset().x, -9);
    repeatKey(SDLK_KP_4, 75);  // canvas_w
    EXPECT_EQ(offset().x, 59);
    tapKey(SDLK_RETURN);  // canvas_resloc
    EXPECT_EQ(offset(), (XPoint{0, 0}));
    makeCanvas(61, 20);
    tapKey(SDLK_RETURN, KMOD_CTRL);  // canvas_center
    EXPECT_EQ(offset(), (XPoint{0, 20}));
    makeCanvas(80, 20);
    tapKey(SDLK_RETURN, KMOD_CTRL);
    EXPECT_EQ(offset().x, -10);
}

TEST_F(CanvasTest, RectDragWithTheMouseDrawsOnTheLayerAsOneUndoStep) {
    tapKey(SDLK_r);  // mode_rect
    canvas_->brush().glyph = 196;
    drag({2, 2}, {2, 5});
    EXPECT_EQ(rows(), (Rows{"..........", "..........", "..7.......", "..|.......", "..|.......",
                            "..L.......", "..........", "..........", "..........", ".........."}));
    tapKey(SDLK_z);  // undo
    EXPECT_EQ(rows(), Rows(10, ".........."));
    tapKey(SDLK_y);  // redo
    EXPECT_EQ(rows()[2], "..7.......");
}

TEST_F(CanvasTest, QuickCellDragWritesTheWholeLine) {
    canvas_->brush().glyph = '*';
    pointAt({0, 0});
    button(true);
    pointAt({5, 3});
    runFrames(1);  // one fixed step sees the pointer five cells away
    button(false);
    EXPECT_EQ(rows()[0].substr(0, 6), "*.....");
    EXPECT_EQ(rows()[1].substr(0, 6), ".**...");
    EXPECT_EQ(rows()[2].substr(0, 6), "...**.");
    EXPECT_EQ(rows()[3].substr(0, 6), ".....*");
    EXPECT_EQ(art().history().recordCount(), 1);
}

TEST_F(CanvasTest, FillMatchingTheBrushRecordsNothing) {
    tapKey(SDLK_i);  // mode_fill
    canvas_->brush() = painttest::brushOf(32);
    canvas_->brush().fore = colorBlack;  // exactly the blank cells of the new image
    click({4, 4});
    EXPECT_EQ(art().history().recordCount(), 0);
    canvas_->brush().glyph = 'o';
    click({4, 4});
    EXPECT_EQ(rows(), Rows(10, "oooooooooo"));
    EXPECT_EQ(art().history().recordCount(), 1);
}

TEST_F(CanvasTest, LockedLayerShowsItsMessageAndWritesNothing) {
    art().setLayerLocked(0, true);
    canvas_->brush().glyph = '#';
    pointAt({1, 1});
    runFrames(1);
    EXPECT_NE(art().getCell(1, 1).glyph, '#');  // no preview of what the click would not write
    click({1, 1});
    EXPECT_EQ(messages_, (std::vector<std::string>{"Layer 1 locked"}));
    EXPECT_EQ(rows(), Rows(10, ".........."));
}

// What undo and redo replayed, named on the message line.
struct UndoCase {
    const char* name;
    std::function<void(CArt&)> act;  // one user action, recorded
    const char* undone;
    const char* redone;
};

void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

class CanvasUndoMessage : public CanvasTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(CanvasUndoMessage, NamesTheActionAfterUndoAndRedo) {
    tapKey(SDLK_z);
    tapKey(SDLK_y);
    EXPECT_EQ(messages_, (std::vector<std::string>{"Nothing to undo", "Nothing to redo"}));
    messages_.clear();
    art().history().beginAction();
    GetParam().act(art());
    tapKey(SDLK_z);
    tapKey(SDLK_y);
    EXPECT_EQ(messages_, (std::vector<std::string>{GetParam().undone, GetParam().redone}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CanvasUndoMessage,
    ::testing::Values(
        UndoCase{"Lock", [](CArt& a) { LayerOperations(a).toggleLock(0, true); }, "Undo: lock layer 1",
                 "Redo: lock layer 1"},
        UndoCase{"Unlock",
                 [](CArt& a) {
                     a.setLayerLocked(0, true);
                     LayerOperations(a).toggleLock(0, true);
                 },
                 "Undo: unlock layer 1", "Redo: unlock layer 1"},
        UndoCase{"HideAsksNoActivation",
                 [](CArt& a) {
                     LayerOperations(a).newLayer(1, true);
                     a.history().beginAction();
                     LayerOperations(a).toggleHide(0, true, false);
                 },
                 "Undo: hide layer 1", "Redo: hide layer 1"},
        UndoCase{"NewLayer", [](CArt& a) { LayerOperations(a).newLayer(1, true); }, "Undo: new layer 2",
                 "Redo: new layer 2"},
        UndoCase{"Cells",
                 [](CArt& a) {
                     a.history().actionChangedCell({{1, 1}, a.layer(0)->getCell(1, 1), 0});
                     a.history().actionChangedCell({{2, 1}, a.layer(0)->getCell(2, 1), 0});
                     a.history().actionComplete();
                 },
                 "Undo: change 2 cells", "Redo: change 2 cells"},
        UndoCase{"Resize", [](CArt& a) { ImageOps::resize(a, 12, 7, true); }, "Undo: resize to 12x7",
                 "Redo: resize to 12x7"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(CanvasTest, SpaceDragMovesTheImageAndKeepsClicksFromTheTools) {
    canvas_->brush().glyph = '*';
    pointAt({3, 3});
    pressKey(SDLK_SPACE);
    runFrames(1);
    EXPECT_TRUE(canvas_->dragMode());
    EXPECT_FALSE(cursorVisible_);
    button(true);
    pointAt({5, 4});  // two cells right, one down of the anchor, in canvas cells
    runFrames(1);
    EXPECT_EQ(offset(), (XPoint{2, 1}));
    button(false);
    releaseKey(SDLK_SPACE);
    runFrames(1);
    EXPECT_FALSE(canvas_->dragMode());
    EXPECT_TRUE(cursorVisible_);
    EXPECT_EQ(rows(), Rows(10, ".........."));  // the press belonged to the drag
    tapKey(SDLK_KP_6);                          // keys work again
    EXPECT_EQ(offset(), (XPoint{1, 1}));
}

TEST_F(CanvasTest, DragStartDuringAToolDragDoesNothing) {
    tapKey(SDLK_r);
    canvas_->brush().glyph = '*';
    pointAt({1, 1});
    button(true);
    pressKey(SDLK_SPACE);
    runFrames(1);
    EXPECT_FALSE(canvas_->dragMode());
    EXPECT_TRUE(art().isDragging());
    releaseKey(SDLK_SPACE);
    pointAt({3, 3});
    runFrames(1);
    EXPECT_TRUE(art().isDragging());
    button(false);
    EXPECT_FALSE(art().isDragging());
    EXPECT_EQ(rows()[1], ".***......");
}

TEST_F(CanvasTest, GridUnderShowsOnlyThroughTransparentCells) {
    makeCanvas(40, 40);
    document_.defaultImageBackground = colorKey;
    canvas_->setGridShown(true);
    canvas_->settings().canvasGridOverlay = false;
    art().layer(0)->cells(20, 20).back = colorKey;
    runFrames(1);
    EXPECT_EQ(art().getCell(20, 20).glyph, 43);
    EXPECT_EQ(art().getCell(20, 20).fore, slotColor(10));
    EXPECT_EQ(art().getCell(20, 30).glyph, 32);  // opaque black cell of layer 1 hides the mark
    canvas_->settings().canvasGridOverlay = true;
    runFrames(1);
    EXPECT_EQ(art().getCell(20, 30).glyph, 43);
}

TEST_F(CanvasTest, ExplicitTransparencyShowsOnlyTheActiveLayerAsACheckerboard) {
    art().insertLayer(1);
    art().layer(0)->cells(0, 0).setGlyph('a');
    art().layer(1)->cells(1, 0) = imageCell('b', colorWhite, colorBlack);
    art().setActiveLayer(1);
    runFrames(1);
    EXPECT_EQ(art().getCell(0, 0).glyph, 'a');
    tapKey(SDLK_n);  // canvas_trans
    EXPECT_EQ(messages_.back(), "Explicit transparency on");
    EXPECT_EQ(art().getCell(0, 0).glyph, 219);
    EXPECT_EQ(art().getCell(0, 0).fore, slotColor(13));
    EXPECT_EQ(art().getCell(2, 0).fore, slotColor(13));
    EXPECT_EQ(art().getCell(0, 1).fore, slotColor(14));
    EXPECT_EQ(art().getCell(1, 0).glyph, 'b');
    tapKey(SDLK_n);
    EXPECT_EQ(art().getCell(0, 0).glyph, 'a');
    EXPECT_EQ(art().layer(0)->getCell(0, 0).glyph, 'a');  // the image itself never changed
}

TEST_F(CanvasTest, TextToolTypesIntoThePreviewAndCtrlEnterOnTheLastRowEnds) {
    tapKey(SDLK_t);  // mode_text
    click({7, 8});
    for (SDL_Keycode k : {SDLK_a, SDLK_b, SDLK_c, SDLK_d}) tapKey(k);
    EXPECT_EQ(art().getCell(8, 8).glyph, 'b');  // the preview shows the entry
    EXPECT_EQ(rows()[8], "..........");
    tapKey(SDLK_RETURN, KMOD_CTRL);
    EXPECT_EQ(rows()[8], ".......abc");  // cut at the right edge
    EXPECT_TRUE(art().isDragging());
    EXPECT_EQ(art().lastDragCell, (XPoint{7, 9}));
    tapKey(SDLK_x);
    tapKey(SDLK_RETURN, KMOD_CTRL);  // the last row: written, and the entry ends
    EXPECT_EQ(rows()[9], ".......x..");
    EXPECT_FALSE(art().isDragging());
    tapKey(SDLK_KP_6);  // key commands work again
    EXPECT_EQ(offset().x, -1);
    tapKey(SDLK_z);
    EXPECT_EQ(rows()[9], "..........");
    EXPECT_EQ(rows()[8], ".......abc");
}

TEST_F(CanvasTest, TextEscapeWritesNothingAndUpBrowsesTheHistory) {
    tapKey(SDLK_t);
    click({0, 0});
    tapKey(SDLK_q);
    tapKey(SDLK_RETURN);
    click({0, 2});
    tapKey(SDLK_UP);
    EXPECT_EQ(canvas_->textInput().getText(), "q");
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(art().isDragging());
    EXPECT_EQ(rows()[0], "q.........");
    EXPECT_EQ(rows()[2], "..........");
}

TEST_F(CanvasTest, RectDragShowsItsDimensionLabelBesideThePointerUntilTheDragEnds) {
    tapKey(SDLK_r);
    XConsole& label = *art().dimensionLabel;
    pointAt({1, 1});
    button(true);
    pointAt({4, 3});
    runFrames(1);
    EXPECT_FALSE(label.isHidden());
    EXPECT_EQ(label.getWidth(), 3);
    EXPECT_EQ(label.getOffset(), (XPoint{5, 3}));  // right of the pointer: 4 + 3 < 10
    EXPECT_EQ(label.getGlyph(0, 0), '4');
    EXPECT_EQ(label.getGlyph(2, 0), '3');
    button(false);
    EXPECT_TRUE(label.isHidden());
    tapKey(SDLK_d, KMOD_CTRL);  // tog_rectdim
    pointAt({1, 1});
    button(true);
    pointAt({4, 3});
    runFrames(1);
    EXPECT_TRUE(label.isHidden());
    button(false);
}

TEST_F(CanvasTest, CutAndPastedCellsReachTheSavedFile) {
    document_.defaultImageBackground = XColor(0, 0, 90);
    art().layer(0)->cells(1, 1) = imageCell('(', colorWhite, colorBlack);
    art().layer(0)->cells(2, 1) = imageCell('x', colorWhite, colorBlack);
    tapKey(SDLK_x, KMOD_CTRL);  // mode_cut
    ASSERT_EQ(canvas_->tools().selection().tool(), ToolSelection::COPY);
    ASSERT_EQ(canvas_->tools().selection().option(), 1);
    drag({1, 1}, {2, 1});
    tapKey(SDLK_v, KMOD_CTRL);  // mode_paste
    tapKey(SDLK_v, KMOD_CTRL);  // horizontal flip: "(" mirrors to ")" in the fixture font
    click({6, 7});
    const std::string path = "paint.vl";
    ImageEntry entry(path, document_, false);
    ASSERT_TRUE(art().save(entry, true));
    VlReadResult read;
    ASSERT_TRUE(readVlFile(path, 256, read, "test"));
    ASSERT_EQ(read.layers.size(), 1u);
    const Rows saved = painttest::glyphRows(read.layers[0]);
    EXPECT_EQ(saved[1], "..........");
    EXPECT_EQ(saved[7], "......x)..");
    EXPECT_EQ(read.layers[0](1, 1).back, XColor(0, 0, 90));  // cut from layer 1: its default background
}

TEST_F(CanvasTest, PastePreviewStopsAtTheCopyLayerDepth) {
    art().newLayer(1);
    art().newLayer(2);
    art().activeLayer = 2;
    // One glyph per layer, side by side: each copied entry shows in its own column.
    art().layer(2)->cells(1, 1) = imageCell('c', colorWhite, colorBlack);
    art().layer(1)->cells(2, 1) = imageCell('b', colorWhite, colorBlack);
    art().layer(0)->cells(3, 1) = imageCell('a', colorWhite, colorBlack);
    art().copyLayerDepth = 3;
    tapKey(SDLK_c, KMOD_CTRL);
    drag({1, 1}, {3, 1});
    ASSERT_EQ(art().copyBuffer.size(), 3u);
    art().copyLayerDepth = 2;
    tapKey(SDLK_v, KMOD_CTRL);
    pointAt({5, 5});
    runFrames(1);
    EXPECT_EQ(art().getCell(5, 5).glyph, 'c');
    EXPECT_EQ(art().getCell(6, 5).glyph, 'b');
    EXPECT_NE(art().getCell(7, 5).glyph, 'a');  // below the depth: a paste would not write it
}

// The largest images are scrolled to their far corner: previews, strokes, a fill of every cell and
// their undo all meet the cells there, with glyphs past one byte.
TEST_F(CanvasTest, BigImageScrolledToItsCornerDrawsFillsAndUndoes) {
    constexpr int kSide = 2000;
    makeCanvas(kSide, kSide);
    art().moveTo(kCanvas - kSide, kCanvas - kSide);
    const XCell blank = art().layer(0)->getCell(0, 0);
    tapKey(SDLK_r);  // mode_rect
    canvas_->brush().glyph = 300;
    pointAt({kSide - 9, kSide - 9});
    button(true);
    pointAt({kSide - 1, kSide - 1});
    runFrames(1);
    EXPECT_EQ(art().getCell(kSide - 1, kSide - 5).glyph, 300);  // the preview, composed
    EXPECT_EQ(art().layer(0)->getCell(kSide - 1, kSide - 5), blank);
    art().moveTo(kCanvas - kSide + 3, kCanvas - kSide + 3);  // scrolled during the drag
    pointAt({kSide - 6, kSide - 6});
    runFrames(1);
    EXPECT_EQ(art().getCell(kSide - 6, kSide - 8).glyph, 300);
    EXPECT_EQ(art().getCell(kSide - 4, kSide - 9).glyph, 32);  // the larger preview is gone
    button(false);
    EXPECT_EQ(art().layer(0)->getCell(kSide - 6, kSide - 9).glyph, 300);
    EXPECT_EQ(art().layer(0)->getCell(kSide - 4, kSide - 9), blank);

    tapKey(SDLK_i);  // mode_fill
    canvas_->brush().glyph = 1023;
    click({kSide - 4, kSide - 4});
    EXPECT_EQ(art().layer(0)->getCell(0, 0).glyph, 1023);
    EXPECT_EQ(art().layer(0)->getCell(kSide - 1, kSide - 1).glyph, 1023);
    EXPECT_EQ(art().layer(0)->getCell(kSide - 6, kSide - 9).glyph, 300);  // the frame bounds the fill
    EXPECT_EQ(art().layer(0)->getCell(kSide - 7, kSide - 7), blank);
    tapKey(SDLK_z);
    EXPECT_EQ(art().layer(0)->getCell(0, 0), blank);
    EXPECT_EQ(art().layer(0)->getCell(kSide - 1, kSide - 1), blank);
    tapKey(SDLK_z);
    EXPECT_EQ(art().layer(0)->getCell(kSide - 6, kSide - 9), blank);
    EXPECT_EQ(art().history().recordCount(), 2);
}

// Cells no layer covers show the image's extent as a faint checkerboard of the surround colour; drawn
// cells and the surround beyond the image keep their colours.
TEST_F(CanvasTest, UncoveredCellsShowAsACheckerboardInsideTheImageOnly) {
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) art().layer(0)->cells(x, y) = blankImageCell();
    }
    art().layer(0)->cells(5, 5) = imageCell('#', colorWhite, colorBlack);
    runFrames(1);
    const XColor surround = slotColor(9);
    const XColor even = art().getCell(0, 0).back, odd = art().getCell(1, 0).back;
    EXPECT_NE(even, odd);
    EXPECT_NE(even, surround);
    EXPECT_NE(odd, surround);
    EXPECT_NE(even, colorKey);
    EXPECT_EQ(art().getCell(1, 1).back, even);
    EXPECT_EQ(art().getCell(5, 5).back, colorBlack);
    EXPECT_EQ(canvas_->getCell(offset().x + 12, offset().y + 3).back, surround);
}

TEST_F(CanvasTest, CellPreviewFollowsThePointerWithoutTouchingTheLayer) {
    canvas_->brush().glyph = '#';
    pointAt({4, 2});
    runFrames(1);
    EXPECT_EQ(art().getCell(4, 2).glyph, '#');
    EXPECT_EQ(rows(), Rows(10, ".........."));
}

}  // namespace
