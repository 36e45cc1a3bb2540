// The canvas view through the real frame loop: SDL key and mouse events go through the command manager
// with the program's bindings into the console tree; the test looks at the image's offset, its cells,
// its undo history and the composed picture.
#include "app/ui/CCanvas.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/document/VlFormat.h"
#include "app/shell/CProgram.h"
#include "app/shell/CommandTable.h"
#include "app/shell/Config.h"
#include "tests/support/EngineFixture.h"
#include "tests/ui/PaintTestSupport.h"

namespace {

using painttest::glyphRows;
using Rows = std::vector<std::string>;

CanvasCommandIds programIds() {
    CanvasCommandIds ids;
    ids.lmb = Cmd::lmb;
    ids.lmbReleased = Cmd::lmb_released;
    ids.dragStart = Cmd::drag_start;
    ids.dragStop = Cmd::drag_stop;
    ids.esc = Cmd::esc;
    ids.rmb = Cmd::rmb;
    ids.ctrlRmb = Cmd::ctrl_rmb;
    ids.canvasN = Cmd::canvas_n;
    ids.canvasNe = Cmd::canvas_ne;
    ids.canvasE = Cmd::canvas_e;
    ids.canvasSe = Cmd::canvas_se;
    ids.canvasS = Cmd::canvas_s;
    ids.canvasSw = Cmd::canvas_sw;
    ids.canvasW = Cmd::canvas_w;
    ids.canvasNw = Cmd::canvas_nw;
    ids.imagePlus = Cmd::canvas_image_plus;
    ids.imageMinus = Cmd::canvas_image_minus;
    ids.resloc = Cmd::canvas_resloc;
    ids.center = Cmd::canvas_center;
    ids.layerPrev = Cmd::layer_prev;
    ids.layerNext = Cmd::layer_next;
    ids.modeCell = Cmd::mode_cell;
    ids.modeLine = Cmd::mode_line;
    ids.modeRect = Cmd::mode_rect;
    ids.modeOval = Cmd::mode_oval;
    ids.modeFill = Cmd::mode_fill;
    ids.modeText = Cmd::mode_text;
    ids.modeCopy = Cmd::mode_copy;
    ids.modePaste = Cmd::mode_paste;
    ids.modeCut = Cmd::mode_cut;
    ids.undo = Cmd::undo;
    ids.redo = Cmd::redo;
    ids.togGrid = Cmd::tog_grid;
    ids.togGridOver = Cmd::tog_grid_over;
    ids.gridPlus = Cmd::canvas_grid_plus;
    ids.gridMinus = Cmd::canvas_grid_minus;
    ids.trans = Cmd::canvas_trans;
    ids.transX = Cmd::canvas_transX;
    ids.clipPlus = Cmd::canvas_clip_plus;
    ids.clipMinus = Cmd::canvas_clip_minus;
    return ids;
}

// Distinct colours per skin slot, so every drawn colour names its slot.
XColor slotColor(int slot) { return XColor(10 * slot, 100 + slot, 200 - slot); }

class CanvasTest : public EngineFixture {
protected:
    static constexpr int kCanvas = 60;

    Options options() const override {
        Options o;
        o.columns = kCanvas + CCanvas::kSidebarWidth;
        o.rows = kCanvas;
        o.fixtureFonts = true;  // 8 x 12 pixel cells
        return o;
    }
    void SetUp() override {
        saved_ = Config::instance();
        EngineFixture::SetUp();
        new CProgram(&root());  // registers every domain and binding
        makeCanvas(10, 10);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        Config::instance() = saved_;
    }
    void makeCanvas(int width, int height) {
        if (canvas_ != nullptr) root().removeSubconsole(canvas_);
        document_.defaultImageWidth = width;
        document_.defaultImageHeight = height;
        document_.defaultImageBackground = colorBlack;
        CanvasServices services;
        services.skinColor = slotColor;
        services.message = [this](const std::string& text) { messages_.push_back(text); };
        services.setCursorVisible = [this](bool visible) { cursorVisible_ = visible; };
        services.pointerCell = [this] { return pointer_; };
        services.sidebarShown = [] { return true; };
        canvas_ = new CCanvas(&root(), kCanvas, kCanvas, document_, now(), programIds(), services);
        runFrames(1);
    }
    CArt& art() { return canvas_->art(); }
    XPoint offset() { return art().getOffset(); }
    Rows rows(int layer = 0) { return glyphRows(art().layer(layer)->cells); }

    // The pointer over image cell c (or any base cell), as a real motion event and as the cursor position.
    void pointAt(XPoint c) {
        const XPoint base{CCanvas::kSidebarWidth + offset().x + c.x, offset().y + c.y};
        pointer_ = base;
        mouseMove(base.x * kGlyphW + 4, base.y * kGlyphH + 6);
    }
    void button(bool press, Uint8 which = SDL_BUTTON_LEFT) {
        const XPoint base = *pointer_;
        mouseButton(base.x * kGlyphW + 4, base.y * kGlyphH + 6, which, press);
        runFrames(1);
    }
    void click(XPoint c, Uint8 which = SDL_BUTTON_LEFT) {
        pointAt(c);
        button(true, which);
        button(false, which);
    }
    void drag(XPoint from, XPoint to) {
        pointAt(from);
        button(true);
        pointAt(to);
        runFrames(1);
        button(false);
    }
    void repeatKey(SDL_Keycode key, int n, Uint16 mods = KMOD_NONE) {
        for (int i = 0; i < n; ++i) tapKey(key, mods);
    }

    Config saved_;
    DocumentSettings document_;
    CCanvas* canvas_ = nullptr;
    std::optional<XPoint> pointer_;
    std::vector<std::string> messages_;
    bool cursorVisible_ = true;
};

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
    EXPECT_EQ(rows(), (Rows{"..........", "..........", "..7.......", "..|.......", "..|.......", "..L.......",
                            "..........", "..........", "..........", ".........."}));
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
    click({1, 1});
    EXPECT_EQ(messages_, (std::vector<std::string>{"Layer 1 locked"}));
    EXPECT_EQ(rows(), Rows(10, ".........."));
}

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
    tapKey(SDLK_KP_6);  // keys work again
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

TEST_F(CanvasTest, CellPreviewFollowsThePointerWithoutTouchingTheLayer) {
    canvas_->brush().glyph = '#';
    pointAt({4, 2});
    runFrames(1);
    EXPECT_EQ(art().getCell(4, 2).glyph, '#');
    EXPECT_EQ(rows(), Rows(10, ".........."));
}

}  // namespace
