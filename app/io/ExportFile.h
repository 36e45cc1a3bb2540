// ExportFile: the steps every export of the edited image shares: the base name of the file, opening it
// with the reported failure, and the "Exported " message. The caller composes the image first.
// Paths are relative to the working folder; the base name has no extension.
// Errors: openExportFile() logs an ERROR with the caller's context and returns false.
// Threading: main thread only.
#pragma once

#include <fstream>
#include <functional>
#include <string>

using ExportMessage = std::function<void(const std::string& text)>;

// With exportsToBase: rootPath + "/" + imageName; otherwise imagePath without its last "." and what
// follows. An image never saved exports under the name unnamed.
std::string exportBaseName(const std::string& imagePath, const std::string& imageName,
                           const std::string& rootPath, bool exportsToBase);

// Opens fileName for binary writing, truncating it. On failure: ERROR "Unable to open file for
// writing: " + fileName with `context`.
bool openExportFile(std::ofstream& out, const std::string& fileName, const std::string& context);

// "Exported " + fileName on the message line (when one is given).
void showExported(const ExportMessage& message, const std::string& fileName);
