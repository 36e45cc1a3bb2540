// Glyph8x12Fixture: the headless engine on the fixture fonts with the 8 x 12 set current, so one base
// cell is exactly 8 x 12 window pixels (no full-screen offset) and pixel positions can be written down.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

class Glyph8x12Fixture : public EngineFixture {
protected:
    static constexpr int kCellW = 8;
    static constexpr int kCellH = 12;

    Options options() const override {
        Options o;
        o.fixtureFonts = true;
        return o;
    }
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(engine().selectFontSet("Fixture 8x12", false));
        ASSERT_EQ(engine().glyphWidth(), kCellW);
        ASSERT_EQ(engine().glyphHeight(), kCellH);
    }
};
