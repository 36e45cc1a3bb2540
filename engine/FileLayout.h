// FileLayout: where the program reads its shipped data and writes the user's files.
// Portable layout: the program runs where it was started and writes everything (settings, logs,
// images, palettes, screenshots) into that working folder, reading data from its own folder or the
// "-basedir:" folder. It applies whenever the working folder holds "data/", a file-system switch
// ("-basedir:", "-customFilePath:", "-nonportable") is given, or the program is not an installed one.
// Installed layout: the program lives in PREFIX/lib/velmora (reached through PREFIX/bin/velmora) and was
// started in a folder without "data/". Settings go to $XDG_CONFIG_HOME/velmora, logs to
// $XDG_STATE_HOME/velmora, and the per-user data folder $XDG_DATA_HOME/velmora becomes the working
// folder: the image library, palettes and skins the user saves land there, and it is searched before the
// shipped data, so a user's file of the same name wins. Unset or relative XDG variables mean the
// defaults under $HOME (~/.config, ~/.local/share, ~/.local/state).
// Errors: chooseFileLayout() never fails (without a home folder it stays portable); applyFileLayout()
// returns false with a reason naming the folder when one cannot be made or entered.
// Threading: chosen and applied on the main thread before any other thread exists, read-only afterwards.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct FileLayout {
    enum class Kind { Portable, Installed };

    Kind kind = Kind::Portable;
    std::string startFolder;  // absolute working folder at start, ends in "/"
    std::string configDir;    // Velmora.cfg; ends in "/"; "" = the working folder
    std::string stateDir;     // run.log, crash.log and other state; ends in "/"; "" = the working folder
    std::string dataDir;      // per-user data, the working folder once applied; ends in "/"; "" = unchanged
    std::string shippedDir;   // shipped data/ and vok/: program or "-basedir:" folder; ends in "/"

    bool installed() const { return kind == Kind::Installed; }
};

// The kinds of folder the program writes to.
enum class UserFolder { Config, Data, State };

// Reads an environment variable; nullptr when unset.
using EnvLookup = std::function<const char*(const char*)>;

// Decides the layout from the arguments, the environment, the folder the program was started in and
// the folder of the program file (both absolute). Touches nothing.
FileLayout chooseFileLayout(const std::vector<std::string>& args, const EnvLookup& env,
                            const std::string& startFolder, const std::string& programFolder);

// The layout for this process: its arguments, the real environment, the current folder and the folder
// of /proc/self/exe.
FileLayout chooseFileLayout(int argc, const char* const* argv);

// Makes the installed layout's folders (with "subfolders" below the data folder) and enters the data
// folder; a portable layout only records its start folder. Either way the layout becomes current.
bool applyFileLayout(const FileLayout& layout, const std::vector<std::string>& subfolders,
                     std::string& failure);

// The layout applied last; portable with empty folders before any.
const FileLayout& currentFileLayout();

// The folder files of that kind are written to, ending in "/", or "" for the working folder (the
// portable layout). Paths built on it are valid after applyFileLayout().
std::string userFolder(UserFolder kind);
