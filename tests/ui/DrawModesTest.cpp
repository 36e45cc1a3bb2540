// Half-block drawing and symmetry through the real frame loop: h and m switch the modes with the
// program's bindings, the pointer's pixel row inside a cell chooses the half, and the test reads the
// layer back as golden rows of half-cell colours and of glyphs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/ui/CCanvas.h"
#include "app/ui/DrawModes.h"
#include "app/ui/ToolShapes.h"
#include "tests/support/CaseName.h"
#include "engine/XFontSet.h"
#include "engine/XFonts.h"
#include "tests/ui/CanvasFixture.h"

namespace {

using painttest::CanvasTest;
using painttest::Rows;
using tabletest::caseName;
using tabletest::PrintTo;

const XColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255);

char colorLetter(const XColor& c) {
    if (c == colorKey) return '.';
    if (c == colorBlack) return 'k';
    if (c == colorWhite) return 'W';
    if (c == kRed) return 'R';
    if (c == kGreen) return 'G';
    if (c == kBlue) return 'B';
    return '?';
}

// Glyph rows with the half blocks spelled '^' (upper), '_' (lower) and '#' (full).
char glyphLetter(int g) {
    switch (g) {
        case 223:
            return '^';
        case 220:
            return '_';
        case 219:
            return '#';
        case 32:
            return '.';
        default:
            return g > 32 && g < 127 ? static_cast<char>(g) : '?';
    }
}

class DrawModesCanvas : public CanvasTest {
protected:
    // The pointer over half cell h: pixel row 2 of the cell for an upper half, row 9 for a lower one.
    void pointAtHalf(XPoint h) {
        const XPoint base{CCanvas::kSidebarWidth + offset().x + h.x, offset().y + h.y / 2};
        pointer_ = base;
        pixel_ = {base.x * kGlyphW + 4, base.y * kGlyphH + (h.y % 2 == 1 ? 9 : 2)};
        mouseMove(pixel_.x, pixel_.y);
    }
    void halfButton(bool press, Uint8 which = SDL_BUTTON_LEFT) {
        mouseButton(pixel_.x, pixel_.y, which, press);
        runFrames(1);
    }
    void halfDrag(XPoint from, XPoint to) {
        pointAtHalf(from);
        halfButton(true);
        pointAtHalf(to);
        runFrames(1);
        halfButton(false);
    }
    void halfClick(XPoint h, Uint8 which = SDL_BUTTON_LEFT) {
        pointAtHalf(h);
        halfButton(true, which);
        halfButton(false, which);
    }
    Rows halves(int layer = 0) {
        const ImageLayer& g = art().layer(layer)->cells;
        const HalfBlockGlyphs glyphs;
        Rows out(static_cast<std::size_t>(2 * g.height()),
                 std::string(static_cast<std::size_t>(g.width()), ' '));
        for (int x = 0; x < g.width(); ++x) {
            for (int y = 0; y < 2 * g.height(); ++y)
                out[y][x] = colorLetter(halfColor(g(x, y / 2), y % 2 == 1, glyphs));
        }
        return out;
    }
    Rows glyphs(int layer = 0) {
        const ImageLayer& g = art().layer(layer)->cells;
        Rows out(static_cast<std::size_t>(g.height()), std::string(static_cast<std::size_t>(g.width()), ' '));
        for (int x = 0; x < g.width(); ++x) {
            for (int y = 0; y < g.height(); ++y) out[y][x] = glyphLetter(g(x, y).glyph);
        }
        return out;
    }
    // 4 x 3 cells: a row of spaces on black, a transparent row, and the coloured row
    // "upper block green on blue, lower block green on blue, full block green, 'A' white on blue".
    void sceneOfThreeRows() {
        makeCanvas(4, 3);
        ImageLayer& g = art().layer(0)->cells;
        for (int x = 0; x < 4; ++x) g(x, 1) = blankImageCell();
        g(0, 2) = imageCell(223, kGreen, kBlue);
        g(1, 2) = imageCell(220, kGreen, kBlue);
        g(2, 2) = imageCell(219, kGreen, kGreen);
        g(3, 2) = imageCell('A', colorWhite, kBlue);
    }

    XPoint pixel_;
};

const Rows kSceneHalves{"kkkk", "kkkk", "....", "....", "GBGB", "BGGB"};
const Rows kSceneGlyphs{"....", "....", "^_#A"};

// A font set that is not in code page order names its half blocks through its code point table; what
// the table leaves out keeps the code page number.
TEST(HalfBlockGlyphs, ComeFromTheCodePointTableOrTheCodePage) {
    EXPECT_EQ(halfBlockGlyphs(nullptr).upper, 223);
    XFonts fonts;
    XFontSet set(fonts);
    std::istringstream table("1 9600\n2 9604\n");
    set.readUtf8Table(table, "test_utf8.txt");
    const HalfBlockGlyphs g = halfBlockGlyphs(&set);
    EXPECT_EQ(g.upper, 1);
    EXPECT_EQ(g.lower, 2);
    EXPECT_EQ(g.full, 219);
}

struct HalfCase {
    const char* name;
    std::vector<SDL_Keycode> toolKeys;  // pressed before drawing
    XColor fore;                        // brush fore
    XPoint from, to;                    // half cells of the stroke (a click when equal)
    Rows halves;                        // the layer's half-cell colours afterwards
    Rows glyphs;
    bool records = true;  // false: the stroke writes nothing and records no undo step
};

class HalfBlockTools : public DrawModesCanvas, public ::testing::WithParamInterface<HalfCase> {};

TEST_P(HalfBlockTools, DrawHalfCellPixelsKeepingTheOtherHalfAsOneUndoStep) {
    const HalfCase& c = GetParam();
    sceneOfThreeRows();
    tapKey(SDLK_h);
    ASSERT_TRUE(canvas_->settings().paint.halfBlockMode.get());
    for (SDL_Keycode k : c.toolKeys) tapKey(k);
    canvas_->brush().fore = c.fore;
    canvas_->brush().glyph = 'x';  // never written: the pixels choose their glyphs
    halfDrag(c.from, c.to);
    EXPECT_EQ(halves(), c.halves);
    EXPECT_EQ(glyphs(), c.glyphs);
    EXPECT_EQ(art().history().recordCount(), c.records ? 1 : 0);
    tapKey(SDLK_z);
    EXPECT_EQ(halves(), kSceneHalves);
    EXPECT_EQ(glyphs(), kSceneGlyphs);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, HalfBlockTools,
    ::testing::Values(
        HalfCase{"CellUpperOnBlank", {}, kRed, {1, 0}, {1, 0},
                 {"kRkk", "kkkk", "....", "....", "GBGB", "BGGB"}, {".^..", "....", "^_#A"}},
        // A cell is transparent only as a whole: the other half of a transparent cell turns black.
        HalfCase{"CellLowerOnTransparent", {}, kRed, {2, 3}, {2, 3},
                 {"kkkk", "kkkk", "..k.", "..R.", "GBGB", "BGGB"}, {"....", ".._.", "^_#A"}},
        HalfCase{"CellLowerOfAnUpperBlockKeepsItsUpperColour", {}, kRed, {0, 5}, {0, 5},
                 {"kkkk", "kkkk", "....", "....", "GBGB", "RGGB"}, {"....", "....", "__#A"}},
        HalfCase{"CellUpperMatchingTheLowerGivesAFullBlock", {}, kGreen, {1, 4}, {1, 4},
                 {"kkkk", "kkkk", "....", "....", "GGGB", "BGGB"}, {"....", "....", "^##A"}},
        HalfCase{"CellOnAGlyphKeepsItsBackInTheOtherHalf", {}, kRed, {3, 5}, {3, 5},
                 {"kkkk", "kkkk", "....", "....", "GBGB", "BGGR"}, {"....", "....", "^_#_"}},
        HalfCase{"CellKeyColourOnTransparentStaysABlankTransparentCell", {}, colorKey, {0, 2}, {0, 2},
                 kSceneHalves, kSceneGlyphs},
        HalfCase{"CellUpperOfAFullBlockSplitsIt", {}, kBlue, {2, 4}, {2, 4},
                 {"kkkk", "kkkk", "....", "....", "GBBB", "BGGB"}, {"....", "....", "^_^A"}},
        HalfCase{"LineAcrossHalves", {SDLK_l}, kRed, {0, 0}, {3, 1},
                 {"RRkk", "kkRR", "....", "....", "GBGB", "BGGB"}, {"^^__", "....", "^_#A"}},
        HalfCase{"RectOutline", {SDLK_r}, kRed, {0, 0}, {3, 3},
                 {"RRRR", "RkkR", "RkkR", "RRRR", "GBGB", "BGGB"}, {"#^^#", "#__#", "^_#A"}},
        HalfCase{"RectFilled", {SDLK_r, SDLK_r}, kRed, {1, 1}, {2, 2},
                 {"kkkk", "kRRk", ".RR.", ".kk.", "GBGB", "BGGB"}, {".__.", ".^^.", "^_#A"}},
        HalfCase{"FillAHalfCellRegion", {SDLK_i}, kRed, {3, 4}, {3, 4},
                 {"kkkk", "kkkk", "....", "....", "GBGR", "BGGR"}, {"....", "....", "^_##"}},
        HalfCase{"FillTheTransparentRow", {SDLK_i}, kRed, {0, 2}, {0, 2},
                 {"kkkk", "kkkk", "RRRR", "RRRR", "GBGB", "BGGB"}, {"....", "####", "^_#A"}},
        HalfCase{"FillStopsAtTheHalvesOfAnotherColour", {SDLK_i}, kRed, {1, 5}, {1, 5},
                 {"kkkk", "kkkk", "....", "....", "GBRB", "BRRB"}, kSceneGlyphs},
        HalfCase{"FillMatchingTheBrushDoesNothing", {SDLK_i}, colorBlack, {0, 0}, {0, 0}, kSceneHalves,
                 kSceneGlyphs, false}),
    caseName<HalfCase>);
// clang-format on

TEST_F(DrawModesCanvas, OvalInHalfBlocksIsTheOvalOfTheHalfCellGrid) {
    makeCanvas(6, 4);
    tapKey(SDLK_h);
    tapKey(SDLK_o);  // from its centre
    canvas_->brush().fore = kRed;
    halfDrag({3, 4}, {5, 7});
    // The same oval drawn on a plain grid of 6 x 8 cells marks the pixels expected.
    ImageLayer plain(6, 8, blankImageCell(colorBlack));
    BrushTarget target{plain};
    Brush marker;
    marker.glyph = 'R';
    const auto [p, q] = ovalBox({3, 4}, {5, 7}, true);
    drawOval(marker, target, p, q, false);
    Rows expected(8, std::string(6, 'k'));
    for (int x = 0; x < 6; ++x) {
        for (int y = 0; y < 8; ++y) {
            if (plain(x, y).glyph == 'R') expected[y][x] = 'R';
        }
    }
    EXPECT_NE(expected, Rows(8, std::string(6, 'k')));
    EXPECT_EQ(halves(), expected);
}

TEST_F(DrawModesCanvas, PickTakesTheColourOfTheHalfUnderThePointer) {
    sceneOfThreeRows();
    tapKey(SDLK_h);
    const XColor back = canvas_->brush().back;
    const int glyph = canvas_->brush().glyph;
    struct Pick {
        XPoint half;
        XColor fore;
    };
    for (const Pick& p :
         {Pick{{0, 4}, kGreen}, Pick{{0, 5}, kBlue}, Pick{{1, 4}, kBlue}, Pick{{1, 5}, kGreen},
          Pick{{3, 4}, kBlue}, Pick{{0, 3}, colorKey}, Pick{{2, 5}, kGreen}}) {
        halfClick(p.half, SDL_BUTTON_RIGHT);
        EXPECT_EQ(canvas_->brush().fore, p.fore) << p.half.x << "," << p.half.y;
    }
    EXPECT_EQ(canvas_->brush().back, back);  // glyph and back are not picked in this mode
    EXPECT_EQ(canvas_->brush().glyph, glyph);
}

TEST_F(DrawModesCanvas, LockedLayerRefusesHalfBlockStrokes) {
    sceneOfThreeRows();
    tapKey(SDLK_h);
    art().setLayerLocked(0, true);
    canvas_->brush().fore = kRed;
    halfClick({1, 0});
    EXPECT_EQ(halves(), kSceneHalves);
    ASSERT_FALSE(messages_.empty());
    EXPECT_EQ(messages_.back(), "Layer 1 locked");
}

TEST_F(DrawModesCanvas, HKeyTogglesAndTextKeepsWholeCells) {
    makeCanvas(6, 2);
    tapKey(SDLK_h);
    EXPECT_EQ(messages_.back(), "Half-block mode on");
    tapKey(SDLK_t);
    click({1, 1});
    tapKey(SDLK_q);
    tapKey(SDLK_RETURN);
    EXPECT_EQ(glyphs(), (Rows{"......", ".q...."}));
    tapKey(SDLK_h);
    EXPECT_EQ(messages_.back(), "Half-block mode off");
    EXPECT_FALSE(canvas_->settings().paint.halfBlockMode.get());
}

struct SymmetryCase {
    const char* name;
    int width, height;
    int presses;  // of m: 1 left-right, 2 top-bottom, 3 both, 4 off again
    std::vector<SDL_Keycode> toolKeys;
    int glyph;
    XPoint from, to;
    Rows rows;
    std::size_t cellsRecorded;  // undo entries of the stroke: a centre cell is drawn once
};

class SymmetryTools : public DrawModesCanvas, public ::testing::WithParamInterface<SymmetryCase> {};

TEST_P(SymmetryTools, DrawMirroredWithMirrorGlyphsAsOneUndoStep) {
    const SymmetryCase& c = GetParam();
    makeCanvas(c.width, c.height);
    for (int i = 0; i < c.presses; ++i) tapKey(SDLK_m);
    for (SDL_Keycode k : c.toolKeys) tapKey(k);
    canvas_->brush().glyph = c.glyph;
    drag(c.from, c.to);
    EXPECT_EQ(glyphs(), c.rows);
    ASSERT_EQ(art().history().recordCount(), 1);
    EXPECT_EQ(art().history().record(0).cells.size(), c.cellsRecorded);
    tapKey(SDLK_z);
    EXPECT_EQ(glyphs(), Rows(static_cast<std::size_t>(c.height), std::string(c.width, '.')));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, SymmetryTools,
    ::testing::Values(
        SymmetryCase{"LeftRightOdd", 5, 3, 1, {}, '/', {1, 0}, {1, 0}, {"./.\\.", ".....", "....."}, 2},
        SymmetryCase{"LeftRightOddCentreColumnOnce", 5, 3, 1, {}, '(', {2, 1}, {2, 1},
                     {".....", "..(..", "....."}, 1},
        SymmetryCase{"LeftRightEven", 6, 3, 1, {}, '(', {2, 0}, {2, 0}, {"..()..", "......", "......"}, 2},
        SymmetryCase{"LeftRightEvenLine", 6, 3, 1, {SDLK_l}, '(', {0, 1}, {1, 1},
                     {"......", "((..))", "......"}, 4},
        SymmetryCase{"TopBottomOdd", 5, 3, 2, {}, '^', {1, 0}, {1, 0}, {".^...", ".....", ".v..."}, 2},
        SymmetryCase{"TopBottomOddCentreRowOnce", 5, 3, 2, {}, '^', {1, 1}, {1, 1},
                     {".....", ".^...", "....."}, 1},
        SymmetryCase{"TopBottomEven", 5, 4, 2, {}, '^', {1, 1}, {1, 1}, {".....", ".^...", ".v...", "....."},
                     2},
        SymmetryCase{"BothCorners", 5, 3, 3, {}, '(', {0, 0}, {0, 0}, {"(...)", ".....", "(...)"}, 4},
        SymmetryCase{"BothOnTheCentreColumn", 5, 3, 3, {}, '^', {2, 0}, {2, 0}, {"..^..", ".....", "..v.."}, 2},
        SymmetryCase{"BothAtTheCentreOnce", 5, 3, 3, {}, '/', {2, 1}, {2, 1}, {".....", "../..", "....."}, 1},
        SymmetryCase{"BothRectOutline", 6, 4, 3, {SDLK_r}, '*', {0, 0}, {1, 1},
                     {"**..**", "**..**", "**..**", "**..**"}, 16},
        SymmetryCase{"OffAgainAfterBoth", 5, 3, 4, {}, '/', {1, 0}, {1, 0}, {"./...", ".....", "....."}, 1}),
    caseName<SymmetryCase>);
// clang-format on

TEST_F(DrawModesCanvas, MCyclesTheModesOnTheMessageLine) {
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) {
        tapKey(SDLK_m);
        shown.push_back(messages_.back());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Symmetry: Left-right", "Symmetry: Top-bottom",
                                               "Symmetry: Both", "Symmetry: Off"}));
}

TEST_F(DrawModesCanvas, TextWritesMirroredTextReversedWithMirroredGlyphs) {
    makeCanvas(8, 2);
    tapKey(SDLK_m);
    tapKey(SDLK_t);
    click({0, 0});
    tapKey(SDLK_9, KMOD_SHIFT);  // "("
    tapKey(SDLK_a);
    tapKey(SDLK_SLASH);
    tapKey(SDLK_RETURN);
    EXPECT_EQ(glyphs(), (Rows{"(a/..\\a)", "........"}));
    EXPECT_EQ(art().history().recordCount(), 1);
}

TEST_F(DrawModesCanvas, PasteIsStampedMirroredWithMirrorGlyphsAndCopyIsNot) {
    makeCanvas(6, 2);
    art().layer(0)->cells(0, 0) = imageCell('(', colorWhite, colorBlack);
    art().layer(0)->cells(1, 0) = imageCell('/', colorWhite, colorBlack);
    tapKey(SDLK_m);
    tapKey(SDLK_c, KMOD_CTRL);
    drag({0, 0}, {1, 0});
    EXPECT_EQ(glyphs(), (Rows{"(/....", "......"}));  // the copy selects the box alone
    tapKey(SDLK_v, KMOD_CTRL);
    click({0, 1});
    EXPECT_EQ(glyphs(), (Rows{"(/....", "(/..\\)"}));
    tapKey(SDLK_z);
    EXPECT_EQ(glyphs(), (Rows{"(/....", "......"}));
}

TEST_F(DrawModesCanvas, FillWithSymmetryFillsTheRegionAndItsMirror) {
    makeCanvas(6, 2);
    ImageLayer& g = art().layer(0)->cells;
    for (int y = 0; y < 2; ++y) g(2, y) = imageCell('|', colorWhite, colorBlack);  // a wall left of centre
    tapKey(SDLK_m);
    tapKey(SDLK_i);
    canvas_->brush().glyph = '*';
    click({0, 0});
    // The region left of the wall and its mirror; the cells right of the wall are not reached.
    EXPECT_EQ(glyphs(), (Rows{"**|.**", "**|.**"}));
    EXPECT_EQ(art().history().recordCount(), 1);
}

TEST_F(DrawModesCanvas, HalfBlocksWithBothSymmetriesMirrorThePixels) {
    makeCanvas(5, 3);
    tapKey(SDLK_h);
    for (int i = 0; i < 3; ++i) tapKey(SDLK_m);
    canvas_->brush().fore = kRed;
    halfClick({1, 0});
    EXPECT_EQ(halves(), (Rows{"kRkRk", "kkkkk", "kkkkk", "kkkkk", "kkkkk", "kRkRk"}));
    EXPECT_EQ(glyphs(), (Rows{".^.^.", ".....", "._._."}));
    tapKey(SDLK_z);
    EXPECT_EQ(halves(), Rows(6, "kkkkk"));
}

}  // namespace
