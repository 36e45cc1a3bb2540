#include "app/shell/BatchActions.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "app/shell/CommandLine.h"
#include "app/shell/Config.h"
#include "app/document/GlyphMapping.h"
#include "app/shell/ImageLibrary.h"
#include "app/shell/VP.h"
#include "engine/JLog.h"
#include "engine/XEngine.h"

namespace {

bool envSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Whether SDL can open this video driver here; it is shut down again at once.
bool driverWorks(const char* driver) {
    if (SDL_VideoInit(driver) != 0) return false;
    SDL_VideoQuit();
    return true;
}

bool driverBuiltIn(const std::string& driver) {
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        if (driver == SDL_GetVideoDriver(i)) return true;
    }
    return false;
}

std::string cutAtLastVl(const std::string& path) {
    const auto at = path.rfind(".vl");
    return at == std::string::npos ? path : path.substr(0, at);
}

// The library, with an edited image to swap with even when no canvas was built. Without the program
// object nothing has mapped the art glyphs yet; exports need them.
CImages& library(const CommandLine& commandLine) {
    if (VP::instance() == nullptr) mapFontGlyphs(commandLine.kestrine);
    ImageLibrary* lib = ImageLibrary::instance();
    if (lib == nullptr) lib = new ImageLibrary(&VOK::root(), 0, 3);  // lives until process exit
    lib->ensureArt();
    return lib->images();
}

}  // namespace

bool isBatchRun(const CommandLine& commandLine) {
    return commandLine.exportAll || !commandLine.createName.empty() || !commandLine.exportPath.empty() ||
           !commandLine.txtSource.empty() || !commandLine.pngSource.empty();
}

void chooseBatchVideoDriver(const CommandLine& commandLine) {
    if (!isBatchRun(commandLine) || envSet("SDL_VIDEODRIVER")) return;
    if (envSet("WAYLAND_DISPLAY") && driverWorks("wayland")) return;
    if (envSet("DISPLAY") && driverWorks("x11")) return;
    // The dummy driver needs no graphics libraries at all (its window surface is plain memory), so it
    // comes first; the offscreen driver is the fallback of a build without it. Neither needs a probe:
    // both work wherever SDL was built with them.
    for (const char* driver : {"dummy", "offscreen"}) {
        if (driverBuiltIn(driver)) {
            setenv("SDL_VIDEODRIVER", driver, 1);
            VOK::log().info(std::string("No display reachable, using the ") + driver + " video driver");
            return;
        }
    }
}

bool runBatchActions(CommandLine& commandLine) {
    JLog& log = VOK::log();
    if (!isBatchRun(commandLine) && commandLine.openPath.empty()) return false;
    CImages& images = library(commandLine);
    // After the scan, which empties an invalid baseImagePath.
    const std::string base = Config::instance().baseImagePath + "/";
    if (commandLine.exportAll) {
        log.info("Outputting all top-level .vl images to PNG...");
        log.info("Found " + std::to_string(images.imageCount()) + " images:");
        images.exportAllImages();
        log.info("PNG conversion complete!");
        return true;
    }
    if (!commandLine.createName.empty()) {
        const std::string path = base + commandLine.createName;
        log.info("Attempting to create " + path + "...");
        images.createCliImage(path);
        return true;
    }
    if (!commandLine.openPath.empty()) {
        const std::string path = base + commandLine.openPath;
        log.info("Opening " + path + "...");
        if (!images.openCliImage(path)) {
            log.info("Attempting to create " + path + "...");
            commandLine.createName = cutAtLastVl(path);
            images.createCliImage(commandLine.createName);
            images.openCliImage(path);
        }
    }
    if (!commandLine.exportPath.empty()) {
        const std::string path = base + commandLine.exportPath;
        log.info("Attempting to export " + path + "...");
        images.exportCliImage(path);
        return true;
    }
    return false;
}
