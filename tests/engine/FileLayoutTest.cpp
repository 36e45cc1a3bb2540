// The choice between the portable and the installed layout, and the folders of the installed one.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/FileLayout.h"
#include "tests/support/TempFolder.h"

namespace {

// One row of the table. Rows are filled by position, both here and in the two helpers below, so
// the order of the fields must not change without changing those.
struct LayoutCase {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    // When true the test makes a folder "data" in the start folder before the choice. The rows
    // StartFolderWithDataIsPortable and InstalledDefaultsUnderHome differ in nothing else but
    // their name and result.
    bool startHoldsData;
    // May be given with or without a final slash; the test adds one where it is absent before it
    // compares.
    const char* programFolder;
    bool installed;
    // Expected folders when installed.
    const char* config;
    const char* data;
    const char* state;
};

// gtest finds this by argument lookup and prints the row's name in a failure instead of the raw
// bytes of the struct, so it must stay in the namespace of LayoutCase.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

const std::map<std::string, std::string> kHome{{"HOME", "/home/ann"}};

// The three folders stay "" because a portable layout must leave them empty.
LayoutCase portable(const char* name, std::vector<std::string> args, std::map<std::string, std::string> env,
                    bool startHoldsData, const char* programFolder) {
    return {name, std::move(args), std::move(env), startHoldsData, programFolder, false, "", "", ""};
}

// Installed, in the default folders below HOME /home/ann.
LayoutCase underHome(const char* name, std::vector<std::string> args, std::map<std::string, std::string> env,
                     const char* programFolder) {
    return {name,
            std::move(args),
            std::move(env),
            false,
            programFolder,
            true,
            "/home/ann/.config/velmora/",
            "/home/ann/.local/share/velmora/",
            "/home/ann/.local/state/velmora/"};
}

class FileLayoutChoice : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FileLayoutChoice, FollowsStartFolderProgramFolderAndSwitches) {
    const LayoutCase& c = GetParam();
    const TempFolder start;
    if (c.startHoldsData) start.mkdir("data");
    // Answers nullptr for a variable that is not set, as getenv does, so a row can tell "not set"
    // from "set but empty": RelativeXdgVariablesIgnored sets XDG_STATE_HOME to "" and still
    // expects the default below HOME. The pointer leads into the row's own map, which outlives the
    // call.
    const EnvLookup env = [&c](const char* name) -> const char* {
        auto it = c.env.find(name);
        return it == c.env.end() ? nullptr : it->second.c_str();
    };
    const FileLayout layout = chooseFileLayout(c.args, env, start.path().string(), c.programFolder);
    EXPECT_EQ(layout.installed(), c.installed);
    // Folders in a layout end with a slash, so that a file name can be appended directly; the
    // temporary path comes without one.
    EXPECT_EQ(layout.startFolder, start.path().string() + "/");
    const std::string program =
        std::string(c.programFolder) + (std::string(c.programFolder).ends_with("/") ? "" : "/");
    // "-basedir:" has nine characters, so substr(9) of "-basedir:/x" is "/x" and the expected
    // folder is "/x/". Only the first argument is looked at, so a row that uses this switch must
    // put it first.
    const bool baseDirGiven = !c.args.empty() && c.args[0].starts_with("-basedir:");
    EXPECT_EQ(layout.shippedDir, baseDirGiven ? c.args[0].substr(9) + "/" : program);
    // A portable layout is known by three empty folders; the return keeps the row's unused
    // expectations out of the comparison.
    if (!c.installed) {
        EXPECT_EQ(layout.configDir, "");
        EXPECT_EQ(layout.dataDir, "");
        EXPECT_EQ(layout.stateDir, "");
        return;
    }
    EXPECT_EQ(layout.configDir, c.config);
    EXPECT_EQ(layout.dataDir, c.data);
    EXPECT_EQ(layout.stateDir, c.state);
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores. XdgVariablesWin mixes "/cfg" with "/d/share/": both must come out with exactly one
// slash before "velmora/".
INSTANTIATE_TEST_SUITE_P(
    Table, FileLayoutChoice,
    ::testing::Values(
        underHome("InstalledDefaultsUnderHome", {}, kHome, "/usr/lib/velmora"),
        underHome("InstalledUnderAnyPrefix", {"-open:x"}, kHome, "/opt/v/lib/velmora/"),
        LayoutCase{"XdgVariablesWin",
                   {},
                   {{"HOME", "/home/ann"},
                    {"XDG_CONFIG_HOME", "/cfg"},
                    {"XDG_DATA_HOME", "/d/share/"},
                    {"XDG_STATE_HOME", "/st"}},
                   false,
                   "/usr/lib/velmora",
                   true,
                   "/cfg/velmora/",
                   "/d/share/velmora/",
                   "/st/velmora/"},
        underHome("RelativeXdgVariablesIgnored", {},
                  {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_STATE_HOME", ""}},
                  "/usr/lib/velmora"),
        portable("StartFolderWithDataIsPortable", {}, kHome, true, "/usr/lib/velmora"),
        portable("BuildFolderIsPortable", {}, kHome, false, "/src/velmora/build"),
        portable("BaseDirIsPortable", {"-basedir:/x"}, kHome, false, "/usr/lib/velmora"),
        portable("CustomPathIsPortable", {"-customFilePath:/x"}, kHome, false, "/usr/lib/velmora"),
        portable("NonportableKeepsItsOwnFolder", {"-nonportable"}, kHome, false, "/usr/lib/velmora"),
        portable("NoHomeIsPortable", {}, {}, false, "/usr/lib/velmora"),
        portable("RelativeHomeIsPortable", {}, {{"HOME", "home"}}, false, "/usr/lib/velmora")),
    [](const auto& tc) { return std::string(tc.param.name); });

// Builds the layout by hand, without chooseFileLayout(), so the apply tests depend neither on the
// environment nor on the arguments. startFolder and shippedDir keep their defaults.
FileLayout installedLayout(const std::string& config, const std::string& data, const std::string& state) {
    FileLayout layout;
    layout.kind = FileLayout::Kind::Installed;
    layout.configDir = config;
    layout.dataDir = data;
    layout.stateDir = state;
    return layout;
}

// Applying the installed layout makes its folders and enters the data folder; userFolder() then names
// them. The portable layout changes nothing and names the working folder ("").
TEST(FileLayoutApply, InstalledMakesAndEntersItsFoldersPortableTouchesNothing) {
    const TempFolder dir;
    // The working folder belongs to the whole process. It is kept here and restored below, so that
    // later tests do not run inside a temporary folder that is already deleted.
    const std::filesystem::path before = std::filesystem::current_path();
    const FileLayout installed = installedLayout(dir / "c/velmora/", dir / "d/velmora/", dir / "s/velmora/");
    std::string failure;
    // The listed folder is relative to the data folder: "data/palettes" is expected at
    // d/velmora/data/palettes.
    ASSERT_TRUE(applyFileLayout(installed, {"data/palettes"}, failure)) << failure;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "c/velmora"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "s/velmora"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "d/velmora/data/palettes"));
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir / "d/velmora"));
    EXPECT_EQ(userFolder(UserFolder::Config), dir / "c/velmora/");
    EXPECT_EQ(userFolder(UserFolder::State), dir / "s/velmora/");
    EXPECT_EQ(userFolder(UserFolder::Data), dir / "d/velmora/");
    std::filesystem::current_path(before);

    // A default FileLayout is the portable one. Applying it after the installed one also shows
    // that the folders named by userFolder() are replaced and do not linger for the tests that
    // follow.
    ASSERT_TRUE(applyFileLayout(FileLayout{}, {"data/palettes"}, failure));
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_EQ(userFolder(UserFolder::Config), "");
    EXPECT_EQ(userFolder(UserFolder::State), "");
}

TEST(FileLayoutApply, AFolderThatCannotBeMadeIsNamed) {
    const TempFolder dir;
    // A plain file stands where a parent folder is needed, so making "file/velmora/" fails for
    // every user, even one whom permissions would not stop.
    dir.write("file", "x");
    const FileLayout installed = installedLayout(dir / "file/velmora/", dir / "d/", dir / "s/");
    std::string failure;
    EXPECT_FALSE(applyFileLayout(installed, {}, failure));
    EXPECT_NE(failure.find(dir / "file/velmora/"), std::string::npos) << failure;
    // A failed apply must not leave the installed layout as the current one, or userFolder() would
    // name folders that were never made.
    EXPECT_FALSE(currentFileLayout().installed());
}

}  // namespace
