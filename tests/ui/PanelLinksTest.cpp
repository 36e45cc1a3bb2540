// The panels' links: settings pointing at the defaults or at outside values survive copies correctly.
#include <gtest/gtest.h>

#include "app/ui/PanelLinks.h"

namespace {

TEST(PanelSettings, CopiesPointAtTheirOwnDefaultsAndKeepOutsideValues) {
    int outside = 7;
    PanelSettings a;
    *a.ansiMode = true;
    a.selectedGlyph = &outside;
    PanelSettings b;
    // Copying the pointers one by one would leave b.ansiMode aimed at a's storage. The checks want
    // a pointer at a's own default to become one at b's default, while selectedGlyph, aimed at
    // outside, is carried over as it is.
    b = a;
    EXPECT_TRUE(*b.ansiMode);
    EXPECT_NE(b.ansiMode, a.ansiMode);  // b's own storage, not a's
    EXPECT_EQ(b.selectedGlyph, &outside);
    a.reset();
    EXPECT_FALSE(*a.ansiMode);
    EXPECT_EQ(*a.selectedGlyph, 32);
    EXPECT_TRUE(*b.ansiMode);
}

TEST(PanelLinks, AssigningEmptyLinksForgetsTheProgram) {
    PanelLinks& links = PanelLinks::instance();
    bool shownSomething = false;
    XColor outside(1, 2, 3);
    links.message = [&](const std::string&) { shownSomething = true; };
    links.settings.defaultImageBackground = &outside;
    // The instance outlives this test, so the lambda and the pointer to outside, which both refer
    // to locals, must be gone before it returns.
    links = PanelLinks{};
    links.show("text");
    EXPECT_FALSE(shownSomething);
    EXPECT_EQ(*links.settings.defaultImageBackground, XColor(255, 0, 255));
    EXPECT_EQ(links.brush(true), colorWhite);
    EXPECT_FALSE(links.isOptionsOpen());
    links.reset();
}

}  // namespace
