/*
 * Decides between the portable and the installed layout, then makes that choice take effect for
 * the process. The argc/argv overload gathers arguments, working folder, program folder and
 * environment, and hands them to the other overload, which starts from a portable layout and turns
 * it into an installed one only after every test has passed. applyFileLayout() then creates and
 * enters the folders and stores the layout in gCurrent, which userFolder() and currentFileLayout()
 * read, so it has to run before them.
 */
#include "engine/FileLayout.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

FileLayout gCurrent;

const char* const kApplication = "velmora";
// The installed program file sits here below the prefix; a build folder or an unpacked copy does not.
const char* const kInstalledProgramFolder = "/lib/velmora/";

// An empty name stays empty, because adding a slash would turn "unknown" into the root folder.
std::string withSlash(std::string folder) {
    if (!folder.empty() && !folder.ends_with("/")) folder += "/";
    return folder;
}

// "-nonportable" has to be the whole argument, while the other two switches count wherever they
// occur in it.
bool isFileSystemSwitch(const std::string& arg) {
    return arg == "-nonportable" || arg.find("-customFilePath:") != std::string::npos ||
           arg.find("-basedir:") != std::string::npos;
}

// $NAME when it is an absolute path (the XDG rule: relative values are ignored), else HOME + fallback.
std::string xdgFolder(const EnvLookup& env, const char* name, const std::string& home, const char* fallback) {
    const char* value = env(name);
    // An empty value fails the '/' test too and takes the fallback; "/cfg" gives "/cfg/velmora/".
    if (value != nullptr && value[0] == '/') return withSlash(value) + kApplication + "/";
    return withSlash(home) + fallback + "/" + kApplication + "/";
}

}  // namespace

FileLayout chooseFileLayout(const std::vector<std::string>& args, const EnvLookup& env,
                            const std::string& startFolder, const std::string& programFolder) {
    FileLayout layout;
    layout.startFolder = withSlash(startFolder);
    const std::string program = withSlash(programFolder);
    layout.shippedDir = program;
    bool switched = false;
    for (const std::string& arg : args) {
        if (!isFileSystemSwitch(arg)) continue;
        switched = true;
        // The resource manager's rule: the last "-basedir:" with a value names the data folder.
        const std::size_t colon = arg.find(':');
        // "-basedir:/opt/x" gives "/opt/x/". A bare "-basedir:" keeps the folder found so far but
        // still counts as a switch. A relative folder stays valid because any switch forces the
        // portable layout, which never changes the working folder.
        if (arg.find("-basedir:") != std::string::npos && colon + 1 < arg.size())
            layout.shippedDir = withSlash(arg.substr(colon + 1));
    }
    std::error_code ec;
    if (switched || fs::is_directory(fs::path(layout.startFolder) / "data", ec)) return layout;
    if (!program.ends_with(kInstalledProgramFolder)) return layout;
    const char* home = env("HOME");
    if (home == nullptr || home[0] != '/') return layout;

    layout.kind = FileLayout::Kind::Installed;
    layout.configDir = xdgFolder(env, "XDG_CONFIG_HOME", home, ".config");
    layout.dataDir = xdgFolder(env, "XDG_DATA_HOME", home, ".local/share");
    layout.stateDir = xdgFolder(env, "XDG_STATE_HOME", home, ".local/state");
    return layout;
}

FileLayout chooseFileLayout(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != nullptr) args.emplace_back(argv[i]);
    }
    // When either lookup fails its path is empty; an empty program folder cannot match the
    // installed suffix, so the layout stays portable.
    std::error_code ec;
    const fs::path start = fs::current_path(ec);
    const fs::path program = fs::read_symlink("/proc/self/exe", ec).parent_path();
    // A session without HOME (a service, an emptied environment) still has an entry in the user database.
    std::string home;
    // HOME set to an empty string skips the user database; the lookup below then reports it as
    // unset.
    if (const char* set = std::getenv("HOME"); set != nullptr) {
        home = set;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        home = entry->pw_dir;
    }
    const EnvLookup env = [&home](const char* name) -> const char* {
        if (std::string(name) == "HOME") return home.empty() ? nullptr : home.c_str();
        return std::getenv(name);
    };
    return chooseFileLayout(args, env, start.string(), program.string());
}

bool applyFileLayout(const FileLayout& layout, const std::vector<std::string>& subfolders,
                     std::string& failure) {
    if (layout.installed()) {
        std::vector<std::string> folders{layout.configDir, layout.stateDir, layout.dataDir};
        for (const std::string& sub : subfolders) folders.push_back(layout.dataDir + sub);
        for (const std::string& folder : folders) {
            std::error_code ec;
            fs::create_directories(folder, ec);
            // create_directories() also returns false for a folder that already exists, so the
            // error code is tested instead of its result.
            if (ec || !fs::is_directory(folder, ec)) {
                failure = "cannot make the folder " + folder + ": " + (ec ? ec.message() : "not a folder");
                return false;
            }
        }
        std::error_code ec;
        fs::current_path(layout.dataDir, ec);
        if (ec) {
            failure = "cannot enter the folder " + layout.dataDir + ": " + ec.message();
            return false;
        }
    }
    // Reached only when every step worked: after a failure the earlier layout stays current,
    // though folders already made remain.
    gCurrent = layout;
    return true;
}

const FileLayout& currentFileLayout() { return gCurrent; }

std::string userFolder(UserFolder kind) {
    switch (kind) {
        case UserFolder::Config:
            return gCurrent.configDir;
        case UserFolder::Data:
            return gCurrent.dataDir;
        case UserFolder::State:
            return gCurrent.stateDir;
    }
    return "";
}
