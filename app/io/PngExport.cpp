#include "app/io/PngExport.h"

#include <SDL.h>

#include "engine/Console.h"
#include "engine/JLog.h"

bool exportPng(const CellImage& image, const std::string& base, const ExportMessage& message, int fontSlot) {
    const std::string fileName = base + ".png";
    // The renderer draws consoles: a free-standing one of the image font carries the cells.
    Console cells(nullptr, image.width, image.height, 0, 0, fontSlot, true);
    for (std::int32_t x = 0; x < image.width; ++x) {
        for (std::int32_t y = 0; y < image.height; ++y) {
            const CellImageCell& c = image.at(x, y);
            XCell& cell = cells.cells(x, y);
            cell.setFontSlot(fontSlot);
            cell.setGlyph(c.glyph);
            cell.fore = c.fore;
            cell.back = c.back;
        }
    }
    if (!cells.renderToPng(base)) {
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
