#include "app/shell/Velmora.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/document/GlyphMapping.h"
#include "app/io/Conversions.h"
#include "app/net/Network.h"
#include "app/shell/BatchActions.h"
#include "app/shell/CommandLine.h"
#include "app/shell/Config.h"
#include "app/shell/VP.h"
#include "app/ui/Palette.h"
#include "app/ui/Version.h"
#include "engine/CrashReport.h"
#include "engine/FileLayout.h"
#include "engine/JLog.h"
#include "engine/XAudio.h"
#include "engine/XEngine.h"
#include "engine/XResourceMgr.h"

namespace {

const char* const kFontConfig = "data/fonts/_config.zt";
const char* const kFontFolder = "data/fonts";
// Pixels per cell while no font set is current.
constexpr int kFallbackGlyphWidth = 6;
constexpr int kFallbackGlyphHeight = 12;
// The left-hand panel beside the canvas view, in cells.
constexpr int kSidePanelWidth = 18;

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

// "--version": the version, the layout and every folder it reads and writes, on standard output.
void printVersion(const FileLayout& layout) {
    const std::string work = layout.installed() ? layout.dataDir : layout.startFolder;
    const std::string config = layout.installed() ? layout.configDir : work;
    const std::string state = layout.installed() ? layout.stateDir : work;
    std::printf("%s %s\n", kProductName, kVersionNumber);
    std::printf("Layout:       %s\n", layout.installed() ? "installed" : "portable");
    std::printf("Settings:     %s%s\n", config.c_str(), Config::kFileName);
    std::printf("Image folder: %simages (unless baseImagePath names another)\n", work.c_str());
    std::printf("User data:    %sdata (palettes and skins saved here)\n", work.c_str());
    std::printf("Logs:         %srun.log, %scrash.log\n", state.c_str(), state.c_str());
    std::printf("Shipped data: %sdata\n", layout.shippedDir.c_str());
}

// The installed layout reads the user's data folder before the shipped data, as "-customFilePath:"
// does; the portable layout keeps the arguments as given.
std::vector<char*> resourceArguments(int argc, char** argv, const FileLayout& layout, std::string& extra) {
    std::vector<char*> args(argv, argv + argc);
    if (layout.installed()) {
        extra = "-customFilePath:" + layout.dataDir;
        args.push_back(extra.data());
    }
    args.push_back(nullptr);
    return args;
}

// The log with the version header, and the crash report right behind it so that every later step is
// covered; then the exit routine.
void startLog(const CommandLine& commandLine) {
    VOK::initJLog(JLog::VERBOSE, std::string(kProductName) + " " + kVersionText, {}, commandLine.showFatal,
                  userFolder(UserFolder::State) + "run.log");
    VOK::installCrashHandler();
    std::atexit(exitVelmora);
}

// The configuration, the window size it asks for and the network layer.
Startup readConfiguration() {
    Config& config = Config::instance();
    Startup startup;
    startup.newConfig = config.init();
    // The window is sized before any font is chosen, so the canvas is limited to what the desktop
    // shows at the smallest cell.
    int desktopWidth = 0;
    int desktopHeight = 0;
    if (VOK::desktopSize(desktopWidth, desktopHeight)) {
        config.clampCanvasOnRead({desktopWidth, desktopHeight, kFallbackGlyphWidth, kFallbackGlyphHeight});
    }
    startup.windowWidth = config.canvasWidth + kSidePanelWidth;
    startup.windowHeight = config.canvasHeight;
    Network::init();
    return startup;
}

// The art layout (the interface's is always 16 by 16) after the early font configuration check; the
// selected glyph must exist in it.
void sizeGlyphLayouts(const CommandLine& commandLine, Startup& startup) {
    if (commandLine.kestrine) startup.artLayout = {32, 10};
    startup.artLayout.rows = checkFontConfig(kFontConfig, startup.artLayout.rows);
    Config& config = Config::instance();
    if (config.selectedGlyph >= std::int64_t{startup.artLayout.columns} * startup.artLayout.rows)
        config.selectedGlyph = 32;
}

// A batch run needs no window: without a reachable display it uses an off-screen video driver (chosen
// before the configuration asks the desktop's size), and it opens no audio. Nobody watches it either,
// so a fatal error ends it without waiting for a key.
void prepareBatchRun(const CommandLine& commandLine) {
    chooseBatchVideoDriver(commandLine);
    XEngine::setUnattended(isBatchRun(commandLine));
    if (isBatchRun(commandLine)) XAudio::setWanted(false);
}

// The engine: font sets, video mode, root console (the icon has no colour key).
void startEngine(int argc, char** argv, const Startup& startup) {
    Config& config = Config::instance();
    const std::vector<XGlyphLayout> layouts{
        XGlyphLayout(XGlyphLayout::_STANDARD, startup.interfaceLayout.columns, startup.interfaceLayout.rows),
        XGlyphLayout(XGlyphLayout::_STANDARD, startup.artLayout.columns, startup.artLayout.rows)};
    VOK_Init(argc, argv, startup.windowWidth, startup.windowHeight, kFallbackGlyphWidth, kFallbackGlyphHeight,
             kFontFolder, layouts, true, true, colorBlack, 0, "", "",
             config.unlimitedFontSize ? XFonts::FILTER_KEEP : XFonts::FILTER_DROP,
             config.fontKeyColorOverride);
}

// The text conversion, or else the PNG conversion. 0 when it succeeded, else 1 with the ERROR line on
// standard error as well as in the log.
int runConversion(const CommandLine& commandLine) {
    std::string failure;
    const bool ok = !commandLine.txtSource.empty()
                        ? txt2vl(commandLine.txtSource, &failure)
                        : png2vl(commandLine.pngSource, commandLine.uniqueGlyphs, &failure);
    if (ok) return 0;
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
}

// The window caption, the configured start font (an unknown name is reported once and forgotten) and
// the frame-rate cap.
void configureWindow() {
    Config& config = Config::instance();
    XEngine& engine = VOK::engine();
    // The exit's save keeps the canvas within the desktop the engine found before opening its window.
    config.screenSize = []() -> std::optional<Config::ScreenSize> {
        XEngine* running = XEngine::instance();
        const XFontSet* set = running != nullptr ? running->fonts().currentSet() : nullptr;
        if (set == nullptr) return std::nullopt;
        return Config::ScreenSize{running->desktopWidth(), running->desktopHeight(), set->glyphWidth,
                                  set->glyphHeight};
    };
    engine.setCaption(std::string(kProductName) + " " + kVersionText, kProductName);
    if (!config.startFont.empty() && config.startFont != "DEFAULT" &&
        !engine.selectFontSet(config.startFont, false)) {
        VOK::log().error("Velmora.cfg specifies unknown font for [startFont]", "main()");
        config.startFont.clear();
    }
    engine.frameRate().setCap(config.fpsCap);
}

}  // namespace

int velmoraMain(int rawArgc, char** rawArgv) {
    CommandLine commandLine;  // lives as long as the process runs: the main loop never returns
    commandLine.parse(rawArgc, rawArgv);
    // Where settings, logs and the user's files go is decided before anything is written.
    const FileLayout layout = chooseFileLayout(rawArgc, rawArgv);
    if (commandLine.version) {
        printVersion(layout);
        return 0;
    }
    // The installed layout works in the user's data folder: files named relative to the folder the
    // program was started in are resolved before it is left.
    for (std::string& file : commandLine.files) {
        std::error_code ec;
        const std::filesystem::path whole = std::filesystem::absolute(file, ec);
        if (!ec) file = whole.lexically_normal().string();
    }
    std::string failure;
    if (!applyFileLayout(layout, {Palette::kFolder}, failure)) {
        std::fprintf(stderr, "%s: %s\n", kProductName, failure.c_str());
        return 1;
    }
    static std::string extraArgument;  // the argument vector below points into it until exit
    static std::vector<char*> arguments = resourceArguments(rawArgc, rawArgv, layout, extraArgument);
    const int argc = static_cast<int>(arguments.size()) - 1;
    char** argv = arguments.data();
    startLog(commandLine);

    // The virtual file system; its constructor logs "Loading colors" and builds the named colours.
    VOK::log().info("Initializing resources");
    new XResourceMgr(argc, argv, "", "");  // lives until process exit

    prepareBatchRun(commandLine);
    Startup startup = readConfiguration();
    sizeGlyphLayouts(commandLine, startup);
    startEngine(argc, argv, startup);
    // A conversion requested on the command line runs now and ends the process; a script learns of a
    // failure from the exit code and the error on standard error.
    if (!commandLine.txtSource.empty() || !commandLine.pngSource.empty()) return runConversion(commandLine);
    configureWindow();

    // Skins, the start skin and the program object with its consoles.
    startProgram(commandLine.kestrine, commandLine.exportAll);
    // The command line's batch actions; all but "-open:" alone end the process.
    if (const std::optional<int> exitCode = runBatchActions(commandLine)) return *exitCode;
    // The files named on the command line, the first-run hint, then the main loop, which never returns.
    runProgram(startup.newConfig, commandLine.files);
}

void exitVelmora() {
    JLog& log = VOK::log();
    if (log.lastIsFatal()) return;
    log.info("Saving config");
    if (VP* program = VP::instance()) program->storeSettings();
    Config::instance().save(false);
    log.info("Cleaning up program before exit", "exitVelmora()");
    destroyProgramObject();
}
