// PngExport: the PNG export of a flattened cell image and the off-screen rendering every pixel export
// shares, with the current font set: every cell covers its font's span of glyphs (a wide image font
// doubles the width). The PNG is stored as 8-bit RGBA.
// The one setting it needs beside the cells is the glyph layout of the image font (the art slot); the
// font set, which gives the glyph size, is the engine's current one. Writes one file.
// Errors: a picture too large to allocate (XSurface::refusal) is refused before rendering, and a file
// that cannot be written is reported after; both are an ERROR with context "exportPng()" and are shown
// on the message line in place of the "Exported " message. The result says whether the file was written.
// A surface that cannot be made leaves the holder empty and SDL's error text set.
// Pictures are rendered and encoded band by band (kBandBytes) straight into the file, which is written
// through the atomic writer: the memory of an export stays the same whatever the picture's size.
// Threading: exportPng and streamPng on any thread once the font sets are loaded (they are only
// read); the whole-surface functions on the main thread, between frames.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/document/ImageCells.h"
#include "app/io/CellImage.h"
#include "app/io/ExportFile.h"
#include "engine/PngWriter.h"

class XConsole;
class XSurface;

// Renders the console's own cells onto a new surface of `holder`: with alpha 32 bits R, G, B, A,
// without 24 bits R, G, B.
bool renderCells(const XConsole& cells, bool withAlpha, XSurface& holder);
// The same for a flattened image, drawn with glyphs of the layout fontSlot.
bool renderCellImage(const CellImage& image, bool withAlpha, XSurface& holder, int fontSlot = kArtFontSlot);

// The largest picture a pixel export writes, in the editor and the converter alike: PNG readers refuse
// sides above a million pixels; the count bounds the time of one export (the largest image at the
// largest shipped font, 50000 x 90000, is within it).
inline constexpr std::int64_t kMaxPictureSide = 1000000;
inline constexpr std::uint64_t kMaxPicturePixels = 1ull << 33;
// Pictures are rendered and encoded in bands of whole cell rows of about this many bytes, so the
// memory of an export does not grow with the picture.
inline constexpr std::uint64_t kBandBytes = 8ull << 20;

// Why a picture of width x height pixels is not written (a side above kMaxPictureSide, more than
// kMaxPicturePixels), or empty.
std::string pictureRefusal(std::int64_t width, std::int64_t height);
// The memory one band export of image takes beside the image itself, for a budget shared by workers.
std::uint64_t bandBytes(const CellImage& image, int fontSlot = kArtFontSlot);

// Whether the picture of image (glyphs of the layout fontSlot) is too large: for a whole surface
// (XSurface::refusal), or else for a band export (pictureRefusal). If so the ERROR is logged with
// context and "Unable to export: picture too large" shown.
bool refuseTooLarge(const CellImage& image, bool withAlpha, const std::string& fileName,
                    const std::string& context, const ExportMessage& message, int fontSlot = kArtFontSlot,
                    bool whole = true);
// Renders image (glyphs of the layout fontSlot) band by band, with alpha 32 bits R, G, B, A a pixel,
// without 24 bits R, G, B, and hands every pixel row to `row`, top to bottom, until one returns false.
// False when the picture is refused (pictureRefusal, as `failure`), cannot be made, or `row` stopped.
using PixelRow = std::function<bool(const std::uint8_t* pixels)>;
bool renderRows(const CellImage& image, bool withAlpha, int fontSlot, const PixelRow& row, std::string& failure);

// The PNG file of a flattened image, as the PNG export writes it, handed to `sink` piece by piece as it
// is encoded, band by band: false with the reason as `failure` when the picture is refused
// (pictureRefusal), cannot be rendered, or the sink fails.
bool streamPng(const CellImage& image, const PngRowWriter::Sink& sink, std::string& failure,
               int fontSlot = kArtFontSlot);
// The same bytes in memory.
bool pngOf(const CellImage& image, std::string& bytes, std::string& failure);
// The same bytes from one surface of the whole picture, as exports were made before bands: the
// reference the band export is compared with.
bool wholeSurfacePngOf(const CellImage& image, std::string& bytes, std::string& failure,
                       int fontSlot = kArtFontSlot);

// One PNG export prepared on the main thread and finished anywhere: the composed cells and the file.
struct PngJob {
    CellImage image;
    std::string base;  // file name without ".png"
    int fontSlot = kArtFontSlot;
};

// Renders image's cells, glyphs of the layout fontSlot, to base + ".png". Any thread, once the font
// sets are loaded (they are only read); pass no message from a worker thread.
bool exportPng(const CellImage& image, const std::string& base, const ExportMessage& message,
               int fontSlot = kArtFontSlot);
