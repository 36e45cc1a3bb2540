// ImageCell and ImageGrid: the cells of one image layer as the document stores them: glyph, fore and back.
// The cell is exactly what an image file records per cell; the font slot (always the art slot) and the
// glyph image are properties of drawing and are added when a layer is shown, never stored here.
// Coordinates: image cells, origin top-left; a grid stores its cells column by column, element (x, y) at
// index x * height + y, the order of the file records and of the engine's cell grids.
// Errors: none; element access is unchecked, callers stay inside the grid.
// Threading: plain values, no shared state.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

using CellRgb = std::array<std::uint8_t, 3>;  // red, green, blue

inline constexpr CellRgb kCellBlack{0, 0, 0};
inline constexpr CellRgb kCellKey{255, 0, 255};  // back colour of a transparent cell

struct ImageCell {
    std::int32_t glyph = 32;  // index into the art font; 32 = space
    CellRgb fore = kCellBlack;
    CellRgb back = kCellKey;

    bool isTransparent() const { return back == kCellKey; }
    friend bool operator==(const ImageCell&, const ImageCell&) = default;
};

class ImageGrid {
public:
    ImageGrid() = default;
    ImageGrid(int width, int height, const ImageCell& fill = ImageCell{})
        : width_(width), height_(height), cells_(static_cast<std::size_t>(width) * height, fill) {}

    int width() const { return width_; }
    int height() const { return height_; }
    ImageCell& at(int x, int y) { return cells_[static_cast<std::size_t>(x) * height_ + y]; }
    const ImageCell& at(int x, int y) const { return cells_[static_cast<std::size_t>(x) * height_ + y]; }
    std::vector<ImageCell>& cells() { return cells_; }
    const std::vector<ImageCell>& cells() const { return cells_; }

    void fill(const ImageCell& cell) { cells_.assign(cells_.size(), cell); }
    // Takes over a size and a cell list that the caller has checked to agree (the file reader).
    void adopt(int width, int height, std::vector<ImageCell>&& cells) {
        width_ = width;
        height_ = height;
        cells_ = std::move(cells);
    }

    friend bool operator==(const ImageGrid&, const ImageGrid&) = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<ImageCell> cells_;
};
