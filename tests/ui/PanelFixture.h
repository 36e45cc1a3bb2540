// The engine with the program's bindings and a panel context as the program fills it (skins, message
// line, frame), a hidden canvas console holding a small edited image that the context hands out.
// Each panel test adds its own panel and the links it watches.
#pragma once

#include "app/commands/CommandTable.h"
#include "app/document/CArt.h"
#include "app/document/DocumentSettings.h"
#include "app/ui/PanelContext.h"
#include "engine/Console.h"
#include "engine/XPoint.h"
#include "tests/support/EngineFixture.h"

class PanelFixture : public EngineFixture {
protected:
    PanelContext context_;  // first: it outlives the panels, which the engine tears down

    explicit PanelFixture(int columns = 60) : columns_(columns) {}

    Options options() const override {
        Options o;
        o.columns = columns_;
        o.rows = 30;
        o.fixtureFonts = true;
        return o;
    }
    // The canvas console of canvasSize cells at column canvasX of row 0 with an image of imageSize.
    void setUpPanels(int canvasX, XPoint canvasSize, XPoint imageSize) {
        bindProgramFrame(context_);
        EngineFixture::SetUp();
        ASSERT_TRUE(registerProgramCommands(*engine().commandMgr()));
        canvas_ = new Console(&root(), canvasSize.x, canvasSize.y, canvasX, 0, 0, true);
        settings_.defaultImageWidth = imageSize.x;
        settings_.defaultImageHeight = imageSize.y;
        art_ = new CArt(canvas_, settings_, 0);
        context_.art = [this] { return art_; };
    }

    int columns_;
    DocumentSettings settings_;
    Console* canvas_ = nullptr;
    CArt* art_ = nullptr;
};
