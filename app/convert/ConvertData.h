// ConvertData: where the converter finds the program's data and how it loads the font sets without a
// window. The data folder (the one holding "fonts") is, in this order: the --data folder (or a folder
// holding "data"), "data" beside the executable (a build runs in place), "../lib/velmora/data" beside
// it (an installed program, wherever the prefix), then the folder the build was configured to install
// into. The folder is mounted as "data" on the virtual file system, so the engine's font registry reads
// it exactly as in the editor: the same configuration, sheets, glyph layouts and mappings, and SDL
// surfaces that need no video driver.
// Errors: returns false with a reason; a broken font configuration is FATAL through the log (ConvertLog
// prints it). Threading: main thread, before any job runs.
#pragma once

#include <string>

#include "app/convert/Converter.h"

// The executable's own path (through /proc), or "".
std::string executablePath();

// The data folder for --data `option` (empty: the default search from `executable`), or "" with
// `failure` set.
std::string findDataFolder(const std::string& option, const std::string& executable, std::string& failure);

// Starts the virtual file system over `dataFolder`, loads the font sets and makes `fontName` current
// (empty: the configuration's first, default set). Fills the font part of `settings`.
// An unknown font set name fails with the list of the sets there are.
bool loadConvertFonts(const std::string& dataFolder, const std::string& fontName, bool txtOutputUTF8,
                      ConvertSettings& settings, std::string& failure);
