#include "app/io/PngExport.h"

#include <SDL.h>

#include "engine/Console.h"
#include "engine/JLog.h"
#include "engine/PngWriter.h"
#include "engine/XFonts.h"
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

namespace {

// An SDL stream that appends every write to a string: the encoder's output stays in memory.
std::size_t appendToString(SDL_RWops* stream, const void* data, std::size_t size, std::size_t count) {
    auto* out = static_cast<std::string*>(stream->hidden.unknown.data1);
    out->append(static_cast<const char*>(data), size * count);
    return count;
}

int closeStringStream(SDL_RWops* stream) {
    SDL_FreeRW(stream);
    return 0;
}

}  // namespace

bool pngOf(const CellImage& image, std::string& bytes, std::string& failure) {
    XSurface surface;
    if (!renderCellImage(image, true, surface)) {
        failure = std::string("cannot make the picture: ") + SDL_GetError();
        return false;
    }
    SDL_RWops* stream = SDL_AllocRW();
    if (stream == nullptr) {
        failure = SDL_GetError();
        return false;
    }
    bytes.clear();
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->write = appendToString;
    stream->close = closeStringStream;
    stream->hidden.unknown.data1 = &bytes;
    // The level every PNG of the program is written with, so the bytes equal the export's.
    const int result = writePng(surface.get(), stream, -1);
    SDL_RWclose(stream);
    if (result != 0) failure = SDL_GetError();
    return result == 0;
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
    noteExportWritten(fileName);
    showExported(message, fileName);
    return true;
}
