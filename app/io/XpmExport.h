// XpmExport: the picture of an image as an XPM file (C source text of a colour table and one string
// of colour keys per pixel row), rendered with the current font set exactly as the PNG export draws it.
// Colours are listed in order of first appearance; up to 93 colours take one key character a pixel,
// up to 336 two, and a picture of more colours is refused. Line ends are CR LF.
// Errors: xpmOf() refuses with the text "Aborted export, color count exceeds 336"; nothing is
// logged there. exportXpm() logs that refusal and write failures with context "CArt::exportXpm()".
// Threading: xpmOf() any thread; streamXpm() and exportXpm() any thread once the font sets are loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/io/CellImage.h"
#include "app/io/ExportFile.h"
#include "app/io/TextExport.h"

inline constexpr std::size_t kMaxXpmColors = 336;

// The XPM text of width x height pixels of 3 bytes each, red, green, blue, rows `pitch` bytes apart.
ExportText xpmOf(const std::uint8_t* pixels, int width, int height, std::size_t pitch);

// Renders the image's cells with the current font set and makes its XPM text; a picture that cannot be
// rendered is refused with SDL's error text.
ExportText xpmOfImage(const CellImage& image);

// The XPM text of the image's picture (glyphs of the layout fontSlot), the bytes xpmOfImage gives,
// rendered band by band twice (once for the colour table, once for the rows) and handed to `sink` in
// pieces, so that the memory does not grow with the picture. False with the reason as `failure`: the
// colour refusal, a picture pictureRefusal refuses, or a sink that failed.
using XpmSink = std::function<bool(std::string_view bytes)>;
bool streamXpm(const CellImage& image, const XpmSink& sink, std::string& failure, int fontSlot = kArtFontSlot);

// Renders the image's cells band by band and writes base + ".xpm"; "Exported " on success, the reason
// otherwise.
bool exportXpm(const CellImage& image, const std::string& base, const ExportMessage& message);
