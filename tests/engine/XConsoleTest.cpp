/*
 * Checks consoles cell by cell: text is drawn into them, a root composes its subconsoles into its
 * own grid, and the resulting glyphs, colours, cell owners and received commands are compared with
 * values worked out by hand. Printing, wrapping and alpha blending run from tables. The tree tests
 * share a fixture that installs the glyph layouts, which are global state, and holds a root of 40
 * x 20 cells; the consoles they create with new hang in that root's tree. Drawing, moving or
 * hiding a console reaches the root's cells at the next compose(), so a test draws, composes and
 * then reads the root.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Console.h"
#include "engine/XConsole.h"
#include "engine/XRoot.h"
#include "tests/support/CaseName.h"

using tabletest::caseName;
using tabletest::PrintTo;

namespace {

// The glyphs of one console row as text, '.' for spaces.
std::string rowText(const XConsole& c, int y) {
    std::string s;
    // Code 32 becomes '.', so blank cells can be counted in an expected row. The tests therefore
    // print no real '.', which would look the same as a blank.
    for (int x = 0; x < c.getWidth(); ++x)
        s += c.getGlyph(x, y) == 32 ? '.' : static_cast<char>(c.getGlyph(x, y));
    return s;
}

std::vector<std::string> rows(const XConsole& c) {
    std::vector<std::string> out;
    for (int y = 0; y < c.getHeight(); ++y) out.push_back(rowText(c, y));
    return out;
}

// A console whose update and draw count their calls.
class Probe : public Console {
public:
    using Console::Console;
    bool input(const XCommand& c) override {
        // The id is recorded before the decision, so received also lists commands that this
        // console refused. With consume set, the base class never sees the command.
        received.push_back(c.id);
        if (consume) return true;
        return Console::input(c);
    }
    void update() override {
        ++updates;
        Console::update();
    }
    std::vector<int> received;
    bool consume = false;
    int updates = 0;
};

// Layouts for the tests: slot 0 standard, slot 1 wide, slot 2 quad, slot 3 oct.
class ConsoleTree : public ::testing::Test {
protected:
    // Runs after root is constructed, since root is a member of the fixture. The layouts must be
    // in place before a test creates a console that picks one by slot number.
    void SetUp() override {
        XGlyphLayout::setLayouts(
            {XGlyphLayout(XGlyphLayout::_STANDARD, 16, 16), XGlyphLayout(XGlyphLayout::_WIDE, 16, 16),
             XGlyphLayout(XGlyphLayout::_QUAD, 16, 16), XGlyphLayout(XGlyphLayout::_OCT, 16, 16)});
        for (XGlyphLayout& l : XGlyphLayout::layouts()) {
            // The old mapping goes first, so that afterwards each of the four layouts maps codes 0
            // to 255 in the same way.
            l.resetMapping();
            l.mapCodes(0, 255, 0, 0);
        }
    }
    // The layouts belong to the class and not to the fixture, so they would otherwise carry over
    // into later tests.
    void TearDown() override { XGlyphLayout::setLayouts({}); }
    XRoot root{40, 20};
};

}  // namespace

// ---- Printing ----

struct PrintCase {
    const char* name;
    int width;
    int x, y;
    // The column x is an anchor whose meaning depends on this value: 0 starts the text there, 1
    // centres it there, 2 ends it there.
    int align;
    std::string text;
    // The value print() returns. It is not the height of the console: TwoLines expects 2 on a
    // console three rows high, and a start outside the console expects 0.
    int rows;
    std::vector<std::string> lines;  // expected rows of a 1-high..n-high console, '.' blank
};

class Print : public ::testing::TestWithParam<PrintCase> {};

TEST_P(Print, PlacesTextAndCountsRows) {
    const PrintCase& c = GetParam();
    // The console has no owner and is exactly as high as the expected list, so comparing rows()
    // checks every cell, including those that must stay blank.
    Console con(nullptr, c.width, static_cast<int>(c.lines.size()), 0, 0);
    con.setAlignment(c.align);
    EXPECT_EQ(con.print(c.x, c.y, c.text), c.rows);
    EXPECT_EQ(rows(con), c.lines);
}

// Worked anchors: right-aligned "abc" at x 9 fills columns 7 to 9. Centred "abcd" at x 5 starts at
// 5 - 4 / 2 = 3. Right-aligned "abcd" at x 1 would start at column -2, so "ab" is cut and "cd"
// lands in columns 0 and 1. Clipped text still counts as a row, and so does empty text, but a
// start beyond the width or height counts none.
INSTANTIATE_TEST_SUITE_P(
    Table, Print,
    ::testing::Values(
        PrintCase{"AtWidthDrawsNothing", 10, 10, 0, 0, "ab", 0, {".........."}},
        PrintCase{"AtHeightDrawsNothing", 10, 0, 2, 0, "ab", 0, {"..........", ".........."}},
        PrintCase{"TwoLines", 10, 0, 0, 0, "ab\ncd", 2, {"ab........", "cd........", ".........."}},
        PrintCase{"TrailingNewlineCountsEmptyRow", 10, 0, 0, 0, "ab\n", 2, {"ab........", ".........."}},
        PrintCase{"EmptyTextIsOneRow", 10, 0, 0, 0, "", 1, {".........."}},
        PrintCase{"RightAligned", 10, 9, 0, 2, "abc", 1, {".......abc"}},
        PrintCase{"Centred", 10, 5, 0, 1, "abcd", 1, {"...abcd..."}},
        PrintCase{"ClippedAtRightEdge", 5, 3, 0, 0, "abcdef", 1, {"...ab"}},
        PrintCase{"RightAlignedClippedAtLeftEdge", 5, 1, 0, 2, "abcd", 1, {"cd..."}},
        PrintCase{"ColourCodesTakeNoColumn", 10, 0, 0, 0, "a`f3`b`x`c", 1, {"abc......."}}),
    caseName<PrintCase>);

struct WrapCase {
    const char* name;
    int boxWidth;
    int align;
    std::string text;
    std::vector<std::string> lines;
};

class Wrap : public ::testing::TestWithParam<WrapCase> {};

// Runs the same text through printWrapped() and measureWrapped() and requires equal row counts, so
// a change to the breaking rule in one of them has to reach the other.
TEST_P(Wrap, BreaksAtBlanksOrHard) {
    const WrapCase& c = GetParam();
    Console con(nullptr, 8, static_cast<int>(c.lines.size()), 0, 0);
    // The anchor column inside the box follows the alignment. For a box of 5 aligned right it is
    // 4, so "abc" fills columns 2 to 4; for a centred box of 4 it is 2, so "abc" starts at 2 - 3 /
    // 2 = 1.
    const int x = c.align == XConsole::ALIGN_LEFT
                      ? 0
                      : (c.align == XConsole::ALIGN_CENTER ? c.boxWidth / 2 : c.boxWidth - 1);
    const int used = con.printWrapped(x, 0, c.boxWidth, 0, c.align, c.text);
    EXPECT_EQ(rows(con), c.lines);
    // A fresh console, so that any glyph in it would have to come from measuring. The alignment is
    // set on the console because measureWrapped() takes none as an argument.
    Console measure(nullptr, 8, static_cast<int>(c.lines.size()), 0, 0);
    measure.setAlignment(c.align);
    EXPECT_EQ(measure.measureWrapped(x, 0, c.boxWidth, 0, c.text), used);
    EXPECT_EQ(rowText(measure, 0), "........") << "measuring draws nothing";
}

// A row takes as many whole words as fit: in a box of 7, "ab cd" needs 5 columns and adding " ef"
// would need 8, so "ef" moves down. A word longer than the box is cut at its edge, as "abcdefgh"
// is after 5 letters. The blank last rows show that no further row is written.
INSTANTIATE_TEST_SUITE_P(
    Table, Wrap,
    ::testing::Values(
        WrapCase{"WordPerRow", 5, 0, "abc def ghi", {"abc.....", "def.....", "ghi....."}},
        WrapCase{"HardBreakKeepsEveryLetter", 5, 0, "abcdefgh", {"abcde...", "fgh.....", "........"}},
        WrapCase{"TwoWordsFit", 7, 0, "ab cd ef", {"ab.cd...", "ef......", "........"}},
        WrapCase{"NewlineInsideBox", 8, 0, "ab\ncd", {"ab......", "cd......"}},
        WrapCase{"RightAlignedWraps", 5, 2, "abc def", {"..abc...", "..def..."}},
        WrapCase{"CentredWraps", 4, 1, "abc def", {".abc....", ".def...."}}),
    caseName<WrapCase>);

TEST(PrintColours, CodesSwitchAndRestoreInlineColours) {
    // The inline colours are static, so these two slots keep their new values after this test.
    XConsole::inlineColors[3] = XColor(10, 20, 30);
    XConsole::inlineColors[4] = XColor(1, 2, 3);
    Console con(nullptr, 10, 1, 0, 0);
    con.setForeColor(XColor(200, 0, 0));
    con.setBackColor(XColor(0, 0, 200));
    con.setBackMode(BLEND_SET);
    // Codes take no column, so a, b, c, d and e land in columns 0 to 4. The f code applies from b
    // on, the b code from c on, and x takes effect at d.
    con.print(0, 0, "a`f3`b`b4`c`x`d`f42`e");
    EXPECT_EQ(con.getFore(0, 0), XColor(200, 0, 0));
    EXPECT_EQ(con.getFore(1, 0), XColor(10, 20, 30));
    EXPECT_EQ(con.getBack(1, 0), XColor(0, 0, 200));
    EXPECT_EQ(con.getBack(2, 0), XColor(1, 2, 3)) << "a non-f letter sets the back colour";
    EXPECT_EQ(con.getFore(3, 0), XColor(200, 0, 0)) << "x restores the starting colours";
    EXPECT_EQ(con.getBack(3, 0), XColor(0, 0, 200));
    EXPECT_EQ(con.getFore(4, 0), XColor(200, 0, 0)) << "slot 42 does not exist: colour unchanged";
    // There is no x code this time, so slot 3 is still the fore colour when the call returns. A
    // caller that wants its own colour back must end the text with x or set the colour again.
    con.print(0, 0, "`f3`z");
    EXPECT_EQ(con.foreColor, XColor(10, 20, 30)) << "colour codes stay in force after the call";
}

// ---- Geometry ----

TEST_F(ConsoleTree, ScreenToLocalRoundsTowardMinusInfinity) {
    // Slot 1 makes each cell two base columns wide, so the console covers columns 5 to 12. Column
    // 4 gives (4 - 5) / 2, which must round down to -1; plain integer division would give 0 and
    // place the point inside the console. Column 7 gives 2 / 2 = 1.
    auto* wide = new Console(&root, 4, 2, 5, 3, 1);
    EXPECT_EQ(wide->screenToLocal({4, 3}), XPoint(-1, 0)) << "one base cell left of a wide console";
    EXPECT_EQ(wide->screenToLocal({6, 4}), XPoint(0, 1));
    EXPECT_EQ(wide->screenToLocal({7, 4}), XPoint(1, 1));
    EXPECT_EQ(wide->localToScreen({1, 1}), XPoint(7, 4));
    EXPECT_FALSE(wide->containsScreenPoint({4, 3}));
    EXPECT_TRUE(wide->containsScreenPoint({12, 4}));
}

TEST_F(ConsoleTree, QuadConsoleCoversItsSpan) {
    auto* quad = new Console(&root, 3, 2, 10, 4, 2);
    // Each quad cell spans two base cells both ways, so 3 x 2 cells cover 6 x 4.
    EXPECT_EQ(quad->getScreenRect(), XRect(10, 4, 6, 4));
    quad->fillBack(XColor(9, 9, 9));
    quad->putGlyph(2, 1, 'Q', XColor(1, 1, 1), XColor(9, 9, 9), BLEND_SET);
    // The owners read below are the result of composing, so this has to come first.
    root.compose();
    // The loops go one cell past the rectangle on every side, so a console that spills over its
    // edge fails as surely as one that falls short.
    for (int x = 9; x <= 16; ++x) {
        for (int y = 3; y <= 8; ++y) {
            const bool inside = x >= 10 && x <= 15 && y >= 4 && y <= 7;
            EXPECT_EQ(root.cellOwners(x, y).owner == quad, inside) << x << "," << y;
        }
    }
    // The glyph of cell (2, 1) covers root cells 14-15 x 6-7 as sub-cells 0, 1 on top and 2, 3 below.
    EXPECT_EQ(root.getGlyph(14, 6), 'Q');
    EXPECT_EQ(root.cellOwners(14, 6).subCell, 0);
    EXPECT_EQ(root.cellOwners(15, 6).subCell, 1);
    EXPECT_EQ(root.cellOwners(14, 7).subCell, 2);
    EXPECT_EQ(root.cellOwners(15, 7).subCell, 3);
}

TEST_F(ConsoleTree, MoveToRepositionsTheSubtreeInParentCells) {
    auto* wide = new Console(&root, 10, 5, 2, 1, 1);
    auto* child = new Console(wide, 2, 2, 3, 1);
    EXPECT_EQ(child->getPosition(), XPoint(2 + 3 * 2, 1 + 1)) << "offset times the parent's spans";
    // The child keeps its offset of (3, 1) and follows: 0 + 3 * 2 = 6 and 0 + 1 = 1.
    wide->moveTo(0, 0);
    EXPECT_EQ(child->getPosition(), XPoint(6, 1));
}

// ---- Composition ----

TEST_F(ConsoleTree, LaterConsoleOfALevelIsOnTopAndHigherLevelsBeatTreeOrder) {
    // Created first, so tree order alone would put it at the bottom; its level of 2 is what lifts
    // it above a and b.
    auto* high = new Console(&root, 3, 1, 0, 0, 0, false, 2);
    high->makeTransparent();
    auto* a = new Console(&root, 3, 1, 0, 0);
    auto* b = new Console(&root, 3, 1, 1, 0);
    a->print(0, 0, "aaa");
    b->print(0, 0, "bbb");
    root.compose();
    EXPECT_EQ(rowText(root, 0).substr(0, 5), "abbb.");
    // Writing to a cell of a transparent console makes that one cell show, while its neighbours
    // stay see-through.
    high->putGlyph(0, 0, 'h', colorWhite, colorBlack, BLEND_SET);
    root.compose();
    EXPECT_EQ(rowText(root, 0).substr(0, 5), "hbbb.") << "level 2 on top, its transparent cells show through";
}

// A view that clips its subconsoles shows a wider child only inside itself: the child's cells left and
// right of the view, and its overlay in a high level, leave the lower-level panels beside the view and
// the root's earlier cells alone.
TEST_F(ConsoleTree, ClippingViewKeepsItsSubtreeInsideItsRectangle) {
    auto* panel = new Console(&root, 3, 2, 0, 0);
    panel->print(0, 0, "ppp");
    panel->print(0, 1, "ppp");
    auto* view = new Console(&root, 4, 2, 3, 0, 0, false, 1);
    // The view covers columns 3 to 6 of rows 0 and 1. Of the image's columns 1 to 9 and the
    // overlay's 1 to 6, just 3 to 6 may appear. The overlay's level of 20 must not let it escape,
    // though its clipping ancestor is two steps up.
    view->clipsSubconsoles = true;
    auto* image = new Console(view, 9, 3, -2, 0);  // screen columns 1-9, one row below the view
    for (int y = 0; y < 3; ++y) image->print(0, y, "iiiiiiiii");
    auto* overlay = new Console(image, 6, 1, 0, 1, 0, false, 20);  // screen columns 1-6
    overlay->print(0, 0, "oooooo");
    root.compose();
    EXPECT_EQ(rowText(root, 0).substr(0, 10), "pppiiii...");
    EXPECT_EQ(rowText(root, 1).substr(0, 10), "pppoooo...");
    EXPECT_EQ(root.getGlyph(1, 2), 32) << "below the view";
    EXPECT_EQ(root.cellOwners(1, 0).owner, panel);

    // The flag is read while composing, so clearing it needs no rebuilding of the tree. The image
    // then covers columns 1 to 9 and leaves a single p at column 0.
    view->clipsSubconsoles = false;  // the plain rule: higher levels cover whatever lies below
    root.compose();
    EXPECT_EQ(rowText(root, 0).substr(0, 10), "piiiiiiiii");
}

TEST_F(ConsoleTree, HiddenParentHidesItsSubtreeFromCompositionInputAndHover) {
    auto* parent = new Probe(&root, 10, 5, 0, 0);
    auto* child = new Probe(parent, 2, 2, 1, 1);
    child->print(0, 0, "c");
    // The child would accept any command it is offered, so a false result from the root proves
    // that it was not asked.
    child->consume = true;
    // Hidden before the first compose(). Composing earlier would have left the child's c in the
    // root, where hiding does not erase it.
    parent->setHidden(true);
    root.compose();
    EXPECT_EQ(root.getGlyph(1, 1), 32);
    EXPECT_FALSE(root.input(XCommand{7, 1, 1}));
    EXPECT_TRUE(child->received.empty());
    // With the subtree hidden, the hover target is the root itself and not null.
    EXPECT_EQ(root.findHoverTarget({1, 1}), &root);
    root.update();
    EXPECT_EQ(child->updates, 0);
    parent->setHidden(false);
    EXPECT_EQ(root.findHoverTarget({1, 1}), child);
    EXPECT_TRUE(root.input(XCommand{7, 1, 1}));
}

TEST_F(ConsoleTree, TransparentConsoleShowsEverythingBelow) {
    auto* below = new Console(&root, 4, 1, 0, 0);
    auto* above = new Console(&root, 4, 1, 0, 0);
    below->print(0, 0, "down");
    above->print(0, 0, "up!!");
    // Transparency applies to cells that already hold glyphs: the text printed above vanishes from
    // the result.
    above->makeTransparent();
    root.compose();
    EXPECT_EQ(rowText(root, 0).substr(0, 4), "down");
}

struct AlphaCase {
    const char* name;
    float foreAlpha, backAlpha;
    int upperGlyph, lowerGlyph;
    int glyph;    // resulting glyph
    XColor fore;  // resulting fore
    XColor back;  // resulting back
};

// Takes the parameter interface and not TestWithParam, which would bring in a second Test base
// beside the one from ConsoleTree.
class Alpha : public ConsoleTree, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(Alpha, BlendsUpperOverLower) {
    const AlphaCase& c = GetParam();
    auto* lower = new Console(&root, 1, 1, 0, 0);
    auto* upper = new Console(&root, 1, 1, 0, 0);
    lower->putGlyph(0, 0, c.lowerGlyph, XColor(200, 100, 0), XColor(0, 0, 100), BLEND_SET);
    upper->putGlyph(0, 0, c.upperGlyph, XColor(0, 200, 0), XColor(100, 0, 0), BLEND_SET);
    // The alphas belong to the whole console and are applied when composing, so they can be set
    // after the cells are drawn.
    upper->foreAlpha = c.foreAlpha;
    upper->backAlpha = c.backAlpha;
    root.compose();
    EXPECT_EQ(root.getGlyph(0, 0), c.glyph);
    EXPECT_EQ(root.getFore(0, 0), c.fore);
    EXPECT_EQ(root.getBack(0, 0), c.back);
}

// Backs mix by backAlpha: at 0.5, (100, 0, 0) over (0, 0, 100) gives (50, 0, 50). Two different
// glyphs cannot be mixed, so one is shown with its fore moved toward the new back: at 0.75 the
// upper fore (0, 200, 0) goes halfway to (100, 0, 0), giving (50, 100, 0). Equal glyphs mix their
// fores directly. An upper space keeps the lower glyph and shifts its fore by backAlpha.
INSTANTIATE_TEST_SUITE_P(
    Table, Alpha,
    ::testing::Values(
        AlphaCase{"Opaque", 1.0f, 1.0f, 'u', 'l', 'u', XColor(0, 200, 0), XColor(100, 0, 0)},
        // A faint different glyph keeps the lower one, its fore moved halfway to the background.
        AlphaCase{"FaintGlyphKeepsLower", 0.25f, 1.0f, 'u', 'l', 'l', XColor(150, 50, 0), XColor(100, 0, 0)},
        AlphaCase{"StrongGlyphReplaces", 0.75f, 1.0f, 'u', 'l', 'u', XColor(50, 100, 0), XColor(100, 0, 0)},
        AlphaCase{"SameGlyphMixesFore", 0.5f, 0.5f, 'g', 'g', 'g', XColor(100, 150, 0), XColor(50, 0, 50)},
        AlphaCase{"UpperSpaceTintsLowerGlyph", 1.0f, 0.5f, 32, 'l', 'l', XColor(150, 50, 0),
                  XColor(50, 0, 50)},
        AlphaCase{"LowerSpaceTakesUpperGlyph", 0.5f, 1.0f, 'u', 32, 'u', XColor(50, 100, 0),
                  XColor(100, 0, 0)}),
    caseName<AlphaCase>);

TEST_F(ConsoleTree, UncoveredRootCellsKeepLastFrame) {
    auto* c = new Console(&root, 2, 1, 0, 0);
    c->print(0, 0, "ab");
    root.compose();
    c->setHidden(true);
    // Composing writes the cells that a visible console covers and does not blank the others
    // first, so the root still holds the text of the hidden console.
    root.compose();
    EXPECT_EQ(rowText(root, 0).substr(0, 2), "ab");
}

// ---- Input ----

TEST_F(ConsoleTree, KeysGoLastChildFirstAndMouseOnlyUnderThePointer) {
    auto* first = new Probe(&root, 5, 5, 0, 0);
    auto* last = new Probe(&root, 5, 5, 10, 0);
    auto* nested = new Probe(first, 2, 2, 0, 0);  // level 1: reached only under the pointer
    last->consume = true;
    // A key carries no position. The last child consumes it, and the first is then not asked at
    // all.
    EXPECT_TRUE(root.input(XCommand{3}));
    EXPECT_EQ(last->received, std::vector<int>{3});
    EXPECT_TRUE(first->received.empty());
    last->consume = false;
    first->consume = false;
    // Nobody consumes now, so the command travels on to first and the root reports it as
    // unhandled.
    EXPECT_FALSE(root.input(XCommand{4, 3, 3}));
    EXPECT_EQ(first->received, std::vector<int>{4}) << "level-0 consoles get every mouse command";
    EXPECT_TRUE(nested->received.empty()) << "(3, 3) is outside the nested console";
    root.input(XCommand{5, 1, 1});
    EXPECT_EQ(nested->received, std::vector<int>{5});
}

TEST_F(ConsoleTree, DestroyingAConsoleUnlinksItEverywhere) {
    auto* parent = new Console(&root, 4, 4, 0, 0);
    auto* child = new Console(parent, 1, 1, 0, 0);
    ASSERT_EQ(child->getZLevel(), 1);
    ASSERT_EQ(root.zLevels[1].size(), 1u);
    // A direct delete must take the console out of both its parent's list and the root's level
    // list, or either would keep a dangling pointer.
    delete child;
    EXPECT_TRUE(parent->getSubconsoles().empty());
    EXPECT_TRUE(root.zLevels[1].empty());
    auto* other = new Console(parent, 1, 1, 0, 0);
    // Removing the parent takes its remaining child with it, so level 1 empties as well and other
    // must not be used from here on.
    root.removeSubconsole(parent);
    EXPECT_TRUE(root.zLevels[0].empty());
    EXPECT_TRUE(root.zLevels[1].empty());
    (void)other;
}

// ---- Cells ----

TEST_F(ConsoleTree, BlitSkipsTransparentCellsAndClipsNegativeDestinations) {
    Console src(nullptr, 3, 1, 0, 0);
    src.print(0, 0, "xyz");
    src.makeTransparentRect(XRect(1, 0, 1, 1));
    XGrid<XCell> dest(3, 1, XCell::blank(0));
    // Shifted by -1, x falls outside at column -1, the transparent y would land on column 0 and
    // leaves it blank, and z lands on column 1.
    src.blit(dest, -1, 0);
    EXPECT_EQ(dest(0, 0).glyph, 32) << "y is transparent";
    EXPECT_EQ(dest(1, 0).glyph, 'z');
}

TEST_F(ConsoleTree, FrameFlipAndClear) {
    Console con(nullptr, 4, 3, 0, 0);
    con.drawFrame(colorWhite, colorBlack, '1', '2', '3', '4', 'l', 'r', 't', 'b');
    // The extra parentheses keep the macro from splitting the list at its commas. The two dots in
    // the middle row show that the frame leaves its interior alone.
    EXPECT_EQ(rows(con), (std::vector<std::string>{"1tt2", "l..r", "3bb4"}));
    con.flipHorizontal();
    EXPECT_EQ(rowText(con, 0), "2tt1");
    // The flips add up: the bottom row "3bb4" was already mirrored to "4bb3" and now becomes the
    // top row.
    con.flipVertical();
    EXPECT_EQ(rowText(con, 0), "4bb3");
    con.clearGlyphs();
    EXPECT_EQ(rowText(con, 0), "....");
}
