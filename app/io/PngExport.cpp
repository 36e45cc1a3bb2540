/*
 * Draws cell images off screen and encodes them as PNG. The main path is exportPng, which opens
 * the atomic file and passes a sink to streamPng; that starts a PngRowWriter and lets renderRows
 * draw one band of cell rows at a time, each pixel row going through the writer to the sink. pngOf
 * runs the same path into a string. wholeSurfacePngOf instead renders everything onto one surface
 * and encodes it through an SDL stream. The reason for a failure is passed up as text, and
 * exportPng logs it once.
 */
#include "app/io/PngExport.h"

#include <SDL.h>

#include <algorithm>

#include "engine/AtomicFile.h"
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
    // layerOf is not told the slot, so for a layout other than kArtFontSlot every cell has to be
    // switched before rendering.
    if (fontSlot != kArtFontSlot) {
        for (std::size_t i = 0; i < art.cells.size(); ++i) art.cells.at(i).setFontSlot(fontSlot);
    }
    return renderCells(art, withAlpha, holder);
}

// Returns true when the export must stop, with the log line and message already given. `whole` has
// to match how the caller renders: one surface must meet XSurface's limits, while a band export
// need only meet those of pictureRefusal.
bool refuseTooLarge(const CellImage& image, bool withAlpha, const std::string& fileName,
                    const std::string& context, const ExportMessage& message, int fontSlot, bool whole) {
    // Refused before anything is allocated or rendered: a picture of many gigabytes would otherwise
    // take the whole program (and the unsaved images) down with it. A picture written band by band
    // only has to be one a PNG reader accepts.
    const XConsole::PictureSize size = XConsole::pictureSize(image.width, image.height, fontSlot);
    const std::string why = whole ? XSurface::refusal(size.width, size.height, withAlpha)
                                  : pictureRefusal(size.width, size.height);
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
    // SDL expects the number of objects written, not bytes; a smaller number would be taken as a
    // write error.
    return count;
}

// Called by SDL_RWclose. It frees the stream alone, since the string belongs to the caller.
int closeStringStream(SDL_RWops* stream) {
    SDL_FreeRW(stream);
    return 0;
}

}  // namespace

bool wholeSurfacePngOf(const CellImage& image, std::string& bytes, std::string& failure, int fontSlot) {
    XSurface surface;
    if (!renderCellImage(image, true, surface, fontSlot)) {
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
    // The stream keeps a bare pointer, so `bytes` must stay in place until the stream is closed.
    stream->hidden.unknown.data1 = &bytes;
    const int result = writePng(surface.get(), stream, -1);
    SDL_RWclose(stream);
    if (result != 0) failure = SDL_GetError();
    return result == 0;
}

// The sides are checked before the product, which then is at most 10^12 and cannot overflow. Both
// checks are needed: 1000000 x 10000 passes the sides but has 10^10 pixels, more than the
// 8589934592 allowed, while 1000000 x 8589 passes both.
std::string pictureRefusal(std::int64_t width, std::int64_t height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + " pixels";
    if (width <= 0 || height <= 0) return size + " is no picture";
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        return size + " has a side longer than " + std::to_string(kMaxPictureSide) + " pixels";
    }
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxPicturePixels) {
        return size + " are more than the " + std::to_string(kMaxPicturePixels) + " pixels a picture may have";
    }
    return "";
}

// Repeats the band arithmetic of renderRows, so a change to the band size there has to be made
// here too.
std::uint64_t bandBytes(const CellImage& image, int fontSlot) {
    const XConsole::PictureSize size = XConsole::pictureSize(image.width, image.height, fontSlot);
    // An image without rows gets cell height 0, and the max calls below then keep the division and
    // the clamp's bounds valid.
    const std::int64_t cellHeight = image.height > 0 ? size.height / image.height : 0;
    const std::uint64_t row = static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(cellHeight) * 4;
    const std::uint64_t rows = std::clamp<std::uint64_t>(kBandBytes / std::max<std::uint64_t>(row, 1), 1,
                                                         static_cast<std::uint64_t>(std::max(image.height, 1)));
    // The band surface, its cells, and the encoder's rows.
    return rows * row + rows * static_cast<std::uint64_t>(image.width) * sizeof(XCell) +
           static_cast<std::uint64_t>(size.width) * 4 * 6;
}

bool renderRows(const CellImage& image, bool withAlpha, int fontSlot, const PixelRow& row, std::string& failure) {
    const XConsole::PictureSize size = XConsole::pictureSize(image.width, image.height, fontSlot);
    if (const std::string why = pictureRefusal(size.width, size.height); !why.empty()) {
        failure = why;
        return false;
    }
    // The refusal above has ruled out an empty picture, so image.height is not zero here.
    const std::int64_t cellHeight = size.height / image.height;
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(cellHeight) * 4;
    // As many whole cell rows as fit kBandBytes. A picture 800 pixels wide with cells 16 high
    // needs 800 * 16 * 4 = 51200 bytes a row, so 8388608 / 51200 gives 163 rows. A picture 1000000
    // wide needs 64000000 bytes, the quotient is 0, and the clamp raises it to one row, without
    // which the loop would not advance.
    const auto bandRows = static_cast<std::int32_t>(
        std::clamp<std::uint64_t>(kBandBytes / rowBytes, 1, static_cast<std::uint64_t>(image.height)));
    XRenderer renderer;
    XSurface band;
    for (std::int32_t top = 0; top < image.height; top += bandRows) {
        const std::int32_t rows = std::min(bandRows, image.height - top);
        // A detached console of the band's cells: the renderer draws them as it draws the canvas.
        Console cells(nullptr, image.width, rows, 0, 0, fontSlot, true);
        for (std::int32_t y = 0; y < rows; ++y) {
            for (std::int32_t x = 0; x < image.width; ++x) {
                const CellImageCell& c = image.at(x, top + y);
                XCell& cell = cells.cells(x, y);
                cell = imageCell(c.glyph, c.fore, c.back);
                if (fontSlot != kArtFontSlot) cell.setFontSlot(fontSlot);
            }
        }
        const std::int64_t bandHeight = static_cast<std::int64_t>(rows) * cellHeight;
        // The surface is reused while the height stays the same. With 400 cell rows in bands of
        // 163, the bands have 163, 163 and 74 rows: the first and third create a surface, and the
        // second clears the old one so that nothing of the previous band shows through.
        if (band.get() == nullptr || band.get()->h != bandHeight) {
            if (!band.create(size.width, bandHeight, withAlpha)) {
                failure = std::string("cannot make the picture: ") + SDL_GetError();
                return false;
            }
        } else {
            SDL_FillRect(band.get(), nullptr, 0);
        }
        renderer.render(cells, band.get(), {0, 0});
        SDL_Surface* s = band.get();
        // Rows go out one by one because SDL may pad them in memory, as it can with 24-bit pixels.
        for (int y = 0; y < s->h; ++y) {
            // The pointer leads into the band surface, which the next band overwrites, so the
            // callback must be done with the pixels when it returns. When it stops the run,
            // `failure` is left untouched and the caller has to supply the reason.
            if (!row(XSurface::pixelAt(s, 0, y))) return false;
        }
    }
    return true;
}

bool streamPng(const CellImage& image, const PngRowWriter::Sink& sink, std::string& failure, int fontSlot) {
    const XConsole::PictureSize size = XConsole::pictureSize(image.width, image.height, fontSlot);
    // Refused before the writer starts, so the sink receives nothing; the sides are then also
    // small enough for the casts to int below.
    if (const std::string why = pictureRefusal(size.width, size.height); !why.empty()) {
        failure = why;
        return false;
    }
    PngRowWriter writer;
    // The level every PNG of the program is written with, so the bytes equal the editor's export.
    if (!writer.begin(static_cast<int>(size.width), static_cast<int>(size.height), true, -1, sink) ||
        !renderRows(image, true, fontSlot, [&writer](const std::uint8_t* pixels) { return writer.writeRow(pixels); },
                    failure) ||
        !writer.finish()) {
        // A row refused by the writer leaves no reason from renderRows, so the writer's own text
        // is used; a rendering failure keeps the text already set.
        if (!writer.failure().empty()) failure = writer.failure();
        return false;
    }
    return true;
}

// The sink accepts every piece. After a failure `bytes` may hold the beginning of a PNG, so the
// result must be checked before it is used.
bool pngOf(const CellImage& image, std::string& bytes, std::string& failure) {
    bytes.clear();
    return streamPng(
        image,
        [&bytes](const std::uint8_t* data, std::size_t size) {
            bytes.append(reinterpret_cast<const char*>(data), size);
            return true;
        },
        failure);
}

bool exportPng(const CellImage& image, const std::string& base, const ExportMessage& message, int fontSlot) {
    const std::string fileName = base + ".png";
    if (refuseTooLarge(image, true, fileName, "exportPng()", message, fontSlot, false)) return false;
    AtomicFile file(fileName);
    std::string failure;
    bool ok = file.open();
    if (ok) {
        ok = streamPng(
            image, [&file](const std::uint8_t* data, std::size_t size) { return file.write(data, size); }, failure,
            fontSlot);
        // The commit comes only after the encoder has finished, so a half-encoded picture never
        // replaces the older file.
        ok = ok && file.commit();
    }
    // The file's own reason takes precedence over the encoder's, which may only be reporting that
    // its sink failed. If opening failed, `failure` is still empty and the file's text is the one
    // there is.
    if (!ok) {
        // A silent "Exported " would claim a file that is missing or broken.
        if (failure.empty() || !file.failure().empty()) failure = file.failure();
        VOK::log().error("Unable to write PNG file: " + fileName + " (" + failure + ")", "exportPng()");
        showExportFailed(message, fileName);
        return false;
    }
    noteExportWritten(fileName);
    showExported(message, fileName);
    return true;
}
