#include "app/shell/BatchActions.h"

#include <SDL.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "app/browser/ImageFiles.h"
#include "app/browser/LibraryNames.h"
#include "app/io/PngExport.h"
#include "app/shell/CommandLine.h"
#include "app/shell/Config.h"
#include "app/document/GlyphMapping.h"
#include "app/shell/ImageLibrary.h"
#include "app/shell/VP.h"
#include "engine/JLog.h"
#include "engine/MemoryBudget.h"
#include "engine/XEngine.h"
#include "engine/XResourceMgr.h"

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

// The image of the list at path, the start-up entry aside; -1 when none.
int findCliImage(const CImages& images, const std::string& path) {
    for (int i = 1; i < images.entryCount(); ++i) {
        if (!images.entryAt(i)->isFolder() && images.entryAt(i)->imagePath() == path) return i;
    }
    return -1;
}

// The cores this process may run on: a run limited with taskset or a container's CPU set gets as many
// workers as it has cores, not as many as the machine has.
unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

// Each image is opened and composed in turn on this thread, as the editor would; rendering and writing
// its PNG, most of the work, go to worker threads, a few images in flight per thread. The files are the
// same as one thread writes, and the log lists the images in order.
// The images in flight share one memory budget: each holds its composed cells and its band while it
// waits or renders, so that many large images at once cannot exhaust memory.
void exportAllImages(CImages& images) {
    const unsigned threads = std::clamp(usableCores(), 1u, 16u);
    MemoryBudget budget(MemoryBudget::defaultBytes());
    std::deque<std::future<void>> inFlight;
    for (int i = 1; i < images.entryCount(); ++i) {
        if (images.entryAt(i)->isFolder()) continue;
        if (!images.openEntry(images.entryAt(i))) continue;
        auto job = std::make_shared<PngJob>();
        if (!images.host().preparePng || !images.host().preparePng(images.current()->entry, *job)) continue;
        if (inFlight.size() >= 2 * threads) {
            inFlight.front().get();
            inFlight.pop_front();
        }
        const std::uint64_t need =
            job->image.cells.size() * sizeof(CellImageCell) + bandBytes(job->image, job->fontSlot);
        auto share = std::make_shared<MemoryBudget::Share>(budget, need);
        inFlight.push_back(std::async(std::launch::async, [job, share] {
            exportPng(job->image, job->base, {}, job->fontSlot);
        }));
        VOK::log().info("  [" + images.current()->imageName() + "]");
    }
    for (auto& done : inFlight) done.get();
}

// Opens the listed image at path; false, logged, when there is none.
bool openListedImage(CImages& images, const std::string& path) {
    const int i = findCliImage(images, path);
    if (i < 0) {
        VOK::log().info("Unable to find specified image [" + path + "]");
        return false;
    }
    return images.openEntry(images.entryAt(i));
}

bool exportCliImage(CImages& images, const std::string& exportPath) {
    if (!openListedImage(images, exportPath)) return false;
    images.files().exportCurrent();
    VOK::log().info("Exported [" + images.current()->imageName() + "]");
    return true;
}

bool openCliImage(CImages& images, const std::string& openPath) {
    if (!openListedImage(images, openPath)) return false;
    VOK::log().info("Opened [" + images.current()->imageName() + "]");
    return true;
}

// The image just created is already the edited one (a new image is swapped in as it is made): it is
// opened by staying current, not by opening its entry again, whose cells the editor now holds.
bool openCreatedImage(CImages& images, const std::string& openPath) {
    if (images.current()->isFolder() || images.current()->imagePath() != openPath) return openCliImage(images, openPath);
    VOK::log().info("Opened [" + images.current()->imageName() + "]");
    return true;
}

bool createCliImage(CImages& images, const std::string& createPath) {
    const char* const context = "CImages::createCliImage()";
    if (images.findEntryByPath(createPath + "." + kImageExtension)) {
        VOK::log().info("Aborting, file exists [" + createPath + "]");
        return false;
    }
    const auto slash = createPath.find_last_of('/');
    if (slash == std::string::npos) {
        VOK::log().error("no image source directory found?", context);
        return false;
    }
    const std::string folder = createPath.substr(0, slash + 1);
    const std::string name = createPath.substr(slash + 1);
    if (const auto refusal = imageNameRefusal(name)) {
        VOK::log().error("Invalid image name [" + name + "]: " + *refusal, context);
        return false;
    }
    CPathButton* inFolder = nullptr;
    if (folder != images.settings().baseImagePath + "/" && folder != images.rootPath + "/") {
        for (int i = 1; i < images.entryCount() && inFolder == nullptr; ++i) {
            CPathButton* e = images.entryAt(i);
            if (e->isFolder() && e->folderPath() == folder) inFolder = e;
        }
        if (inFolder == nullptr) {
            VOK::log().info("Unable to find existing specified subdirectory [" + folder + "]");
            return false;
        }
    }
    images.files().newImage(inFolder);
    CPathButton* created = images.current();
    created->setFilename(name);
    if (images.host().saveImage && images.host().saveImage(created->entry, true)) created->onDisk = true;
    VOK::log().info("Created [" + createPath + "]");
    return true;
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

std::optional<int> runBatchActions(CommandLine& commandLine) {
    JLog& log = VOK::log();
    if (!isBatchRun(commandLine) && commandLine.openPath.empty()) return std::nullopt;
    CImages& images = library(commandLine);
    // After the scan, which empties an invalid baseImagePath.
    const std::string base = Config::instance().baseImagePath + "/";
    if (commandLine.exportAll) {
        log.info("Outputting all top-level .vl images to PNG...");
        log.info("Found " + std::to_string(images.imageCount()) + " images:");
        exportAllImages(images);
        log.info("PNG conversion complete!");
        return 0;
    }
    if (!commandLine.createName.empty()) {
        const std::string path = base + commandLine.createName;
        log.info("Attempting to create " + path + "...");
        createCliImage(images, path);
        return 0;
    }
    if (!commandLine.openPath.empty()) {
        const std::string path = base + commandLine.openPath;
        log.info("Opening " + path + "...");
        if (!openCliImage(images, path)) {
            // A file the scan could not read is the user's, damaged or not: it is never replaced by
            // a blank image of the same name.
            XResourceMgr* resources = XResourceMgr::instance();
            if (resources != nullptr && resources->exists(path)) {
                log.error("Unable to open " + path + ": the file exists but cannot be read (see above), it is left "
                          "as it is",
                          "openCliImage()");
                return 1;
            }
            log.info("Attempting to create " + path + "...");
            commandLine.createName = cutAtLastVl(path);
            if (createCliImage(images, commandLine.createName)) openCreatedImage(images, path);
        }
    }
    if (!commandLine.exportPath.empty()) {
        const std::string path = base + commandLine.exportPath;
        log.info("Attempting to export " + path + "...");
        exportCliImage(images, path);
        return 0;
    }
    return std::nullopt;
}
