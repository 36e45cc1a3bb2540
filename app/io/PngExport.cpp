#include "app/io/PngExport.h"

#include <SDL.h>

#include "engine/Console.h"
#include "engine/JLog.h"
#include "engine/XRenderer.h"
#include "engine/XSurface.h"

bool renderCells(const XConsole& cells, bool withAlpha, XSurface& holder) {
    const XConsole::PictureSize size = cells.pictureSize();
    if (!holder.create(size.width, size.height, withAlpha)) return false;
    XRenderer renderer;
    renderer.render(cells, holder.get(), {0, 0});
    return true;
}

bool renderCellImage(const CellImage& image, bool withAlpha, XSurface& holder, int fontSlot) {
    // A detached console of the image font slot gives the renderer the same cells the canvas has.
    Console art(nullptr, image.width, image.height, 0, 0, fontSlot, true);
    art.cells = layerOf(image);
    if (fontSlot != kArtFontSlot) {
        for (std::size_t i = 0; i < art.cells.size(); ++i) art.cells.at(i).setFontSlot(fontSlot);
    }
    return renderCells(art, withAlpha, holder);
}

bool refuseTooLarge(const CellImage& image, bool withAlpha, const std::string& fileName,
                    const std::string& context, const ExportMessage& message, int fontSlot) {
    // Refused before anything is allocated or rendered: a picture of many gigabytes would otherwise
    // take the whole program (and the unsaved images) down with it.
    const XConsole::PictureSize size = XConsole::pictureSize(image.width, image.height, fontSlot);
    const std::string why = XSurface::refusal(size.width, size.height, withAlpha);
    if (why.empty()) return false;
    VOK::log().error("Unable to export " + fileName + ": picture too large (" + why + ")", context);
    if (message) message("Unable to export: picture too large");
    return true;
}

bool exportPng(const CellImage& image, const std::string& base, const ExportMessage& message, int fontSlot) {
    const std::string fileName = base + ".png";
    if (refuseTooLarge(image, true, fileName, "exportPng()", message, fontSlot)) return false;
    XSurface surface;
    if (!renderCellImage(image, true, surface, fontSlot) || surface.save(fileName) != 0) {
        // The writer leaves its reason as SDL's error text; a silent "Exported " would claim a file
        // that is missing or broken.
        VOK::log().error("Unable to write PNG file: " + fileName + " (" + SDL_GetError() + ")",
                         "exportPng()");
        showExportFailed(message, fileName);
        return false;
    }
    showExported(message, fileName);
    return true;
}
