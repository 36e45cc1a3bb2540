// XBinFormat: XBin pictures (".xb") in both directions, on the flattened cell image. An XBin file is
// the header "XBIN", byte 26, width and height (16-bit little-endian), the font's pixel height and a
// flag byte (palette, font, compressed, non-blink, 512 glyphs); then, as the flags say, a palette of
// sixteen colours of three 6-bit channels, a font of 8-pixel-wide glyphs (one byte per pixel row),
// and the cells: a glyph byte and an attribute byte each (fore colour in the low four bits, back in
// the high four; with blinking allowed the top bit blinks and only eight backs exist; with 512
// glyphs bit 3 picks the upper 256 glyphs and only eight fores exist), row by row, raw or in runs.
// A run starts with a byte whose top two bits say what repeats (nothing, the glyph, the attribute,
// both) and whose low six bits hold the count minus one.
// Import: parseXBin() takes the file's bytes, so it runs without a file system (a fuzz harness calls
// it directly). Sizes come from the file and are not trusted: the header's sides are checked against
// kMaxImageSide before anything is allocated, and every section is checked against the bytes there
// are. A SAUCE record at the end is left out of the cells. Data that ends early leaves the rest of the
// picture blank (spaces in the palette's first colour), with a WARNING. The embedded font
// is read and returned; the editor draws with its own font sets, so the cells keep their glyph
// numbers and the caller says so once.
// Export: encodeXBin() writes the image's own colours as the
// palette when there are at most sixteen (the standard sixteen in their usual places when the image
// uses only those), otherwise sixteen that stand for them, each cell getting the nearest, with one
// WARNING naming the count. Cells are compressed row by row; runs never cross a row. Glyphs are
// written modulo 256, no font is embedded.
// Errors: everything is logged with the contexts below and the file's name; results say whether
// anything usable came out. Threading: any thread; no shared state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/io/CellImage.h"

inline constexpr std::uint64_t kMaxXBinBytes = 32ull << 20;  // bytes; a larger file is refused unread
inline constexpr const char* kXBinImportContext = "CPathButton::initXBinImport()";
inline constexpr const char* kXBinExportContext = "CArt::exportXBin()";

struct XBinFont {
    int height = 0;                   // pixel rows of a glyph; 0: the file has no font
    int glyphs = 0;                   // 256 or 512
    std::vector<std::uint8_t> rows;   // glyphs * height bytes, glyph by glyph, the left pixel the top bit
};

struct XBinImport {
    CellImage image;                // width x height of the header
    bool outOfRangeGlyphs = false;  // some glyph was not below glyphCount and became a space
    bool iceColors = false;         // the non-blink flag: sixteen back colours
    XBinFont font;
};

// The cells of an XBin file. `fileName` only names the file in the messages; glyphs not below
// glyphCount become spaces. False after an ERROR when nothing usable came out.
bool parseXBin(std::string_view bytes, const std::string& fileName, int glyphCount, XBinImport& out);

// The one WARNING of an import whose file carries a font: the cells keep their glyph numbers.
void warnEmbeddedFont(const XBinFont& font, const std::string& fileName, const char* context);

// The file's bytes, with a SAUCE record (titled with the image's name) at the end when asked. Logs the
// WARNING of a picture with more than sixteen colours with `context`.
std::string encodeXBin(const CellImage& image, const char* context = kXBinExportContext, bool withSauce = false);

