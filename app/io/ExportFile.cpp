#include "app/io/ExportFile.h"

#include "engine/JLog.h"
#include "engine/TextData.h"

std::string exportBaseName(const std::string& imagePath, const std::string& imageName,
                           const std::string& rootPath, bool exportsToBase) {
    if (exportsToBase) return rootPath + "/" + imageName;
    std::string base = imagePath;
    replaceExtension(base, "");
    return base;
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
