/*
 * Runs the resource manager against real folders and checks its start-up arguments, search order,
 * listings, image loading and fatal errors. The fixture makes the folders, and make() turns
 * strings into an argument array and constructs the manager, which mounts the folders in
 * PhysicsFS. PhysicsFS state is global to the process, so a manager has to be gone before the next
 * one starts. Fatal errors end the process, so they run in a child process and the parent reads
 * the log file that the child wrote. The table of set-up errors skips the manager and calls its
 * PhysFS state directly, which returns the error as text.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/JLog.h"
#include "engine/PhysFScpp.h"
#include "engine/XResourceMgr.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedLog.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// argv as main() receives it, built from strings.
struct Args {
    // The pointers refer into this object's own strings, so the list is moved in before they are
    // taken and must not change afterwards. A copy of an Args would still point at the strings of
    // its source.
    explicit Args(std::vector<std::string> list) : strings(std::move(list)) {
        for (const auto& s : strings) pointers.push_back(s.c_str());
    }
    int argc() const { return static_cast<int>(strings.size()); }
    // No null pointer closes the array, so a reader has to stop at argc().
    const char* const* argv() const { return pointers.data(); }
    std::vector<std::string> strings;
    std::vector<const char*> pointers;
};

// Folders come back in the order PhysicsFS searches them, which the tests compare as a whole. The
// entries are copied before the list is freed, since PhysicsFS owns that memory.
std::vector<std::string> searchPath() {
    std::vector<std::string> out;
    char** list = PHYSFS_getSearchPath();
    for (char** p = list; p != nullptr && *p != nullptr; ++p) out.emplace_back(*p);
    PHYSFS_freeList(list);
    return out;
}

// Gives only the first line, which is enough to tell which folder's copy of a file was found.
std::string readThrough(const std::string& path) {
    PhysFScpp::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Every test gets its own folders and a private logger; PhysicsFS is started by the manager under test
// and shut down when it is destroyed, so tests never see each other's search path.
class XResourceMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal error ends the process without renaming the log away.
        log_->setCallback([](int) {});
        base_ = folder_.mkdir("base");
        custom_ = folder_.mkdir("custom");
        // The old value is copied before setenv(), which may invalidate the pointer from getenv().
        // PhysicsFS derives the per-user folder from this variable, so the tests stay out of the
        // real home.
        const char* xdg = std::getenv("XDG_DATA_HOME");
        if (xdg != nullptr) previousXdg_ = xdg;
        setenv("XDG_DATA_HOME", (folder_ / "home").c_str(), 1);
    }
    void TearDown() override {
        // The manager goes first, while the variable still points into the test's folder.
        mgr_.reset();
        // A variable that was not set before is removed again, not left behind as an empty string.
        if (previousXdg_) {
            setenv("XDG_DATA_HOME", previousXdg_->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }

    // The argument array dies when this returns; only the manager stays. A second call would
    // construct the new manager before the assignment destroys the old one, so tests that need
    // another call mgr_.reset() first.
    XResourceMgr& make(std::vector<std::string> list) {
        Args args(std::move(list));
        mgr_ = std::make_unique<XResourceMgr>(args.argc(), args.argv(), "", "");
        return *mgr_;
    }
    XResourceMgr& makeOnBase() { return make({"velmora", "-basedir:" + base_}); }

    // Read from disk and not from the logger in memory, because a fatal line is logged by the
    // child process.
    std::string logText() { return TempFolder::read(log_->fileName()); }

    // call must end the process with code 1 after logging a FATAL line that starts with message and
    // ends with " | " + context.
    void expectFatal(const std::function<void()>& call, const std::string& message,
                     const std::string& context) {
        // The call runs in a child process, so nothing it changes in memory reaches the test. The
        // empty pattern accepts whatever the child prints to stderr.
        EXPECT_EXIT(call(), ::testing::ExitedWithCode(1), "");
        const std::string log = logText();
        const std::size_t at = log.find(message);
        ASSERT_NE(at, std::string::npos) << log;
        // The prefix takes 2 + 7 + 1 = 10 characters, hence the step back from the message.
        EXPECT_EQ(log.compare(at - 10, 2, "F="), 0) << log;  // level prefix, 7-digit time, blank
        // If no newline follows, the count is larger than the rest of the text and substr() stops
        // at its end.
        const std::string line = log.substr(at, log.find('\n', at) - at);
        EXPECT_TRUE(line.ends_with(" | " + context)) << line;
    }

    // Members are destroyed in reverse order, so the log and the folder outlive the manager.
    ScopedLog log_;
    TempFolder folder_;
    std::string base_, custom_;
    std::unique_ptr<XResourceMgr> mgr_;

private:
    std::optional<std::string> previousXdg_;
};

}  // namespace

TEST_F(XResourceMgrTest, CustomFilePathComesBeforeBaseFolder) {
    folder_.write("custom/data/skins.zt", "custom");
    folder_.write("base/data/skins.zt", "base");
    folder_.write("base/data/only.zt", "only in base");
    XResourceMgr& mgr = make({"velmora", "-customFilePath:" + custom_, "-basedir:" + base_});
    EXPECT_EQ(readThrough("data/skins.zt"), "custom");
    EXPECT_EQ(readThrough("data/only.zt"), "only in base");
    EXPECT_EQ(mgr.baseDir(), base_ + "/");
    // The custom path gains a closing slash in the search path, while the base folder is mounted
    // as given; only baseDir() adds one to it.
    EXPECT_EQ(searchPath(), (std::vector<std::string>{custom_ + "/", base_}));
    EXPECT_EQ(XResourceMgr::instance(), &mgr);
    EXPECT_EQ(log_->get(-1), "INFO: Loading colors");
}

TEST_F(XResourceMgrTest, NonPortablePutsPerUserFolderFirstAndIgnoresLaterCustomPath) {
    folder_.write("custom/data/skins.zt", "custom");
    folder_.write("base/data/skins.zt", "base");
    make({"/opt/velmora/velmora", "-nonportable", "-customFilePath:" + custom_, "-basedir:" + base_});
    // With empty names passed by make(), the folder is named after the last part of the program
    // path: "/opt/velmora/velmora" gives "velmora".
    const std::string perUser = folder_ / "home/velmora/";
    EXPECT_TRUE(fs::is_directory(perUser));
    EXPECT_EQ(searchPath(), (std::vector<std::string>{perUser, base_}));
    EXPECT_STREQ(PHYSFS_getWriteDir(), perUser.c_str());
    EXPECT_EQ(readThrough("data/skins.zt"), "base");

    // Files are looked up when opened, so one written after start-up already hides the base copy.
    folder_.write("home/velmora/data/skins.zt", "per user");
    EXPECT_EQ(readThrough("data/skins.zt"), "per user");
}

TEST_F(XResourceMgrTest, CustomPathFirstMakesNonPortableIgnored) {
    // Whichever of the two options comes first wins. The slash already present is not doubled.
    make({"velmora", "-customFilePath:" + custom_ + "/", "-nonportable", "-basedir:" + base_});
    EXPECT_EQ(searchPath(), (std::vector<std::string>{custom_ + "/", base_}));
    EXPECT_EQ(PHYSFS_getWriteDir(), nullptr);
}

TEST_F(XResourceMgrTest, BaseFolderDefaultsToProgramFolder) {
    // The expected folder comes from the running test binary, because the default must not depend
    // on the program name: it also holds for an empty argument list.
    const std::string programDir = fs::canonical("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(make({"velmora"}).baseDir(), programDir);
    mgr_.reset();
    EXPECT_EQ(XResourceMgr::instance(), nullptr);
    EXPECT_EQ(make({}).baseDir(), programDir);
    mgr_.reset();
    // The last "-basedir:" wins; one without a value changes nothing.
    EXPECT_EQ(make({"velmora", "-basedir:" + custom_, "-basedir:" + base_, "-basedir:"}).baseDir(),
              base_ + "/");
}

namespace {

struct SetUpErrorCase {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the test's folder
    // The whole text returned by init(), with "@" replaced as in args.
    std::string error;
};
using tabletest::caseName;
using tabletest::PrintTo;

class XResourceMgrSetUpError : public ::testing::TestWithParam<SetUpErrorCase> {};

}  // namespace

TEST_P(XResourceMgrSetUpError, ReportsAndShutsDown) {
    TempFolder folder;
    auto expand = [&](std::string text) {
        // The search restarts at the beginning after a replacement, so the folder's own path must
        // not contain "@".
        for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@'))
            text.replace(at, 1, folder.path().string());
        return text;
    };
    std::vector<std::string> list;
    for (const auto& a : GetParam().args) list.push_back(expand(a));
    Args args(list);
    XResourceMgr::PhysFS state;
    EXPECT_EQ(state.init(args.argc(), args.argv(), "", ""), expand(GetParam().error));
    // Checked while state is still alive, so the shutdown is the work of the failed init() and not
    // of a destructor.
    EXPECT_EQ(PHYSFS_isInit(), 0);
}

// The first two cases show the separator rule: "@/none" gains a slash, while a path ending in a
// backslash counts as closed and gains nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, XResourceMgrSetUpError,
    ::testing::Values(
        SetUpErrorCase{
            "MissingCustomPath",
            {"velmora", "-customFilePath:@/none", "-basedir:@"},
            "PHYSFS_addToSearchPath() failed to add CUSTOM_FILE_PATH search path \"@/none/\", not found"},
        SetUpErrorCase{
            "CustomPathEndingInBackslashKeepsIt",
            {"velmora", "-customFilePath:@/none\\", "-basedir:@"},
            "PHYSFS_addToSearchPath() failed to add CUSTOM_FILE_PATH search path \"@/none\\\", not found"},
        SetUpErrorCase{
            "MissingBaseFolder",
            {"velmora", "-basedir:@/none"},
            "PHYSFS_addToSearchPath() failed to add base directory search path \"@/none\", not found"},
        // Without organisation, application or program name there is nothing to name the folder after.
        SetUpErrorCase{"NonPortableWithoutAnyName",
                       {"", "-nonportable"},
                       "PHYSFS_setSaneConfig() failed: invalid argument"}),
    caseName<SetUpErrorCase>);

TEST_F(XResourceMgrTest, SetUpFailureIsFatal) {
    expectFatal(
        [&] {
            // Constructed inside the child only, so mgr_ stays empty in the test itself.
            make({"velmora", "-basedir:" + base_ + "/none"});
        },
        "PhysFS::init() returned error: PHYSFS_addToSearchPath() failed to add base directory search "
        "path \"" +
            base_ + "/none\", not found",
        "XResourceMgr()");
}

TEST_F(XResourceMgrTest, ExistsAndIsDirectory) {
    folder_.write("base/data/fonts/_config.zt", "");
    XResourceMgr& mgr = makeOnBase();
    EXPECT_TRUE(mgr.exists("data/fonts/_config.zt"));
    EXPECT_TRUE(mgr.exists("data/fonts"));
    EXPECT_FALSE(mgr.exists("data/fonts/none.zt"));
    EXPECT_TRUE(mgr.isDirectory("data/fonts"));
    EXPECT_FALSE(mgr.isDirectory("data/fonts/_config.zt"));
    EXPECT_FALSE(mgr.isDirectory("data/none"));
}

TEST_F(XResourceMgrTest, ListMatchesExtensionExactlyOverTheWholeSearchPath) {
    for (const char* name : {"a.txt", "txt", ".txt", "a.TXT", "a.txt.bak", "b.gpl"})
        folder_.write(std::string("base/data/palettes/") + name, "x");
    // A folder whose name matches is listed too, since list() goes by name and not by type.
    folder_.mkdir("base/data/palettes/sub.txt");
    folder_.write("custom/data/palettes/a.txt", "x");
    folder_.write("custom/data/palettes/c.txt", "x");
    XResourceMgr& mgr = make({"velmora", "-customFilePath:" + custom_, "-basedir:" + base_});

    std::vector<std::string> names{"kept"};
    mgr.list("data/palettes", "txt", names);
    // Results are appended after what the vector held, and a.txt, present in both folders, appears
    // once. A bare ".txt" does not match, as it has nothing before the extension.
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "a.txt", "c.txt", "sub.txt"}));

    std::vector<std::string> all;
    mgr.list("data/palettes", "", all);
    // An empty extension lets all names through. The order is by character code, so "a.TXT"
    // precedes "a.txt".
    EXPECT_EQ(all, (std::vector<std::string>{".txt", "a.TXT", "a.txt", "a.txt.bak", "b.gpl", "c.txt",
                                             "sub.txt", "txt"}));

    std::vector<std::string> none;
    mgr.list("data/none", "", none);
    EXPECT_TRUE(none.empty());
}

TEST_F(XResourceMgrTest, ListTreeBuildsFolderNodes) {
    folder_.write("base/images/a.vl", "");
    folder_.write("base/images/b.ans", "");
    folder_.write("base/images/old/x.vl", "");
    folder_.write("base/images/old/deeper/y.vl", "");
    // Unlike list(), listTree() does not take a matching folder for a file: it becomes a subfolder
    // node with no files.
    folder_.mkdir("base/images/folder.vl");
    XResourceMgr& mgr = makeOnBase();

    std::vector<XResourceMgr::FolderNode> nodes;
    mgr.listTree("images", "vl", nodes);
    ASSERT_EQ(nodes.size(), 1u);
    // This refers into nodes, and the later listTree() calls append to that vector and may move
    // its elements, so it must not be used after them.
    const auto& images = nodes[0];
    EXPECT_EQ(images.path, "images");
    EXPECT_EQ(images.files, std::vector<std::string>{"a.vl"});
    ASSERT_EQ(images.subfolders.size(), 2u);
    EXPECT_EQ(images.subfolders[0].path, "images/folder.vl");
    EXPECT_TRUE(images.subfolders[0].files.empty());
    const auto& old = images.subfolders[1];
    EXPECT_EQ(old.path, "images/old");
    EXPECT_EQ(old.files, std::vector<std::string>{"x.vl"});
    ASSERT_EQ(old.subfolders.size(), 1u);
    EXPECT_EQ(old.subfolders[0].path, "images/old/deeper");
    EXPECT_EQ(old.subfolders[0].files, std::vector<std::string>{"y.vl"});

    mgr.listTree("images", "ans", nodes);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[1].files, std::vector<std::string>{"b.ans"});

    // A missing folder still adds a node, with its path and nothing in it.
    mgr.listTree("missing", "vl", nodes);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[2].path, "missing");
    EXPECT_TRUE(nodes[2].files.empty() && nodes[2].subfolders.empty());
}

TEST_F(XResourceMgrTest, SurfaceFromFileDecodesPng) {
    SDL_Surface* made = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(made, nullptr);
    // IMG_SavePNG() does not create folders, so this one has to exist first.
    folder_.mkdir("base/vok");
    ASSERT_EQ(IMG_SavePNG(made, (folder_ / "base/vok/icon.png").c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(made);
    XResourceMgr& mgr = makeOnBase();

    SDL_Surface* icon = mgr.getSurfaceFromFile("vok/icon.png");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->w, 32);
    EXPECT_EQ(icon->h, 16);
    // The surface belongs to the caller, as does the stream below, which is closed by the test.
    SDL_FreeSurface(icon);

    SDL_RWops* rw = mgr.getRWopsFromFile("vok/icon.png");
    ASSERT_NE(rw, nullptr);
    EXPECT_EQ(SDL_RWsize(rw), static_cast<Sint64>(fs::file_size(folder_ / "base/vok/icon.png")));
    EXPECT_EQ(SDL_RWclose(rw), 0);
}

TEST_F(XResourceMgrTest, MissingResourceIsFatal) {
    // Started in the parent, so the child's only fatal step is the lookup itself.
    makeOnBase();
    expectFatal([&] { mgr_->getRWopsFromFile("vok/none.png"); },
                "PHYSFS_openRead() failed to open resource file \"vok/none.png\", not found",
                "XResourceMgr::getRWopsFromFile()");
}

TEST_F(XResourceMgrTest, FolderIsNoResource) {
    // The name looks like an image but is a folder, which gives "not a file" in place of "not
    // found".
    folder_.mkdir("base/vok/icon.png");
    makeOnBase();
    expectFatal([&] { mgr_->getRWopsFromFile("vok/icon.png"); },
                "PHYSFS_openRead() failed to open resource file \"vok/icon.png\", not a file",
                "XResourceMgr::getRWopsFromFile()");
}

TEST_F(XResourceMgrTest, UndecodableImageIsFatal) {
    folder_.write("base/vok/cursor.png", "not an image at all");
    makeOnBase();
    // The expected text stops before SDL_image's own reason, which may vary; expectFatal()
    // compares only the start and the end of the line.
    expectFatal(
        [&] { mgr_->getSurfaceFromFile("vok/cursor.png"); },
        "Failed to load texture \"vok/cursor.png\", IMG_Load_RW: ", "XResourceMgr::getSurfaceFromFile()");
}
