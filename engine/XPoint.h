// XPoint and XRect: cell positions and cell rectangles, plain values copied freely.
// Coordinates: cells, x to the right and y downwards, signed 32-bit; the space (window base cells,
// console cells, image cells) is the caller's. A default point is (-1, -1), which readers and
// tools use as "no point".
// Errors: none; arithmetic is unchecked like the integers it holds.
// Threading: values only, any thread.
#pragma once

#include <cstdint>
#include <tuple>

struct XPoint {
    std::int32_t x = -1;  // cells; -1 together with y = -1 means "no point"
    std::int32_t y = -1;  // cells

    constexpr XPoint() = default;
    constexpr XPoint(std::int32_t px, std::int32_t py) : x(px), y(py) {}

    constexpr XPoint operator+(const XPoint& o) const { return {x + o.x, y + o.y}; }
    constexpr XPoint operator-(const XPoint& o) const { return {x - o.x, y - o.y}; }
    constexpr XPoint& operator+=(const XPoint& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr XPoint& operator-=(const XPoint& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const XPoint& o) const = default;
    // Ordered by x first, then y, so points can key sorted containers.
    constexpr auto operator<=>(const XPoint& o) const { return std::tie(x, y) <=> std::tie(o.x, o.y); }
};

struct XRect {
    std::int32_t x = 0;       // cells, left column
    std::int32_t y = 0;       // cells, top row
    std::int32_t width = 0;   // cells
    std::int32_t height = 0;  // cells

    constexpr XRect() = default;
    constexpr XRect(std::int32_t px, std::int32_t py, std::int32_t w, std::int32_t h)
        : x(px), y(py), width(w), height(h) {}

    // Half-open on both axes: the right column x + width and bottom row y + height are outside.
    // The far edges are computed in 64 bits so rectangles near the integer limits cannot wrap.
    constexpr bool contains(std::int32_t px, std::int32_t py) const {
        return x <= px && std::int64_t{px} < std::int64_t{x} + width && y <= py &&
               std::int64_t{py} < std::int64_t{y} + height;
    }
    constexpr bool contains(const XPoint& p) const { return contains(p.x, p.y); }
    constexpr bool operator==(const XRect& o) const = default;
};
