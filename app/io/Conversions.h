// Conversions: the command-line conversions of a text file ("-txt2vl:") or a PNG picture ("-png2vl:")
// into a native image of one layer, run before the interface starts. Sources are read through the
// virtual file system from "images/"; the .vl file goes to "images/" below the working folder through
// the atomic writer, so a failed conversion never leaves a damaged image behind.
// The cell work is split from the files (textToCells, pixelsToCells) so it runs on plain bytes and
// pixels without a window or a file system.
// PNG sources are decoded by the engine's PNG reader (a bounded read: a file that ends early fails).
// Limits (refused with an ERROR naming the file and the value): sources above kMaxTextBytes or
// kMaxPngBytes, pictures of more than kMaxPngPixels pixels or kMaxPngSide a side (checked in the PNG
// header before anything is decoded) and results of more than kMaxConvertedCells cells.
// Errors: every failure is an ERROR with context "txt2vl()" or "png2vl()"; the functions return false
// then, and `failure` (optional) receives the logged line, for a caller that reports it elsewhere too.
// Threading: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/io/CellImage.h"
#include "engine/XColor.h"
#include "engine/XPoint.h"

inline constexpr std::uint64_t kMaxTextBytes = 16ull << 20;     // bytes of a text source
inline constexpr std::uint64_t kMaxPngBytes = 64ull << 20;      // bytes of a PNG source
inline constexpr std::uint64_t kMaxPngPixels = 1ull << 24;      // pixels of a PNG picture (4096 x 4096)
inline constexpr std::uint32_t kMaxPngSide = 1u << 20;          // pixels per side of a PNG picture
inline constexpr std::uint64_t kMaxConvertedCells = 1ull << 22; // cells of a converted image

// The lines of a text file (a trailing CR dropped, empty lines kept) as cells: as wide as the longest
// line and one row per line, every byte that is not a space its own glyph, black on white.
// No line at all gives a 0 x 0 image, and so does a result above kMaxConvertedCells (an ERROR naming
// sourceName).
CellImage textToCells(std::string_view bytes, const std::string& sourceName = "text");

// Pixels row by row, (x, y) at y * width + x.
struct PixelPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<XColor> pixels;
};

// The cell size of a picture from its file name, "_WxH" before the last ".": map_8x12.png gives 8 x 12.
// Without that pattern every pixel is a cell (1 x 1); so is a size that is not a positive number, with a
// WARNING naming the file.
XPoint pngCellSize(const std::string& sourceName);

// One cell per cw x ch block (the caller checks that the picture divides): the back colour is the
// block's top-left pixel; a block with any other colour gets "?" in the first one met, row by row.
// uniqueGlyphs: every distinct pattern of differing pixels gets its own glyph instead (1-31, 128-175,
// 224-255 in order of first appearance, column by column; "?" after those), and the most frequent
// pattern becomes ".".
CellImage pixelsToCells(const PixelPicture& picture, int cw, int ch, bool uniqueGlyphs);

// The cells of a PNG file's bytes (which are released once decoded): its size is checked in the header
// before decoding, then the cell size (size, e.g. from pngCellSize) must divide it and the cell count
// stay within kMaxConvertedCells. False after an ERROR (context "png2vl()") naming sourcePath, or
// sourceName for a size that does not divide.
bool pngToCells(std::string& bytes, const std::string& sourcePath, const std::string& sourceName, XPoint size,
                bool uniqueGlyphs, CellImage& image);

// images/NAME.txt -> images/NAME.vl (".txt" in the name is optional). An empty name does nothing.
bool txt2vl(const std::string& name, std::string* failure = nullptr);
// images/NAME.png -> images/NAME.vl. An empty name does nothing.
bool png2vl(const std::string& name, bool uniqueGlyphs, std::string* failure = nullptr);
