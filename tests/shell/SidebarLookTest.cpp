// What the left panel shows in the composed window: every control of the sidebar and the image
// browser inside the window and on top at every allowed window height, and the panels' states drawn
// in the current skin's colours in every shipped skin.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/browser/CImages.h"
#include "app/shell/CProgram.h"
#include "app/shell/ImageLibrary.h"
#include "app/ui/CApply.h"
#include "app/ui/CColors.h"
#include "app/ui/CDraw.h"
#include "app/ui/CFont.h"
#include "app/ui/CGlyphs.h"
#include "app/ui/CInfo.h"
#include "app/ui/CLayers.h"
#include "app/ui/CMessage.h"
#include "app/ui/CPaint.h"
#include "app/ui/CPalette.h"
#include "app/ui/CSkinList.h"
#include "app/ui/CTools.h"
#include "app/ui/ToolSelection.h"
#include "tests/shell/ProgramWindow.h"

namespace {

class SidebarAtHeight : public ProgramFixture, public ::testing::WithParamInterface<int> {
protected:
    Options options() const override {
        Config::instance().canvasHeight = GetParam();
        return ProgramFixture::options();
    }
    // The window shows glyph at cell: inside the window and not covered by anything drawn later.
    void expectShown(XPoint cell, int glyph, const char* what) {
        ASSERT_LT(cell.y, root().getHeight()) << what << " lies below the window";
        EXPECT_EQ(root().getCell(cell.x, cell.y).glyph, glyph) << what;
    }
};

TEST_P(SidebarAtHeight, EveryControlIsShownAndTakesClicks) {
    runFrames(1);
    const CInfo& info = *vp_->paint()->info();
    expectShown(info.localToScreen({14, 4}), 'O', "the Info panel's O button");
    expectShown(info.localToScreen({15, 4}), '?', "the Info panel's ? button");
    clickCell(info.localToScreen({15, 4}));
    EXPECT_TRUE(vp_->program()->helpOpen());
    tapKey(SDLK_F1);

    tapKey(SDLK_TAB);
    const CImages& images = vp_->library()->images();
    const int bottom = images.getHeight() - 1;
    expectShown(images.localToScreen({2, bottom}), 'R', "the browser's reload button");
    // Nothing of the hidden paint panels shows above the browser.
    for (int y = 1; y < images.getPosition().y; ++y) {
        for (int x = 0; x < CProgram::kSidebarWidth; ++x) {
            EXPECT_EQ(root().getCell(x, y).glyph, ' ') << "left-panel cell " << x << "," << y;
            EXPECT_EQ(root().getCell(x, y).back, CSkinList::color(SKIN_BACK));
        }
    }
    clickCell(images.localToScreen({2, bottom}));
    EXPECT_EQ(vp_->message()->text().rfind("Loaded ", 0), 0u) << vp_->message()->text();
}

// 60 is the smallest height the configuration allows, and the default.
INSTANTIATE_TEST_SUITE_P(Heights, SidebarAtHeight, ::testing::Values(60, 61, 62, 75),
                         [](const auto& test) { return "Rows" + std::to_string(test.param); });

class SidebarInSkin : public ProgramFixture, public ::testing::WithParamInterface<int> {
protected:
    // The shipped palettes, beside the fixture fonts.
    Options options() const override {
        Options o = ProgramFixture::options();
        o.prepare = [folders = o.prepare](const TempFolder& f) {
            folders(f);
            std::filesystem::copy(std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "palettes",
                                  f.path() / "data" / "palettes", std::filesystem::copy_options::recursive);
        };
        return o;
    }
    XCell shown(XPoint cell) { return root().getCell(cell.x, cell.y); }
};

TEST_P(SidebarInSkin, StatesAreDrawnInSkinColours) {
    ASSERT_LT(GetParam(), CSkinList::instance().count());
    ASSERT_TRUE(CSkinList::instance().setCurrent(GetParam()));
    CPaint& paint = *vp_->paint();
    paint.font().glyphs().select(65, true);
    runFrames(1);
    const CSkin& skin = CSkinList::instance().current();
    SCOPED_TRACE("skin " + skin.name);

    // Tool-option indicators in their labels' colours: Cell is the selected tool, Fill is not.
    CDraw& draw = *paint.drawPanel();
    const XCell cellMark = shown(draw.button(ToolSelection::CELL).localToScreen({6, 0}));
    EXPECT_NE(cellMark.glyph, ' ');
    EXPECT_EQ(cellMark.fore, skin[SKIN_HEADING]);
    const XCell fillMark = shown(draw.button(ToolSelection::FILL).localToScreen({6, 0}));
    EXPECT_NE(fillMark.glyph, ' ');
    EXPECT_EQ(fillMark.fore, skin[SKIN_LABEL]);
    const XCell shiftLetter = shown(paint.tools()->shift->localToScreen({6, 0}));
    EXPECT_EQ(shiftLetter.glyph, 'P');
    EXPECT_EQ(shiftLetter.fore, skin[SKIN_VALUE]);

    // The layer row of the only layer: its hidden arrow buttons leave the panel's background.
    const CLayers& layers = *paint.layers();
    const XPoint row = layers.localToScreen({1, 4});
    for (int x : {2, 4}) EXPECT_EQ(shown({row.x + x, row.y}).back, skin[SKIN_BACK]) << "row cell " << x;

    // The selected glyph beside the Glyph toggle.
    EXPECT_EQ(shown(paint.apply()->glyph->localToScreen({6, 0})).glyph, 65);

    // The palette marks the brush's fore colour from the start (white is in the shipped palette), and
    // a key-coloured entry shows as that colour.
    CColors& colors = paint.palette().colors();
    ASSERT_GE(colors.foreSelection.x, 0);
    EXPECT_EQ(shown(colors.localToScreen(colors.foreSelection)).glyph, 'f');
    colors.setColorAt({0, 11}, colorKey);
    runFrames(1);
    EXPECT_EQ(shown(colors.localToScreen({0, 11})).back, colorKey);
}

XColor screenPixel(const SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    Uint8 r, g, b;
    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], s->format, &r, &g, &b);
    return XColor(r, g, b);
}

bool insideCanvas(const XConsole* owner, const XConsole* canvas) {
    for (const XConsole* c = owner; c != nullptr; c = c->getParent())
        if (c == canvas) return true;
    return false;
}

// An image scrolled so that its cells lie where the sidebar is — a 2000 x 2000 image centred, a small
// one pushed left and up as far as it goes — stays inside the canvas: no sidebar cell of the window is
// the image's, and the palette shows its colours on the window surface.
TEST_P(SidebarInSkin, ImageScrolledUnderTheSidebarStaysInTheCanvas) {
    ASSERT_TRUE(CSkinList::instance().setCurrent(GetParam()));
    struct Case {
        const char* name;
        int width, height;
        std::vector<std::pair<SDL_Keycode, Uint16>> keys;
    };
    std::vector<std::pair<SDL_Keycode, Uint16>> pushLeftAndUp(40, {SDLK_KP_6, KMOD_NONE});
    pushLeftAndUp.insert(pushLeftAndUp.end(), 3, {SDLK_KP_2, KMOD_NONE});
    const Case cases[] = {{"centred 2000 x 2000", 2000, 2000, {{SDLK_RETURN, KMOD_CTRL}}},
                          {"30 x 20 pushed left and up", 30, 20, pushLeftAndUp}};
    CArt& art = *vp_->library()->art();
    const XConsole* canvas = vp_->canvas();
    CColors& colors = vp_->paint()->palette().colors();
    const XColor imageBack(201, 13, 77);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        art.resizeImage(c.width, c.height);
        XConsole& layer = *art.layer(0);
        layer.fillBack(imageBack);
        for (int x = 0; x < c.width; ++x)
            for (int y = 0; y < c.height; ++y) layer.setGlyph(x, y, 'X');
        for (const auto& [key, mods] : c.keys) tapKey(key, mods);
        runFrames(1);
        ASSERT_LT(art.getPosition().x, 0) << "the image reaches under the sidebar";

        for (int y = 0; y < root().getHeight(); ++y) {
            for (int x = 0; x < CProgram::kSidebarWidth; ++x) {
                const XCellOwner& owner = root().cellOwners(x, y);
                ASSERT_FALSE(owner.pass == root().composePass && insideCanvas(owner.owner, canvas))
                    << "sidebar cell " << x << "," << y << " shows the image";
            }
        }
        // A palette entry away from the brush marks, as the window surface shows it.
        const XPoint entry{colors.getWidth() - 1, colors.getHeight() - 1};
        ASSERT_NE(entry, colors.foreSelection);
        ASSERT_NE(entry, colors.backSelection);
        const XPoint cell = colors.localToScreen(entry);
        EXPECT_EQ(screenPixel(engine().screen(), cell.x * engine().glyphWidth() + 1,
                              cell.y * engine().glyphHeight() + 1),
                  colors.colorAt(entry));
        // The image itself still fills the canvas.
        const XPoint inCanvas = canvas->localToScreen({0, 5});
        EXPECT_EQ(root().getCell(inCanvas.x, inCanvas.y).back, imageBack);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedSkins, SidebarInSkin, ::testing::Values(0, 1, 2, 3),
                         [](const auto& test) { return "Skin" + std::to_string(test.param); });

}  // namespace
