#include "app/io/ExportFile.h"

#include "engine/JLog.h"

std::string exportBaseName(const std::string& imagePath, const std::string& imageName, const std::string& rootPath,
                           bool exportsToBase) {
    if (exportsToBase) return rootPath + "/" + imageName;
    const auto dot = imagePath.find_last_of('.');
    const auto slash = imagePath.find_last_of('/');
    // A dot inside a folder name is not an extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return imagePath;
    return imagePath.substr(0, dot);
}

bool openExportFile(std::ofstream& out, const std::string& fileName, const std::string& context) {
    out.open(fileName, std::ios::binary | std::ios::trunc);
    if (out.is_open()) return true;
    VOK::log().error("Unable to open file for writing: " + fileName, context);
    return false;
}

void showExported(const ExportMessage& message, const std::string& fileName) {
    if (message) message("Exported " + fileName);
}
