/*
 * Checks what a CTextButton draws by reading cells back, both from the button itself and from the
 * root console after composition. The colour test runs from a table: each case builds a button in
 * one toggle and hover state, runs frames and compares the cells with slots of a made-up skin. The
 * skin source belongs to the class, not to one button, so the fixture sets it before each test and
 * resets it afterwards. The remaining tests share that fixture but check glyph and text layout.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/CTextButton.h"
#include "tests/support/CaseName.h"
#include "tests/support/Glyph8x12Fixture.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

// Slot n of the test skin is (n * 10, 100, 200 - n): every slot distinct.
XColor skinSlot(int slot) {
    // Red fits its byte only up to slot 25; slot 6, for example, gives (60, 100, 194).
    return XColor(static_cast<std::uint8_t>(slot * 10), 100, static_cast<std::uint8_t>(200 - slot));
}

struct ButtonCase {
    const char* name;
    bool isToggle;
    bool on;
    bool hovered;
    int foreSlot;
    int backSlot;
};

class ButtonColours : public Glyph8x12Fixture, public ::testing::WithParamInterface<ButtonCase> {
protected:
    void SetUp() override {
        Glyph8x12Fixture::SetUp();
        CTextButton::setSkinSource(skinSlot);
    }
    void TearDown() override {
        CTextButton::setSkinSource({});
        Glyph8x12Fixture::TearDown();
    }
};

TEST_P(ButtonColours, LabelAndBackgroundComeFromTheSkin) {
    const ButtonCase& c = GetParam();
    auto* panel = new Console(&root(), 40, 25, 0, 0);
    auto* button = new CTextButton(panel, XPoint{2, 3}, 8, 1, "Grid", 0, c.isToggle, c.on);
    // Cells are 8 by 12 pixels, so pixel (34, 38) is root cell (4, 3); less the button's origin
    // (2, 3), that is (2, 0).
    if (c.hovered) mouseMove(4 * 8 + 2, 3 * 12 + 2);  // over the button's cell (2, 0)
    runFrames(2);  // the first frame takes the motion after drawing, the second draws the hover
    EXPECT_EQ(button->isHovered(), c.hovered);
    EXPECT_EQ(button->getGlyph(1, 0), 'G');
    EXPECT_EQ(button->getGlyph(4, 0), 'd');
    EXPECT_EQ(button->getGlyph(0, 0), ' ');
    EXPECT_EQ(button->getFore(1, 0), skinSlot(c.foreSlot));
    for (int x = 0; x < 8; ++x) EXPECT_EQ(button->getBack(x, 0), skinSlot(c.backSlot)) << x;
    // and on the screen's cells, composed at the button's place
    EXPECT_EQ(root().getCell(3, 3).glyph, 'G');
    // Root column 3 is panel 0 plus button 2 plus label column 1.
    EXPECT_EQ(root().getCell(3, 3).back, skinSlot(c.backSlot));
}

// The foreground follows the toggle (3 plain, 4 on, 5 off) and the background follows the hover (6
// or 0). PlainHovered passes on = true and still expects slot 3, since the flag must not colour a
// button that is no toggle.
INSTANTIATE_TEST_SUITE_P(Table, ButtonColours,
                         ::testing::Values(ButtonCase{"Plain", false, false, false, 3, 0},
                                           ButtonCase{"PlainHovered", false, true, true, 3, 6},
                                           ButtonCase{"ToggleOnHovered", true, true, true, 4, 6},
                                           ButtonCase{"ToggleOn", true, true, false, 4, 0},
                                           ButtonCase{"ToggleOffHovered", true, false, true, 5, 6}),
                         caseName<ButtonCase>);

// Tests on this class have no table behind them, so they must not call GetParam().
class ButtonTest : public ButtonColours {};

TEST_F(ButtonTest, GlyphButtonDrawsOneGlyphAtTextX) {
    auto* button = new CTextButton(&root(), XPoint{0, 0}, 3, 1, "ignored", 0, false, false, 16);
    runFrames(1);
    EXPECT_EQ(button->getGlyph(1, 0), 16);
    EXPECT_EQ(button->getGlyph(0, 0), ' ');
    EXPECT_EQ(button->getGlyph(2, 0), ' ');
}

TEST_F(ButtonTest, ToggleAndAShorterTextLeaveNoTail) {
    CTextButton button(nullptr, XPoint{0, 0}, 6, 0, "Off", 0, true, false);
    EXPECT_FALSE(button.isOn());
    button.toggle();
    EXPECT_TRUE(button.isOn());
    button.setOn(false);
    EXPECT_FALSE(button.isOn());
    button.draw();
    EXPECT_EQ(button.getGlyph(2, 0), 'f');
    // "On" is one character shorter than "Off", so without clearing, the last 'f' would stay in
    // column 2.
    button.setText("On");
    button.draw();
    EXPECT_EQ(button.getGlyph(0, 0), 'O');
    EXPECT_EQ(button.getGlyph(1, 0), 'n');
    EXPECT_EQ(button.getGlyph(2, 0), ' ');
    EXPECT_EQ(button.getWidth(), 6);
    EXPECT_EQ(button.getHeight(), 1);
}

}  // namespace
