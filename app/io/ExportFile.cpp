/*
 * Carries a finished export to disk and keeps a record of the files written in this run. A caller
 * with all its bytes at hand uses writeExportFile; one that produces them piece by piece can open,
 * fill and finish the AtomicFile through the same two helpers. A successful commit enters the name
 * in the record, which exportWouldReplaceForeignFile consults before a later export.
 */
#include "app/io/ExportFile.h"

#include <filesystem>
#include <mutex>
#include <set>

#include "engine/JLog.h"
#include "engine/TextData.h"

namespace {

std::mutex& writtenMutex() {
    static std::mutex mutex;
    return mutex;
}

// Built on first use and touched only with writtenMutex held.
std::set<std::string>& writtenFiles() {
    static std::set<std::string> files;
    return files;
}

// One name per file, however the path was spelled: the absolute, normalised path with links resolved
// as far as they exist.
std::string fileKey(const std::string& fileName) {
    // The error_code overloads report an unresolvable path instead of throwing filesystem_error;
    // the fallback then normalises the spelling alone, with links left unresolved.
    std::error_code error;
    const std::filesystem::path key = std::filesystem::weakly_canonical(fileName, error);
    return error ? std::filesystem::absolute(fileName, error).lexically_normal().string() : key.string();
}

}  // namespace

bool exportWouldReplaceForeignFile(const std::string& fileName) {
    std::error_code error;
    // A missing file has nothing to lose, and a lookup that fails counts as missing too.
    if (!std::filesystem::exists(fileName, error)) return false;
    // The key is worked out before locking, so no other thread waits on file system access.
    const std::string key = fileKey(fileName);
    const std::lock_guard<std::mutex> lock(writtenMutex());
    return writtenFiles().count(key) == 0;
}

void noteExportWritten(const std::string& fileName) {
    const std::string key = fileKey(fileName);
    const std::lock_guard<std::mutex> lock(writtenMutex());
    writtenFiles().insert(key);
}

// With exportsToBase false, "maps/town.vl" gives "maps/town"; with it true, root "out" and name
// "town" give "out/town".
std::string exportBaseName(const std::string& imagePath, const std::string& imageName,
                           const std::string& rootPath, bool exportsToBase) {
    if (exportsToBase) return rootPath + "/" + imageName;
    std::string base = imagePath;
    replaceExtension(base, "");
    return base;
}

bool openExportFile(AtomicFile& file, const std::string& fileName, const std::string& context,
                    const ExportMessage& message) {
    if (file.open()) return true;
    VOK::log().error("Unable to open file for writing: " + fileName + " - " + file.failure(), context);
    showExportFailed(message, fileName);
    return false;
}

bool finishExportFile(AtomicFile& file, const std::string& fileName, const std::string& context,
                      const ExportMessage& message) {
    if (!file.commit()) {
        VOK::log().error(
            "Unable to write file, the previous file is kept: " + fileName + " - " + file.failure(), context);
        showExportFailed(message, fileName);
        return false;
    }
    // Noted after the commit, when the path exists and fileKey can resolve it in full.
    noteExportWritten(fileName);
    showExported(message, fileName);
    return true;
}

bool writeExportFile(const std::string& fileName, std::string_view bytes, const std::string& context,
                     const ExportMessage& message) {
    AtomicFile file(fileName);
    if (!openExportFile(file, fileName, context, message)) return false;
    // A failed write is remembered by the file and refused again by the commit, which reports it.
    file.write(bytes);
    return finishExportFile(file, fileName, context, message);
}

void showExported(const ExportMessage& message, const std::string& fileName) {
    if (message) message("Exported " + fileName);
}

void showExportFailed(const ExportMessage& message, const std::string& fileName) {
    if (message) message("Unable to write " + fileName);
}
