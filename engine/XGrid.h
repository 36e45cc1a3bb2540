// XGrid: a width x height array of values stored column by column, element (x, y) at x * height + y,
// which is the order the compose and render loops walk.
// Owns its elements. Coordinates: the owner's cells, origin top-left.
// Errors: none; element access is unchecked by design, callers stay inside.
// Threading: main thread only, like the consoles that hold grids.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

template <typename T>
class XGrid {
public:
    XGrid() = default;
    XGrid(std::int32_t w, std::int32_t h, const T& value = T()) { resize(w, h, value); }

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

    // Reallocates and fills only when the size actually changes; a same-size call keeps the content.
    void resize(std::int32_t w, std::int32_t h, const T& value) {
        if (w < 0) w = 0;
        if (h < 0) h = 0;
        if (w == width_ && h == height_) return;
        width_ = w;
        height_ = h;
        data_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), value);
    }
    void fill(const T& value) { data_.assign(data_.size(), value); }
    // Takes over elements already in grid order, without copying them; false (grid unchanged) when
    // their count is not w * h.
    bool adopt(std::int32_t w, std::int32_t h, std::vector<T>&& elements) {
        if (w < 0 || h < 0 || elements.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
            return false;
        width_ = w;
        height_ = h;
        data_ = std::move(elements);
        return true;
    }

    T& operator()(std::int32_t x, std::int32_t y) { return data_[index(x, y)]; }
    const T& operator()(std::int32_t x, std::int32_t y) const { return data_[index(x, y)]; }
    T& at(std::size_t i) { return data_[i]; }
    const T& at(std::size_t i) const { return data_[i]; }
    std::size_t size() const { return data_.size(); }
    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }

    // Copying a grid of another size takes over that size first (the default copy does exactly that).
    bool sameSize(const XGrid& o) const { return width_ == o.width_ && height_ == o.height_; }

private:
    std::size_t index(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(x) * static_cast<std::size_t>(height_) + static_cast<std::size_t>(y);
    }

    std::int32_t width_ = 0;   // cells
    std::int32_t height_ = 0;  // cells
    std::vector<T> data_;
};
