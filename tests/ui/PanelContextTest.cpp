// The panels' context: settings pointing at the defaults or at outside values, and the fallbacks of a
// context the program has not filled.
#include <gtest/gtest.h>

#include "app/ui/PanelContext.h"

namespace {

TEST(PanelSettings, PointAtTheirOwnDefaultsUntilPointedAtOutsideValues) {
    int outside = 7;
    PanelSettings a;
    PanelSettings b;
    *a.ansiMode = true;
    a.selectedGlyph = &outside;
    EXPECT_TRUE(*a.ansiMode);
    EXPECT_FALSE(*b.ansiMode);  // each its own storage
    EXPECT_NE(b.ansiMode, a.ansiMode);
    EXPECT_EQ(*a.selectedGlyph, 7);
    a.reset();
    EXPECT_FALSE(*a.ansiMode);
    EXPECT_EQ(*a.selectedGlyph, 32);
    EXPECT_EQ(outside, 7);
}

TEST(PanelContext, AnEmptyContextKnowsNothingOfTheProgram) {
    bool shownSomething = false;
    XColor outside(1, 2, 3);
    {
        PanelContext filled;
        filled.message = [&](const std::string&) { shownSomething = true; };
        filled.settings.defaultImageBackground = &outside;
        filled.show("text");
        EXPECT_TRUE(shownSomething);
        EXPECT_EQ(*filled.settings.defaultImageBackground, outside);
    }
    shownSomething = false;
    PanelContext links;
    links.show("text");
    EXPECT_FALSE(shownSomething);
    EXPECT_EQ(*links.settings.defaultImageBackground, XColor(255, 0, 255));
    EXPECT_EQ(links.brush(true), colorWhite);
    EXPECT_FALSE(links.isOptionsOpen());
    EXPECT_EQ(links.editedArt(), nullptr);
    EXPECT_EQ(links.pointer(), XPoint(-1, -1));
}

}  // namespace
