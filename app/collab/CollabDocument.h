// CollabDocument: the shared canvas as the drawing-together protocol sees it: one grid of blocks (a
// glyph code 0..255 and fore and back colours as indices 0..15 of a 16-colour palette), row by row,
// block (x, y) at y * columns + x, with the record fields that travel with it (title, author, group,
// date, comments, font name, iCE colours, 9-pixel font).
// The document is sent in the join answer as JSON with its blocks run-length coded in three separate
// streams (code, fore, back), each pair [value, repeat] standing for repeat + 1 equal values.
// Conversion from a cell image picks the nearest of the palette's colours for every cell; a glyph
// beyond 255 becomes a space and a transparent back becomes colour 0, each counted for one WARNING.
// Errors: decodeDocument() refuses (false, with a reason) a document whose sizes or values are out of
// range, before anything is allocated; it leaves `out` untouched then. Threading: plain values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/io/CellImage.h"
#include "engine/XColor.h"

struct CollabBlock {
    int code = 32;  // glyph 0..255
    int fg = 7;     // palette index 0..15
    int bg = 0;     // palette index 0..15; 8..15 a bright (iCE) or blinking back
    bool operator==(const CollabBlock&) const = default;
};

// The 16 colours of a PC text screen in the order of their attribute bits (1 blue, 4 red), 8 bits each.
const std::array<XColor, 16>& pcPalette();

struct CollabDocument {
    int columns = 80;  // blocks per row, 1..kMaxImageSide
    int rows = 25;     // rows, 1..kMaxImageSide
    std::vector<CollabBlock> blocks = std::vector<CollabBlock>(80 * 25);  // columns * rows, row by row
    std::string title;     // up to 35 bytes when saved with a record
    std::string author;    // up to 20
    std::string group;     // up to 20
    std::optional<std::string> date;  // "YYYYMMDD"; absent when the source had no record
    std::string comments;  // lines joined by "\n"
    std::string fontName = "IBM VGA";
    bool iceColors = false;
    bool use9pxFont = false;
    std::array<XColor, 16> palette = pcPalette();

    CollabBlock& at(int x, int y) { return blocks[index(x, y)]; }
    const CollabBlock& at(int x, int y) const { return blocks[index(x, y)]; }
    bool contains(long long x, long long y) const { return x >= 0 && y >= 0 && x < columns && y < rows; }
    // Keeps the top-left overlap; new blocks are a space, 7 on 0.
    void resize(int newColumns, int newRows);

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(x);
    }
};

// The document object of the join answer ("doc"); palette values in 6 bits (0..63).
nlohmann::json encodeDocument(const CollabDocument& document);
// A received "doc" object; the blocks from "compressed_data" or a plain "data" array.
bool decodeDocument(const nlohmann::json& doc, CollabDocument& out, std::string& failure);

// A block as the protocol's {"code","fg","bg"} object, and back with every value range-checked.
nlohmann::json encodeBlock(const CollabBlock& block);
bool decodeBlock(const nlohmann::json& value, CollabBlock& out);

// The picture of a cell image on the document's palette: the nearest palette colour for every fore and
// back. `context` names the source in the WARNING that counts what could not be kept.
CollabDocument documentOfImage(const CellImage& image, const std::string& context);
// The document's blocks as cells with the palette's colours.
CellImage imageOfDocument(const CollabDocument& document);
