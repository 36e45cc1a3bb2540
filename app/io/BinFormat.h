// BinFormat: BIN pictures (".bin") in both directions, on the flattened cell image. A BIN file is
// nothing but cells, a glyph byte and an attribute byte each, row by row; the attribute holds the fore
// colour in its low four bits and the back colour in its high four, both from the sixteen text-mode
// colours. The width is not in the cells: it is 160 unless a metadata record says otherwise, which is
// the caller's to read (the file's bytes given here are the cells alone). The top attribute bit is
// read as the bright half of the back colours (no cell of ours blinks), and written so.
// Import: parseBin() takes the bytes, so it runs without a file system. The width is not trusted: it
// and the height the bytes give are checked against kMaxImageSide before anything is allocated. A
// last row the bytes do not fill is padded with blank cells; an odd last byte is dropped.
// Export: encodeBin() writes every cell with the nearest of the sixteen colours, with one WARNING
// naming how many colours of the image are not among them. Glyphs are written modulo 256.
// Errors: logged with the contexts below and the file's name; results say whether anything usable
// came out. Threading: any thread; no shared state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/io/CellImage.h"

inline constexpr std::int32_t kBinDefaultWidth = 160;         // cells of a row without a metadata record
inline constexpr std::uint64_t kMaxBinBytes = 16ull << 20;    // bytes; a larger file is refused unread
inline constexpr const char* kBinImportContext = "CPathButton::initBinImport()";
inline constexpr const char* kBinExportContext = "CArt::exportBin()";

struct BinImport {
    CellImage image;
    bool outOfRangeGlyphs = false;  // some glyph was not below glyphCount and became a space
};

// The cells of a BIN file: rows of the SAUCE record's width, or of `width` cells without one (or with
// a record of another kind). `fileName` only names the file in the messages. False after an ERROR when
// nothing usable came out.
bool parseBin(std::string_view bytes, std::int64_t width, const std::string& fileName, int glyphCount,
              BinImport& out);

// The file's bytes: the cells, and a SAUCE record with the width and the bright-back flag when asked
// or when the image is not 160 cells wide (readers would take 160 otherwise). The record holds even
// widths up to 510: an odd width gets one blank column more, and a wider image is written without
// its width, each with a WARNING.
std::string encodeBin(const CellImage& image, const char* context = kBinExportContext, bool withSauce = false);

