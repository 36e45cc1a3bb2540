#include "app/io/PngExport.h"

#include <SDL.h>

#include "engine/JLog.h"
#include "engine/XConsole.h"
#include "engine/XSurface.h"

bool exportPng(const XConsole& art, const std::string& base, const ExportMessage& message) {
    const std::string fileName = base + ".png";
    // Refused before anything is allocated or rendered: a picture of many gigabytes would otherwise
    // take the whole program (and the unsaved images) down with it.
    const XConsole::PictureSize size = art.pictureSize();
    if (const std::string why = XSurface::refusal(size.width, size.height, true); !why.empty()) {
        VOK::log().error("Unable to export " + fileName + ": picture too large (" + why + ")", "exportPng()");
        if (message) message("Unable to export: picture too large");
        return false;
    }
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
