// CellImage: the flattened picture every format reads and writes, independent of consoles and fonts.
// One grid of cells (glyph, fore, back) stored row by row, (x, y) at y * width + x, which is the order
// every text format walks; a back colour of colorKey marks a transparent cell, as in the image layers.
// The few settings a format needs beside the cells (code point table, glyph size, palette) are passed
// to the format by its caller, never read from the program's configuration here.
// Errors: none. Threading: a plain value, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/document/ImageCells.h"
#include "engine/XColor.h"

struct CellImageCell {
    std::int32_t glyph = 32;  // glyph number of the image font
    XColor fore = colorBlack;
    XColor back = colorKey;   // colorKey: transparent
    bool operator==(const CellImageCell&) const = default;
};

struct CellImage {
    std::int32_t width = 0;   // cells
    std::int32_t height = 0;  // cells
    std::string name;         // image name: the file name without folder and extension
    std::vector<CellImageCell> cells;  // width * height, row by row

    CellImage() = default;
    CellImage(std::int32_t w, std::int32_t h, const CellImageCell& fill = CellImageCell())
        : width(w), height(h), cells(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

    CellImageCell& at(std::int32_t x, std::int32_t y) { return cells[index(x, y)]; }
    const CellImageCell& at(std::int32_t x, std::int32_t y) const { return cells[index(x, y)]; }

private:
    std::size_t index(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    }
};

// An import's glyph check: every glyph not below glyphCount becomes a space (the fonts cannot draw it);
// true when any did.
inline bool spaceOutOfRangeGlyphs(CellImage& image, int glyphCount) {
    bool any = false;
    for (CellImageCell& c : image.cells) {
        if (c.glyph > glyphCount - 1) {
            c.glyph = 32;
            any = true;
        }
    }
    return any;
}

// The cells of a composed layer (column order) as a CellImage.
inline CellImage cellImageOf(const ImageLayer& layer, const std::string& name) {
    CellImage image(layer.width(), layer.height());
    image.name = name;
    for (std::int32_t x = 0; x < layer.width(); ++x) {
        for (std::int32_t y = 0; y < layer.height(); ++y) {
            const XCell& c = layer(x, y);
            image.at(x, y) = CellImageCell{c.glyph, c.fore, c.back};
        }
    }
    return image;
}

// A layer (column order, art font slot) holding the cells of a CellImage: what an import hands to the
// document.
inline ImageLayer layerOf(const CellImage& image) {
    ImageLayer layer(image.width, image.height, blankImageCell());
    for (std::int32_t x = 0; x < image.width; ++x) {
        for (std::int32_t y = 0; y < image.height; ++y) {
            const CellImageCell& c = image.at(x, y);
            layer(x, y) = imageCell(c.glyph, c.fore, c.back);
        }
    }
    return layer;
}
