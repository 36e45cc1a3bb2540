// The editor installed under a temporary prefix and started with a temporary HOME: the installed layout
// keeps settings, logs and the user's files in the XDG folders and writes nothing into the prefix or the
// folder it was started in; started in a folder holding data/, the same program stays portable.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/RunProcess.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Lists what lies below root as paths relative to it, so two snapshots can be compared with ==.
// Folders count as entries: a tree holding art/logo.ans gives {"art", "art/logo.ans"}. Only names
// are gathered, not contents.
std::set<std::string> treeFiles(const fs::path& root) {
    std::set<std::string> files;
    std::error_code ec;
    // A missing root counts as empty; the iterator below would throw on it.
    if (!fs::exists(root, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        files.insert(fs::relative(entry.path(), root).string());
    }
    return files;
}

// One installation serves the whole suite, while each test gets its own dir_ for HOME and the
// start folder. As the prefix is shared, a test must leave it as it found it, which TearDown
// checks.
class InstalledLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        installRoot_ = new TempFolder;
        // The build folder must already be built, since --install only copies. A failure is not
        // reported here but kept in installed_ and installOutput_ for SetUp.
        const ProcessResult install =
            runProcess(CMAKE_COMMAND, {"--install", VELMORA_BUILD_DIR, "--prefix", *installRoot_ / "prefix"},
                       installRoot_->path().string(), 120);
        installOutput_ = new std::string(install.output);
        installed_ = install.exitCode == 0;
    }
    static void TearDownTestSuite() {
        delete installRoot_;
        delete installOutput_;
    }
    void SetUp() override {
        // A failed install stops each test before its body and shows the installer's output.
        ASSERT_TRUE(installed_) << *installOutput_;
        // Taken before the body starts the program, so that TearDown has the untouched state to
        // compare with.
        prefixFiles_ = treeFiles(prefix());
    }
    void TearDown() override { EXPECT_EQ(treeFiles(prefix()), prefixFiles_) << "the prefix was written to"; }

    static fs::path prefix() { return installRoot_->path() / "prefix"; }
    fs::path home() const { return dir_.path() / "home"; }
    // These are the XDG defaults below HOME. They apply because the runs clear the environment, so
    // no XDG_* variable from the caller can move them.
    std::string config() const { return TempFolder::read((home() / ".config/velmora/Velmora.cfg").string()); }
    std::string runLog() const {
        return TempFolder::read((home() / ".local/state/velmora/run.log").string());
    }
    fs::path userData() const { return home() / ".local/share/velmora"; }

    // The program, started in `folder` with nothing of the test's environment but a fresh HOME.
    ProcessResult run(const std::string& program, const std::vector<std::string>& args,
                      const fs::path& folder) {
        // The folder must exist to be the working directory. HOME itself is no entry of
        // treeFiles(home()), so creating it keeps that set empty.
        fs::create_directories(home());
        fs::create_directories(folder);
        // With -i, env drops the inherited environment and sets just the listed variables; the
        // first word without "=" is the program. env then replaces itself with it, so the exit
        // code is the program's own.
        std::vector<std::string> all{"-i",
                                     "HOME=" + home().string(),
                                     "PATH=/usr/bin:/bin",
                                     "SDL_VIDEODRIVER=dummy",
                                     "SDL_AUDIODRIVER=dummy",
                                     "VELMORA_NEWS_SERVER=127.0.0.1:9",
                                     program};
        // Arguments must follow the program's name, or env would read them as its own.
        all.insert(all.end(), args.begin(), args.end());
        return runProcess("/usr/bin/env", all, folder.string(), 60);
    }
    ProcessResult runInstalled(const std::vector<std::string>& args) {
        return run((prefix() / "bin/velmora").string(), args, dir_.path() / "start");
    }

    TempFolder dir_;
    std::set<std::string> prefixFiles_;

    static TempFolder* installRoot_;
    static std::string* installOutput_;
    static bool installed_;
};

TempFolder* InstalledLayout::installRoot_ = nullptr;
std::string* InstalledLayout::installOutput_ = nullptr;
bool InstalledLayout::installed_ = false;

TEST_F(InstalledLayout, FirstStartKeepsSettingsLogsAndImagesInTheUserFolders) {
    const ProcessResult r = runInstalled({"-create:first"});
    ASSERT_FALSE(r.timedOut);
    ASSERT_EQ(r.exitCode, 0) << r.output << runLog();
    // Position 0 means the settings file starts with this key; an empty one gives npos and fails.
    EXPECT_EQ(config().find("canvasWidth="), 0u) << "no settings in ~/.config/velmora";
    EXPECT_NE(runLog().find("Unable to open " + (home() / ".config/velmora/Velmora.cfg").string() +
                            ", creating new default config"),
              std::string::npos)
        << runLog();
    EXPECT_NE(runLog().find("Created [images/first]"), std::string::npos) << runLog();
    EXPECT_TRUE(fs::is_regular_file(userData() / "images/first.vl"));
    EXPECT_TRUE(fs::is_directory(userData() / "data/palettes"));
    EXPECT_FALSE(fs::exists(home() / ".local/state/velmora/crash.log"));
    EXPECT_TRUE(treeFiles(dir_.path() / "start").empty()) << "the start folder was written to";
}

// The second start reads what the first wrote; a palette of the user's own is found beside the shipped
// ones and stays the start palette.
TEST_F(InstalledLayout, SecondStartReadsTheSavedSettingsAndTheUsersPalette) {
    // This run also creates the settings file and the palette folder that the steps below edit and
    // fill.
    ASSERT_EQ(runInstalled({"-create:first"}).exitCode, 0) << runLog();
    std::string settings = config();
    settings = std::regex_replace(settings, std::regex("canvasGridGlyph=[0-9]+"), "canvasGridGlyph=35");
    // The quotes are optional in the pattern, so both startPalette=Default and
    // startPalette="Default" become startPalette="Mine".
    settings =
        std::regex_replace(settings, std::regex("startPalette=\"?[A-Za-z_]+\"?"), "startPalette=\"Mine\"");
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the next start.
    std::ofstream(home() / ".config/velmora/Velmora.cfg", std::ios::binary) << settings;
    // The palette exists under this name only in the user's folder, so finding it proves that
    // folder is searched.
    fs::copy_file(prefix() / "lib/velmora/data/palettes/Default.txt", userData() / "data/palettes/Mine.txt");

    const ProcessResult r = runInstalled({"-create:second"});
    ASSERT_EQ(r.exitCode, 0) << r.output << runLog();
    // The first start with a fresh HOME logs this text, so the check also needs run.log to begin
    // anew with each start.
    EXPECT_EQ(runLog().find("creating new default config"), std::string::npos) << runLog();
    EXPECT_EQ(runLog().find("not found, loading first available"), std::string::npos) << runLog();
    // The newline in the pattern keeps a value such as 350 from passing as 35.
    EXPECT_NE(config().find("canvasGridGlyph=35\n"), std::string::npos) << config();
    EXPECT_NE(config().find("startPalette=\"Mine\"\n"), std::string::npos) << config();
    EXPECT_TRUE(fs::is_regular_file(userData() / "images/first.vl"));
    EXPECT_TRUE(fs::is_regular_file(userData() / "images/second.vl"));
    EXPECT_TRUE(treeFiles(dir_.path() / "start").empty());
}

TEST_F(InstalledLayout, VersionNamesTheLayoutAndItsFolders) {
    const ProcessResult r = runInstalled({"--version"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("Velmora " VELMORA_VERSION "\n"), 0u) << r.output;
    EXPECT_NE(r.output.find("Layout:       installed\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find((home() / ".config/velmora/Velmora.cfg").string()), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find((home() / ".local/state/velmora/run.log").string()), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find((userData() / "images").string()), std::string::npos) << r.output;
    EXPECT_NE(r.output.find((prefix() / "lib/velmora/data").string()), std::string::npos) << r.output;
    // Asking writes nothing, not even the folders.
    EXPECT_TRUE(treeFiles(home()).empty());
}

// A file named relative to the start folder is found there although the installed editor works in the
// user's data folder: it is imported into the library there and the start folder keeps only the source.
TEST_F(InstalledLayout, AFileNamedRelativeToTheStartFolderIsImportedIntoTheUsersLibrary) {
    const fs::path start = dir_.path() / "start";
    fs::create_directories(start / "art");
    std::ofstream(start / "art/logo.ans", std::ios::binary) << "\x1b[1;31mHi\x1b[0m\r\n";
    // Written by the runner's thread and read by this one. Declared before the future, it outlives
    // the task, because the future's destructor waits for it.
    std::atomic<pid_t> pid{0};
    auto running = std::async(std::launch::async, [&] {
        fs::create_directories(home());
        // Repeats the environment of run(), which has no way to hand out the process id. The id
        // given to the callback is env's and stays valid for the editor that replaces it.
        return runProcess("/usr/bin/env",
                          {"-i", "HOME=" + home().string(), "PATH=/usr/bin:/bin", "SDL_VIDEODRIVER=dummy",
                           "SDL_AUDIODRIVER=dummy", "VELMORA_NEWS_SERVER=127.0.0.1:9",
                           (prefix() / "bin/velmora").string(), "art/logo.ans"},
                          start.string(), 60, [&](pid_t started) { pid = started; });
    });
    const fs::path imported = userData() / "images/logo.vl";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Ends at the first of three events: the file appears, 30 seconds pass, or the process ends.
    // The wait_for is also the 100 ms pause between looks.
    while (!fs::exists(imported) && std::chrono::steady_clock::now() < until &&
           running.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    }
    EXPECT_TRUE(fs::exists(imported)) << runLog();
    // The editor stays open after the import and must be told to quit. An id of 0 would signal the
    // test's whole process group.
    if (pid != 0) ::kill(pid, SIGTERM);
    // The log is read after the process has ended, when its last lines are written.
    running.wait();
    EXPECT_NE(runLog().find("Imported " + (start / "art/logo.ans").string() + " into images/logo.vl"),
              std::string::npos)
        << runLog();
    EXPECT_EQ(treeFiles(start), (std::set<std::string>{"art", "art/logo.ans"}));
}

// The same installed program started in a folder holding data/ works there, as a portable copy does.
TEST_F(InstalledLayout, StartedInAFolderHoldingDataItStaysPortable) {
    const fs::path portable = dir_.path() / "portable";
    fs::create_directories(portable);
    // Only data/ is copied; its presence in the working directory is what selects the portable
    // layout.
    fs::copy(prefix() / "lib/velmora/data", portable / "data", fs::copy_options::recursive);
    const ProcessResult version = run((prefix() / "bin/velmora").string(), {"--version"}, portable);
    EXPECT_NE(version.output.find("Layout:       portable\n"), std::string::npos) << version.output;
    const ProcessResult r = run((prefix() / "bin/velmora").string(), {"-create:here"}, portable);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(portable / "Velmora.cfg"));
    EXPECT_TRUE(fs::is_regular_file(portable / "run.log"));
    EXPECT_TRUE(fs::is_regular_file(portable / "images/here.vl"));
    // Covers both runs above, as each was given this HOME.
    EXPECT_TRUE(treeFiles(home()).empty()) << "the portable layout wrote into HOME";
}

}  // namespace
