/*
 * Turns the program's arguments into a PhysicsFS search path and then answers lookups, listings
 * and file openings from it. The constructor runs PhysFS::init, which scans the arguments once and
 * mounts the folders in order of priority, and only then registers the instance and builds the
 * colours. Listings go through the entries helper, while loading goes from file handle to SDL
 * stream to decoded surface, each step handing ownership on. PhysicsFS keeps its state per
 * process, so lookups need a constructed manager and end with its destruction.
 */
#include "engine/XResourceMgr.h"

#include <SDL_image.h>
#include <physfs.h>

#include "engine/JLog.h"
#include "engine/PhysFScpp.h"
#include "engine/XColor.h"

namespace {

XResourceMgr* gResourceMgr = nullptr;

const char kNonPortable[] = "-nonportable";
const char kCustomFilePath[] = "-customFilePath:";
const char kBaseDir[] = "-basedir:";

// The text after the first ":" of arg; empty values count as not given, as for every value switch.
bool switchValue(const std::string& arg, const char* name, std::string& value) {
    // value is written only on success, so an absent or empty switch leaves the caller's earlier
    // value alone; init relies on this for baseDir_.
    if (arg.find(name) == std::string::npos) return false;
    std::string text = arg.substr(arg.find(':') + 1);
    if (text.empty()) return false;
    value = std::move(text);
    return true;
}

// The program's file name without folder and extension, or "" without arguments.
std::string programName(int argc, const char* const* argv) {
    if (argc < 1 || argv[0] == nullptr) return "";
    std::string name = argv[0];
    std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // The last dot counts unless it leads the name: "bin/demo.exe" gives "demo", while ".demo"
    // stays whole because cutting at position 0 would leave nothing.
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

}  // namespace

std::string XResourceMgr::PhysFS::mountPerUserFolder(int argc, const char* const* argv,
                                                     const std::string& organisation,
                                                     const std::string& application) {
    // PhysicsFS refuses empty names, and the program passes empty ones: the per-user folder is then named
    // after the program file, so "-nonportable" still gives every user a folder of their own.
    const std::string app = application.empty() ? programName(argc, argv) : application;
    const std::string org = organisation.empty() ? app : organisation;
    // The equivalent of PHYSFS_setSaneConfig(org, app, nullptr, 0, 0) without its own mount of the
    // program folder: the base folder follows later, possibly another one.
    const char* prefDir = PHYSFS_getPrefDir(org.c_str(), app.c_str());
    // The calls run left to right and stop at the first failure. The folder becomes both the write
    // folder and a search folder; the final 1 appends it, which puts it ahead of the base folder
    // mounted later by init.
    if (prefDir == nullptr || PHYSFS_setWriteDir(prefDir) == 0 || PHYSFS_mount(prefDir, nullptr, 1) == 0) {
        return "PHYSFS_setSaneConfig() failed: " + PhysFScpp::lastError();
    }
    return "";
}

std::string XResourceMgr::PhysFS::init(int argc, const char* const* argv, const std::string& organisation,
                                       const std::string& application) {
    baseDir_.clear();
    if (PHYSFS_init(argc > 0 ? argv[0] : nullptr) == 0)
        return "PHYSFS_init() failed: " + PhysFScpp::lastError();

    std::string error;
    bool extraChosen = false;
    // The first usable extra-folder switch wins, whichever of the two kinds it is, whereas the
    // last non-empty base folder switch wins. A mount error ends the scan at once.
    for (int i = 0; i < argc && error.empty(); ++i) {
        const std::string arg = argv[i] != nullptr ? argv[i] : "";
        std::string folder;
        if (arg == kNonPortable && !extraChosen) {
            error = mountPerUserFolder(argc, argv, organisation, application);
            extraChosen = true;
        } else if (!extraChosen && switchValue(arg, kCustomFilePath, folder)) {
            if (!folder.ends_with("/") && !folder.ends_with("\\")) folder += "/";
            if (PHYSFS_mount(folder.c_str(), nullptr, 1) == 0) {
                error = "PHYSFS_addToSearchPath() failed to add CUSTOM_FILE_PATH search path \"" + folder +
                        "\", " + PhysFScpp::lastError();
            }
            // Reached only with a non-empty value, so an empty switch leaves the choice open for a
            // later argument.
            extraChosen = true;
        }
        switchValue(arg, kBaseDir, baseDir_);
    }

    if (error.empty()) {
        if (baseDir_.empty()) {
            const char* programDir = PHYSFS_getBaseDir();
            baseDir_ = programDir != nullptr ? programDir : "./";
        }
        // Appended after the scan, wherever its switch stood among the arguments, so that the
        // extra folder is searched first.
        if (PHYSFS_mount(baseDir_.c_str(), nullptr, 1) == 0) {
            error = "PHYSFS_addToSearchPath() failed to add base directory search path \"" + baseDir_ +
                    "\", " + PhysFScpp::lastError();
        } else if (!baseDir_.ends_with("/")) {
            // Added only after the mount, so an error text quotes the folder as it was given or
            // found.
            baseDir_ += "/";
        }
    }
    if (!error.empty()) {
        // Shutting down also drops a folder mounted before the failure, so a later init starts
        // with an empty search path.
        PHYSFS_deinit();
        baseDir_.clear();
    }
    return error;
}

XResourceMgr::XResourceMgr(int argc, const char* const* argv, const std::string& organisation,
                           const std::string& application) {
    std::string error = fs_.init(argc, argv, organisation, application);
    if (!error.empty()) VOK::log().fatal("PhysFS::init() returned error: " + error, "XResourceMgr()");
    // Only the first live manager is registered; a further one does not replace it.
    if (gResourceMgr == nullptr) gResourceMgr = this;
    VOK::log().info("Loading colors");
    XColor::initNamedColors();
}

XResourceMgr::~XResourceMgr() {
    // A manager that was never registered must not clear the pointer to the one that is.
    if (gResourceMgr == this) gResourceMgr = nullptr;
    PHYSFS_deinit();
}

XResourceMgr* XResourceMgr::instance() { return gResourceMgr; }

bool XResourceMgr::exists(const std::string& path) const { return PHYSFS_exists(path.c_str()) != 0; }

bool XResourceMgr::isDirectory(const std::string& path) const {
    PHYSFS_Stat stat;
    // The result is tested before filetype because a failed PHYSFS_stat may leave stat unset.
    return PHYSFS_stat(path.c_str(), &stat) != 0 && stat.filetype == PHYSFS_FILETYPE_DIRECTORY;
}

bool XResourceMgr::matchesExtension(const std::string& name, const std::string& extension) {
    const std::string tail = "." + extension;
    // The strict size test rejects a bare tail: with "png", "a.png" (5 characters against 4)
    // matches and ".png" does not.
    return name.size() > tail.size() && name.ends_with(tail);
}

namespace {

// The merged, duplicate-free entry names of folder in PhysicsFS's order.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    char** list = PHYSFS_enumerateFiles(folder.c_str());
    if (list == nullptr) return names;
    // The list ends with a null pointer. The names are copied out because the list is freed right
    // after.
    for (char** entry = list; *entry != nullptr; ++entry) names.emplace_back(*entry);
    PHYSFS_freeList(list);
    return names;
}

}  // namespace

void XResourceMgr::list(const std::string& folder, const std::string& extension,
                        std::vector<std::string>& names) const {
    for (auto& name : entries(folder)) {
        if (extension.empty() || matchesExtension(name, extension)) names.push_back(std::move(name));
    }
}

// Walks depth first. Folders are kept whatever their name and even when nothing below them
// matches; the extension filters files only.
void XResourceMgr::fillNode(FolderNode& node, const std::string& extension) const {
    for (auto& name : entries(node.path)) {
        std::string path = node.path + "/" + name;
        if (isDirectory(path)) {
            node.subfolders.push_back(FolderNode{std::move(path), {}, {}});
            // The reference to back() stays valid during the recursion, which adds only to the
            // child's own lists and not to this node's.
            fillNode(node.subfolders.back(), extension);
        } else if (extension.empty() || matchesExtension(name, extension)) {
            node.files.push_back(std::move(name));
        }
    }
}

void XResourceMgr::listTree(const std::string& folder, const std::string& extension,
                            std::vector<FolderNode>& nodes) const {
    FolderNode node{folder, {}, {}};
    fillNode(node, extension);
    // The node is appended even when it holds no files or subfolders.
    nodes.push_back(std::move(node));
}

SDL_RWops* XResourceMgr::getRWopsFromFile(const std::string& path) {
    PHYSFS_File* handle = PhysFScpp::openRead(path);
    if (handle == nullptr) {
        VOK::log().fatal(
            "PHYSFS_openRead() failed to open resource file \"" + path + "\", " + PhysFScpp::lastError(),
            "XResourceMgr::getRWopsFromFile()");
    }
    SDL_RWops* rw = PHYSFSRWOPS_makeRWops(handle);
    if (rw == nullptr) {
        // Without a stream nothing else would close the handle; on success, closing the stream
        // closes it.
        PHYSFS_close(handle);
        VOK::log().fatal("PHYSFSRWOPS_makeRWops() failed to create RWops struct \"" + path + "\"",
                         "XResourceMgr::getRWopsFromFile()");
    }
    return rw;
}

SDL_Surface* XResourceMgr::getSurfaceFromFile(const std::string& path) {
    // The 1 makes IMG_Load_RW close the stream whether or not decoding succeeds, so it must not be
    // closed here.
    SDL_Surface* surface = IMG_Load_RW(getRWopsFromFile(path), 1);
    if (surface == nullptr) {
        VOK::log().fatal("Failed to load texture \"" + path + "\", IMG_Load_RW: " + IMG_GetError(),
                         "XResourceMgr::getSurfaceFromFile()");
    }
    return surface;
}
