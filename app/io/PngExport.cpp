#include "app/io/PngExport.h"

#include <SDL.h>

#include "engine/JLog.h"
#include "engine/XConsole.h"

bool exportPng(const XConsole& art, const std::string& base, const ExportMessage& message) {
    const std::string fileName = base + ".png";
    if (!art.renderToPng(base)) {
        // The writer leaves its reason as SDL's error text; a silent "Exported " would claim a file
        // that is missing or broken.
        VOK::log().error("Unable to write PNG file: " + fileName + " (" + SDL_GetError() + ")",
                         "exportPng()");
        if (message) message("Unable to write " + fileName);
        return false;
    }
    showExported(message, fileName);
    return true;
}
