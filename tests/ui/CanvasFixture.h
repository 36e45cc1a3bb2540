// The canvas view and its program under the real frame loop: the program console registers every
// domain and binding, the canvas gets the program's command identifiers, distinct skin colours per
// slot, and a pointer position the test moves together with real SDL motion events.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/commands/CommandTable.h"
#include "app/ui/CCanvas.h"
#include "tests/support/EngineFixture.h"
#include "tests/ui/PaintTestSupport.h"

namespace painttest {

using Rows = std::vector<std::string>;

// Distinct colours per skin slot, so every drawn colour names its slot.
inline XColor slotColor(int slot) { return XColor(10 * slot, 100 + slot, 200 - slot); }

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
        EngineFixture::SetUp();
        ASSERT_TRUE(registerProgramCommands(*engine().commandMgr()));  // every domain and binding
        makeCanvas(10, 10);
    }
    void TearDown() override {
        EngineFixture::TearDown();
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
        canvas_ = new CCanvas(&root(), kCanvas, kCanvas, document_, now(), services);
        addPanels();
        runFrames(1);
    }
    CArt& art() { return canvas_->art(); }
    XPoint offset() { return art().getOffset(); }
    Rows rows(int layer = 0) { return glyphRows(art().layer(layer)->cells); }
    virtual void addPanels() {}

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

    DocumentSettings document_;
    CCanvas* canvas_ = nullptr;
    std::optional<XPoint> pointer_;
    std::vector<std::string> messages_;
    bool cursorVisible_ = true;
};

}  // namespace painttest
