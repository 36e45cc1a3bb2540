// ExportFile: the steps every export of the edited image shares: the base name of the file, writing it
// so that an older file survives any failure (a temporary file beside it, renamed over it only once
// every byte is on disk), and the message line's "Exported " or failure text. The caller composes the
// image first. Paths are relative to the working folder; the base name has no extension.
// The files the exports have written in this run are remembered, so that the editor can ask before an
// export replaces a file it did not write (the ANSI art an image was imported from, a user's own file).
// Errors: a failed write logs an ERROR naming the file and the reason with the caller's context, shows
// "Unable to write " + file on the message line and returns false; the older file is untouched.
// Threading: main thread only, except the record of written files, which any thread may use.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/AtomicFile.h"

using ExportMessage = std::function<void(const std::string& text)>;

// With exportsToBase: rootPath + "/" + imageName; otherwise imagePath without its last "." and what
// follows. An image never saved exports under the name unnamed.
std::string exportBaseName(const std::string& imagePath, const std::string& imageName,
                           const std::string& rootPath, bool exportsToBase);

// Creates the temporary file of `file`, which targets fileName (a link is followed: its name is shown). On
// failure: ERROR "Unable to open file for writing: " + the file + " - " + the reason, with `context`, and the
// failure on the message line.
bool openExportFile(AtomicFile& file, const std::string& fileName, const std::string& context,
                    const ExportMessage& message);
// Commits what was written to `file`: "Exported " + the file on success; otherwise ERROR "Unable to
// write file, the previous file is kept: " + the file + " - " + the reason and the failure shown.
bool finishExportFile(AtomicFile& file, const std::string& fileName, const std::string& context,
                      const ExportMessage& message);
// Open, one write of `bytes`, finish.
bool writeExportFile(const std::string& fileName, std::string_view bytes, const std::string& context,
                     const ExportMessage& message);

// The file exists and no export of this run wrote it (a link counts as the file it names).
bool exportWouldReplaceForeignFile(const std::string& fileName);
// Remembers fileName as written by this run; finishExportFile does it for every file it commits.
void noteExportWritten(const std::string& fileName);

// "Exported " + fileName on the message line (when one is given).
void showExported(const ExportMessage& message, const std::string& fileName);
// "Unable to write " + fileName on the message line (when one is given).
void showExportFailed(const ExportMessage& message, const std::string& fileName);
