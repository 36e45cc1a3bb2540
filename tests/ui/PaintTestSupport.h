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

#include "app/document/CArt.h"
#include "app/document/ImageCells.h"
#include "app/ui/Brush.h"
#include "engine/Console.h"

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

inline std::vector<std::string> glyphRows(const ImageLayer& grid) {
    std::vector<std::string> rows(static_cast<std::size_t>(grid.height()), std::string(grid.width(), ' '));
    for (int x = 0; x < grid.width(); ++x) {
        for (int y = 0; y < grid.height(); ++y) rows[y][x] = letterOf(grid(x, y).glyph);
    }
    return rows;
}

// Opaque cells (white on black) with the glyphs of the rows.
inline ImageLayer gridOf(const std::vector<std::string>& rows) {
    ImageLayer grid(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (int x = 0; x < grid.width(); ++x) {
        for (int y = 0; y < grid.height(); ++y)
            grid(x, y) = imageCell(glyphOf(rows[y][x]), colorWhite, colorBlack);
    }
    return grid;
}

// The brush of most tests: every channel applied, glyph g white on black.
inline Brush brushOf(int glyph) {
    Brush b;
    b.glyph = glyph;
    b.fore = colorWhite;
    b.back = colorBlack;
    return b;
}

inline std::vector<XPoint> recordedCells(const UndoHistory& history) {
    std::vector<XPoint> cells;
    for (int r = 0; r < history.recordCount(); ++r) {
        for (const UndoCellEntry& e : history.record(r).cells) cells.push_back(e.pos);
    }
    return cells;
}

// An edited image on a canvas view of its own: `layers` layers of width x height, the bottom one in
// defaultImageBackground, the others transparent.
struct ArtScene {
    DocumentSettings settings;
    std::unique_ptr<Console> canvas;  // owns the image
    CArt* art = nullptr;

    ArtScene(int width, int height, int layers, const XColor& background = colorBlack) {
        settings.defaultImageBackground = background;
        settings.defaultImageWidth = width;
        settings.defaultImageHeight = height;
        canvas = std::make_unique<Console>(nullptr, 60, 60, 0, 0);
        art = new CArt(canvas.get(), settings, 0);
        for (int i = 1; i < layers; ++i) art->insertLayer(i);
    }
    ImageLayer& cells(int layer) { return art->layer(layer)->cells; }
    std::vector<std::string> rows(int layer = 0) const { return glyphRows(art->layer(layer)->cells); }
    void setRows(int layer, const std::vector<std::string>& rows) { cells(layer) = gridOf(rows); }
    BrushTarget target(int layer = 0) { return {cells(layer), &art->history(), layer}; }
    void undo() { art->history().undo(*art); }
    void redo() { art->history().redo(*art); }
};

}  // namespace painttest
