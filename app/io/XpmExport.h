// XpmExport: the picture of an image as an XPM file (C source text of a colour table and one string
// of colour keys per pixel row), rendered with the current font set exactly as the PNG export draws it.
// Colours are listed in order of first appearance; up to 93 colours take one key character a pixel,
// up to 336 two, and a picture of more colours is refused. Line ends are CR LF.
// Errors: xpmOf() refuses with the text "Aborted export, color count exceeds 336"; nothing is
// logged there. exportXpm() logs that refusal and write failures with context "CArt::exportXpm()".
// Threading: xpmOf() any thread; exportXpm() the main thread (it renders).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/io/CellImage.h"
#include "app/io/ExportFile.h"
#include "app/io/TextExport.h"

inline constexpr std::size_t kMaxXpmColors = 336;

// The XPM text of width x height pixels of 3 bytes each, red, green, blue, rows `pitch` bytes apart.
ExportText xpmOf(const std::uint8_t* pixels, int width, int height, std::size_t pitch);

// Renders the image's cells with the current font set and makes its XPM text; a picture that cannot be
// rendered is refused with SDL's error text.
ExportText xpmOfImage(const CellImage& image);

// Renders the image's cells and writes base + ".xpm"; "Exported " on success, the reason otherwise.
bool exportXpm(const CellImage& image, const std::string& base, const ExportMessage& message);
