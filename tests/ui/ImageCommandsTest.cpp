// The whole-image canvas commands: their table, the browser rule of the shifts, the remap report.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/commands/CommandTable.h"
#include "app/document/CArt.h"
#include "app/document/ImageCells.h"
#include "app/document/ImageOps.h"
#include "app/ui/CColors.h"
#include "app/ui/ImageCommands.h"
#include "app/ui/PanelContext.h"

namespace {

class ImageCommandsTest : public ::testing::Test {
protected:
    PanelContext panels_;  // first: it outlives the palette panel

    // Three cells in one row are enough for these tests. The palette is cut down to black and red,
    // so the result of a remap can be worked out by hand.
    void SetUp() override {
        view_ = std::make_unique<Console>(nullptr, 40, 20, 0, 0);
        settings_.defaultImageWidth = 3;
        settings_.defaultImageHeight = 1;
        art_ = new CArt(view_.get(), settings_, 0);
        colors_ = new CColors(view_.get(), panels_);
        Palette palette("Two");
        palette.at(0, 0) = XColor(0, 0, 0);
        palette.at(1, 0) = XColor(255, 0, 0);
        colors_->list.palettes = {palette};
        context_.palette = colors_;
        context_.message = [this](const std::string& text) { messages_.push_back(text); };
    }
    bool run(int id) { return ImageCommands::run(XCommand{id}, *art_, context_); }

    DocumentSettings settings_;
    std::unique_ptr<Console> view_;
    // This and colors_ are plain pointers to objects created on view_. The fixture never deletes
    // them itself, and they may be used only while view_ lives.
    CArt* art_ = nullptr;
    CColors* colors_ = nullptr;
    ImageCommands::Context context_;
    std::vector<std::string> messages_;
};

TEST_F(ImageCommandsTest, ShiftTableFollowsTheCommandIdentifiers) {
    for (const CommandBinding& b : programCommands()) {
        // The table holds bindings for other commands too. Only identifiers from canvas_cel1_n to
        // canvas_cel2nw have a shift, and the offset from the first is the index into
        // kShiftCommands, so inserting or reordering identifiers means changing that array as
        // well.
        if (b.id < Cmd::canvas_cel1_n || b.id > Cmd::canvas_cel2nw) continue;
        EXPECT_STREQ(ImageOps::kShiftCommands[static_cast<std::size_t>(b.id - Cmd::canvas_cel1_n)].name,
                     b.name);
    }
}

TEST_F(ImageCommandsTest, ShiftsOnlyWhileTheBrowserIsHidden) {
    art_->layer(0)->cells(0, 0) = imageCell('A', colorWhite, colorBlack);
    context_.browserShown = true;
    // A false return says that the command was not handled, and the cell must still be in column 0
    // afterwards.
    EXPECT_FALSE(run(Cmd::canvas_cel1_e));
    EXPECT_EQ(art_->layer(0)->cells(0, 0).glyph, 'A');
    context_.browserShown = false;
    EXPECT_TRUE(run(Cmd::canvas_cel1_e));
    EXPECT_EQ(art_->layer(0)->cells(1, 0).glyph, 'A');
    EXPECT_FALSE(run(Cmd::canvas_n));  // not one of these
}

TEST_F(ImageCommandsTest, RemapOfTheWholeImageReportsItsColours) {
    art_->layer(0)->cells(0, 0) = imageCell('a', {1, 1, 1}, colorBlack);
    art_->layer(0)->cells(1, 0) = imageCell('b', {1, 1, 1}, colorBlack);
    art_->layer(0)->cells(2, 0) = imageCell('c', {200, 0, 0}, colorBlack);
    // Leaves only the fore colours to be remapped, so the black backs do not enter the counts.
    context_.applyBack = false;
    EXPECT_TRUE(run(Cmd::canvas_mapp_i));
    ASSERT_EQ(messages_.size(), 1u);
    // The three cells hold two distinct fores, (1,1,1) twice and (200,0,0) once. They go to black
    // and red, hence 2 and 2.
    EXPECT_EQ(messages_[0], "Remapped 2 unique colors to 2 palette colors");
    EXPECT_EQ(art_->layer(0)->cells(2, 0).fore, XColor(255, 0, 0));
    // With neither colour toggle on, nothing happens and nothing is shown.
    context_.applyFore = false;
    // The command still counts as handled although both toggles are off, so the result is true
    // while the message count stays at one.
    EXPECT_TRUE(run(Cmd::canvas_mapp_l));
    EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(ImageCommandsTest, SwapOfTheActiveLayerOrTheWholeImage) {
    art_->insertLayer(1);
    art_->layer(0)->cells(0, 0) = imageCell('a', {1, 1, 1}, {2, 2, 2});
    art_->layer(1)->cells(0, 0) = imageCell('b', {3, 3, 3}, {4, 4, 4});
    // Layer 0 is still the active one after insertLayer, so it is the only layer whose fore and
    // back trade places.
    EXPECT_TRUE(run(Cmd::canvas_swap_l));
    EXPECT_EQ(art_->layer(0)->cells(0, 0).fore, XColor(2, 2, 2));
    EXPECT_EQ(art_->layer(1)->cells(0, 0).fore, XColor(3, 3, 3));
    // The whole-image swap reaches layer 1 although it is not active: its fore takes the old back,
    // (4,4,4).
    EXPECT_TRUE(run(Cmd::canvas_swap_i));
    EXPECT_EQ(art_->layer(1)->cells(0, 0).fore, XColor(4, 4, 4));
}

}  // namespace
