// CddaExport: the image as one ascii_art record of the game's JSON data: an object with type, id and
// picture, one JSON string per image row, colours given by inline tags such as <color_white_blue>
// naming the game's sixteen colours. A tag stays in force until the next one, across rows.
// The record is a fragment: it is written without a surrounding list, ready to be pasted into one.
// Errors: a colour outside the table is an ERROR naming the cell (context "getCddaCellColor()"),
// written as white fore or no back name; the export still completes. Without a code point table
// (with txtOutputUTF8 on) the export refuses as the text exports do.
// Threading: the main thread (it logs); otherwise a pure function.
#pragma once

#include <array>
#include <string>

#include "app/io/CellImage.h"
#include "app/io/TextExport.h"
#include "engine/XColor.h"

struct CddaColor {
    const char* name;
    XColor color;
};

using CddaColorTable = std::array<CddaColor, 16>;

// The game's colours in its own order; the first name matching a colour wins.
const CddaColorTable& cddaColors();

// "color_" + fore name + "_" + back name ("black" for a transparent back), e.g. "color_white_blue".
std::string getCddaCellColor(const CddaColorTable& table, const CellImageCell& cell, int x, int y);

// The whole record, CR LF line ends; the id is the image name as a JSON string.
ExportText cddaOf(const CellImage& image, const TextExportSettings& settings);
