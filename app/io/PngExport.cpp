#include "app/io/PngExport.h"

#include <SDL.h>

#include "engine/Console.h"
#include "engine/JLog.h"
#include "engine/XFonts.h"
#include "engine/XRenderer.h"
#include "engine/XSurface.h"

bool renderCells(const XConsole& cells, bool withAlpha, XSurface& holder) {
    const XFonts* fonts = XFonts::instance();
    const int cw = fonts != nullptr ? fonts->glyphWidth() : 6;
    const int ch = fonts != nullptr ? fonts->glyphHeight() : 12;
    if (!holder.create(cells.getWidth() * cells.spanX() * cw, cells.getHeight() * cells.spanY() * ch, withAlpha))
        return false;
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

bool exportPng(const CellImage& image, const std::string& base, const ExportMessage& message, int fontSlot) {
    const std::string fileName = base + ".png";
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
