// Helpers shared by the paint-mode tests: layers drawn from and read back as golden text, and a
// small edited image with its settings.
// Golden text: one string per row; '.' is glyph 32, printable ASCII stands for itself, a few line
// glyphs have letters of their own ('-' 196, '|' 179, 'F' 218, '7' 191, 'L' 192, 'J' 217, '}' 195,
// '+' 197, '=' 205, 'H' 186) and every other glyph shows as '#'.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/document/EditedImage.h"
#include "app/document/ImageCell.h"
#include "app/ui/Brush.h"

namespace painttest {

inline const std::map<int, char>& lineLetters() {
    static const std::map<int, char> letters{{196, '-'}, {179, '|'}, {218, 'F'}, {191, '7'}, {192, 'L'},
                                             {217, 'J'}, {195, '}'}, {197, '+'}, {205, '='}, {186, 'H'}};
    return letters;
}

inline char letterOf(int glyph) {
    if (glyph == 32) return '.';
    const auto it = lineLetters().find(glyph);
    if (it != lineLetters().end()) return it->second;
    if (glyph > 32 && glyph < 127) return static_cast<char>(glyph);
    return '#';
}

inline int glyphOf(char letter) {
    if (letter == '.') return 32;
    for (const auto& [g, l] : lineLetters()) {
        if (l == letter) return g;
    }
    return static_cast<unsigned char>(letter);
}

inline std::vector<std::string> glyphRows(const ImageGrid& grid) {
    std::vector<std::string> rows(static_cast<std::size_t>(grid.height()), std::string(grid.width(), ' '));
    for (int x = 0; x < grid.width(); ++x) {
        for (int y = 0; y < grid.height(); ++y) rows[y][x] = letterOf(grid.at(x, y).glyph);
    }
    return rows;
}

// Opaque cells (white on black) with the glyphs of the rows.
inline ImageGrid gridOf(const std::vector<std::string>& rows) {
    ImageGrid grid(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (int x = 0; x < grid.width(); ++x) {
        for (int y = 0; y < grid.height(); ++y) {
            grid.at(x, y) = ImageCell{glyphOf(rows[y][x]), {255, 255, 255}, kCellBlack};
        }
    }
    return grid;
}

// The brush of most tests: every channel applied, glyph g white on black.
inline Brush brushOf(int glyph) {
    Brush b;
    b.glyph = glyph;
    b.fore = {255, 255, 255};
    b.back = kCellBlack;
    return b;
}

inline std::vector<XPoint> recordedCells(const UndoHistory& history) {
    std::vector<XPoint> cells;
    for (int r = 0; r < history.recordCount(); ++r) {
        for (const UndoCellEntry& e : history.record(r).cells) cells.push_back({e.x, e.y});
    }
    return cells;
}

// An edited image with `layers` layers: the bottom one in defaultImageBackground, the others transparent.
inline std::unique_ptr<EditedImage> imageOf(const DocumentSettings& settings, int width, int height, int layers) {
    auto image = std::make_unique<EditedImage>(settings, width, height, 0);
    for (int i = 1; i < layers; ++i) image->insertLayer(i);
    return image;
}

}  // namespace painttest
