#include "app/shell/Velmora.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/net/Network.h"
#include "app/shell/BatchActions.h"
#include "app/shell/CommandLine.h"
#include "app/shell/Config.h"
#include "app/shell/VP.h"
#include "engine/CrashReport.h"
#include "engine/JLog.h"
#include "engine/PhysFScpp.h"
#include "engine/TextData.h"
#include "engine/XAudio.h"
#include "engine/XEngine.h"
#include "engine/XResourceMgr.h"

namespace {

const char* const kVersion = "v1.70";
const char* const kFontConfig = "data/fonts/_config.zt";
const char* const kFontFolder = "data/fonts";
// Pixels per cell while no font set is current.
constexpr int kFallbackGlyphWidth = 6;
constexpr int kFallbackGlyphHeight = 12;
// The left-hand panel beside the canvas view, in cells.
constexpr int kSidePanelWidth = 18;
// A font configuration line: name, three values per glyph layout (two layouts), the UTF-8 and mirror
// companions and the availability flag.
constexpr std::size_t kFontLineValues = 10;
constexpr std::size_t kScaledFontLineValues = 2;

struct GlyphLayoutSize {
    int columns;
    int rows;
};

// What the first start-up steps hand on to the engine start and the program object.
struct Startup {
    int windowWidth = 0;   // cells: canvasWidth + the side panel
    int windowHeight = 0;  // cells: canvasHeight
    GlyphLayoutSize interfaceLayout{16, 16};
    GlyphLayoutSize artLayout{16, 16};
    bool newConfig = false;  // a default configuration file was written: the options hint is shown
};

// The early check of the font configuration: every set line must have the field count of a set or a
// scaled set; available sets may need more art-layout rows than the default. FATAL when the file is
// missing or a line is malformed.
void checkFontConfig(GlyphLayoutSize& artLayout) {
    PhysFScpp::ifstream in(kFontConfig);
    if (!in.is_open())
        VOK::log().fatal(std::string("Unable to open config file (") + kFontConfig + ")", "main()");
    std::string line;
    std::vector<std::string> values;
    while (readLine(in, line)) {
        if (line.empty() || line[0] == '/') continue;
        breakLinePlain(line, values);
        // A line of blanks or a trailing comment carries nothing, as in every other data file.
        if (values.empty() || values.size() == kScaledFontLineValues) continue;
        if (values.size() != kFontLineValues) {
            VOK::log().fatal("Incorrect font config data count in line: \"" + line + "\"", "main()");
        }
        if (toInt(values[9]) != 0) artLayout.rows = std::max(artLayout.rows, toInt(values[6]));
    }
}

}  // namespace

int velmoraMain(int argc, char** argv) {
    // 1. Command line.
    CommandLine& commandLine = CommandLine::instance();
    commandLine.parse(argc, argv);

    // 2. Log, and the crash report right behind it so that every later step is covered.
    VOK::initJLog(JLog::VERBOSE, std::string("Velmora ") + kVersion, {}, commandLine.showFatal);
    VOK::installCrashHandler();

    // 3. Exit routine.
    std::atexit(exitVelmora);

    // 4-5. Virtual file system (its constructor logs "Loading colors" and builds the named colours).
    VOK::log().info("Initializing resources");
    new XResourceMgr(argc, argv, "", "");  // lives until process exit

    // 6. Configuration.
    Config& config = Config::instance();
    Startup startup;
    startup.newConfig = config.init();

    // 7. Window size and network.
    startup.windowWidth = config.canvasWidth + kSidePanelWidth;
    startup.windowHeight = config.canvasHeight;
    Network::init();

    // 8. Glyph layouts: the interface's is always 16 by 16.
    if (commandLine.kestrine) startup.artLayout = {32, 10};

    // 9. Early font configuration check.
    checkFontConfig(startup.artLayout);

    // 10. The selected glyph must exist in the art layout.
    if (config.selectedGlyph >= startup.artLayout.columns * startup.artLayout.rows) config.selectedGlyph = 32;

    // A batch run needs no window: without a reachable display it uses an off-screen video driver.
    chooseBatchVideoDriver(commandLine);
    if (isBatchRun(commandLine)) XAudio::setWanted(false);

    // 11. The engine: font sets, video mode, root console. The icon has no colour key.
    const std::vector<XGlyphLayout> layouts{
        XGlyphLayout(XGlyphLayout::_STANDARD, startup.interfaceLayout.columns, startup.interfaceLayout.rows),
        XGlyphLayout(XGlyphLayout::_STANDARD, startup.artLayout.columns, startup.artLayout.rows)};
    VOK_Init(argc, argv, startup.windowWidth, startup.windowHeight, kFallbackGlyphWidth, kFallbackGlyphHeight,
             kFontFolder, layouts, true, true, colorBlack, 0, "", "",
             config.unlimitedFontSize ? XFonts::FILTER_KEEP : XFonts::FILTER_DROP,
             config.fontKeyColorOverride);
    XEngine& engine = VOK::engine();

    // 13. Window caption.
    engine.setCaption(std::string("Velmora ") + kVersion, "Velmora");

    // 14. The configured start font; an unknown name is reported once and forgotten.
    if (config.startFont != "DEFAULT" && !engine.selectFontSet(config.startFont, false)) {
        VOK::log().error("Velmora.cfg specifies unknown font for [startFont]", "main()");
        config.startFont.clear();
    }

    // 15. Frame-rate cap.
    engine.frameRate().setCap(config.fpsCap);

    // 16-18. Skins, the start skin and the program object with its consoles.
    startProgram();

    // 19. Batch actions of the command line; all but "-open:" alone end the process.
    if (runBatchActions(commandLine)) return 0;

    // 20-21. The first-run hint, then the main loop, which never returns.
    runProgram(startup.newConfig);
}

void exitVelmora() {
    JLog& log = VOK::log();
    if (log.lastIsFatal()) return;
    log.info("Saving config");
    Config::instance().save(false);
    log.info("Cleaning up program before exit", "exitVelmora()");
    destroyProgramObject();
}
