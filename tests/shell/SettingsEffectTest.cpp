// Settings read from "Velmora.cfg" on a headless program: each takes effect where the user meets it, and
// what the user then changes is what the exit's save writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/CPaint.h"
#include "app/shell/CProgram.h"
#include "app/ui/CSkinList.h"
#include "app/shell/Config.h"
#include "app/shell/VP.h"
#include "app/ui/CCanvas.h"
#include "app/ui/CFont.h"
#include "app/ui/CGlyphs.h"
#include "tests/shell/ProgramWindow.h"
#include "tests/support/CaseName.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

// Starts the whole program once per case from a configuration file holding the case's lines, then
// follows the settings through to the file written back. The fixture adds that file to the
// preparation of the temporary folder. The case then plays the user through the fixture's clicks,
// wheel turns and keys, checks the live objects, and names the lines to look for in the text that
// saveAtExit returns. Cases take the fixture as an argument while the fixture takes a case as its
// parameter, hence this forward declaration.
class SettingsProgram;

struct SettingsCase {
    std::string name;
    std::string file;                               // the lines of Velmora.cfg
    // Left empty by a case that checks the state right after the start; the test asks before
    // calling it. inEffect is called without asking, and an empty std::function would throw.
    std::function<void(SettingsProgram&)> use;      // what the user does
    std::function<void(SettingsProgram&)> inEffect;  // what the program shows then
    // Written without line ends. The test appends one before it searches, so selectedGlyph=20
    // would not be found in selectedGlyph=200.
    std::vector<std::string> saved;                 // lines the exit's save writes
};

class SettingsProgram : public ProgramFixture, public ::testing::WithParamInterface<SettingsCase> {
public:
    CCanvas& canvas() { return *vp_->canvas(); }
    CGlyphs& glyphs() { return vp_->paint()->font().glyphs(); }
    // Canvas cell (x, y) in base cells; the image starts at the canvas origin.
    static XPoint canvasCell(int x, int y) { return {CProgram::kSidebarWidth + x, y}; }
    void click(int x, int y, Uint8 button) { clickCell(canvasCell(x, y), button); }
    // Turns the wheel over a canvas cell with Alt held from before the first step until after the
    // last. The sign of steps picks the direction and its size the number of events: 2 sends two
    // events with y = -1, each followed by a frame, and 0 sends none.
    void altWheel(int x, int y, int steps) {
        const XPoint cell = canvasCell(x, y);
        mouseMove(cell.x * engine().glyphWidth() + 1, cell.y * engine().glyphHeight() + 1);
        runFrames(1);
        holdModifiers(KMOD_LALT, true);
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.y = steps > 0 ? -1 : 1;
        for (int i = 0; i < (steps > 0 ? steps : -steps); ++i) {
            push(wheel);
            runFrames(1);
        }
        holdModifiers(KMOD_LALT, false);
        runFrames(1);
    }
    using EngineFixture::tapKey;

protected:
    Options options() const override {
        Options o = ProgramFixture::options();
        const std::string file = GetParam().file;
        // The fixture's own preparation is captured before the assignment replaces it, and runs
        // first, so its folders are still set up. The case's text is captured by value because the
        // function outlives this call.
        o.prepare = [file, folders = o.prepare](const TempFolder& f) {
            folders(f);
            f.write(Config::kFileName, file);
        };
        return o;
    }
    void beforeProgram() override { EXPECT_FALSE(Config::instance().init()); }
    // The exit routine's two steps: the program's values into the configuration, then the file.
    std::string saveAtExit() {
        // This order matters: saving first would write the configuration without what the user has
        // just changed.
        vp_->storeSettings();
        Config::instance().save(false);
        return TempFolder::read(folder() / Config::kFileName);
    }
};

const std::vector<SettingsCase> kCases = {
    {"BrushFromTheFile",
     "selectedGlyph=65\nbrushColorFgd={255,0,0}\nbrushColorBkg={0,0,255}\n",
     [](SettingsProgram& p) { p.click(3, 2, SDL_BUTTON_LEFT); },
     [](SettingsProgram& p) {
         EXPECT_EQ(p.glyphs().selectedGlyph(), 65);
         const XCell cell = p.canvas().art().layer(0)->getCell(3, 2);
         EXPECT_EQ(cell.glyph, 65);
         EXPECT_EQ(cell.fore, XColor(255, 0, 0));
         EXPECT_EQ(cell.back, XColor(0, 0, 255));
     },
     {"selectedGlyph=65", "brushColorFgd={255,0,0}", "brushColorBkg={0,0,255}"}},
    {"AnsiModeStartsOnBlack", "ansiMode=1\n", {},
     [](SettingsProgram& p) { EXPECT_EQ(p.canvas().brush().back, colorBlack); },
     {"ansiMode=1", "brushColorBkg={0,0,0}"}},
    {"AnsiModeKeepsANamedBack", "ansiMode=1\nbrushColorBkg={128,0,0}\n", {},
     [](SettingsProgram& p) { EXPECT_EQ(p.canvas().brush().back, XColor(128, 0, 0)); },
     {"brushColorBkg={128,0,0}"}},
    {"PickedGlyphSelectsItInThePanel", "selectedGlyph=65\n",
     [](SettingsProgram& p) {
         // The cell gets glyph 200 while the file selects 65, so the checks below can pass only if
         // the right click really picked the glyph up, for the panel and the brush alike.
         XCell c = p.canvas().art().layer(0)->getCell(4, 4);
         c.glyph = 200;
         p.canvas().art().layer(0)->putCell(4, 4, c);
         p.click(4, 4, SDL_BUTTON_RIGHT);
     },
     [](SettingsProgram& p) {
         EXPECT_EQ(p.glyphs().selectedGlyph(), 200);
         EXPECT_EQ(p.canvas().brush().glyph, 200);
     },
     {"selectedGlyph=200"}},
    {"GridResolutionSurvivesAltO", "canvasGridResolution=7\n",
     [](SettingsProgram& p) {
         // Two steps take the resolution from 7 to 9. Alt+O after them must leave that 9 alone,
         // both in the live setting and in the saved file.
         p.altWheel(5, 5, 2);
         p.tapKey(SDLK_o, KMOD_ALT);
     },
     [](SettingsProgram& p) { EXPECT_EQ(p.canvas().settings().canvasGridResolution.get(), 9); },
     {"canvasGridResolution=9", "ovalFromCenter=0"}},
    {"GridOverlayToggle", "canvasGridOverlay=1\n", [](SettingsProgram& p) { p.tapKey(SDLK_g, KMOD_ALT); },
     [](SettingsProgram& p) { EXPECT_FALSE(p.canvas().settings().canvasGridOverlay.get()); },
     {"canvasGridOverlay=0"}},
    {"RectDimensionsToggle", "showRectDimensions=0\n", [](SettingsProgram& p) { p.tapKey(SDLK_d, KMOD_CTRL); },
     [](SettingsProgram& p) { EXPECT_TRUE(p.canvas().settings().paint.showRectDimensions.get()); },
     {"showRectDimensions=1"}},
    {"TransparencySetToggle", "explicitTransparentAlternate=0\n",
     [](SettingsProgram& p) {
         p.tapKey(SDLK_n);
         p.tapKey(SDLK_n, KMOD_SHIFT | KMOD_ALT);
     },
     [](SettingsProgram& p) { EXPECT_TRUE(p.canvas().settings().explicitTransparentAlternate.get()); },
     {"explicitTransparentAlternate=1"}},
    {"PasteFlipAsciiOff", "pasteFlipAscii=0\n", {},
     [](SettingsProgram& p) { EXPECT_FALSE(p.canvas().settings().paint.mirrors.pasteFlipAscii.get()); },
     {"pasteFlipAscii=0"}},
};

TEST_P(SettingsProgram, TakesEffectAndIsSavedAsLeft) {
    const SettingsCase& c = GetParam();
    if (c.use) c.use(*this);
    c.inEffect(*this);
    const std::string file = saveAtExit();
    for (const std::string& line : c.saved) EXPECT_NE(file.find(line + "\n"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsProgram, ::testing::ValuesIn(kCases), caseName<SettingsCase>);

}  // namespace
