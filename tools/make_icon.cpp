// make_icon: draws the window icon, a 32 x 32 RGBA picture of a rounded tile holding a 3 x 3 grid of
// coloured cells, the middle one a dark cell with a light "V" glyph: cell art in a nutshell.
//
//   make_icon [output file]     default: vok/icon.png
//   make_icon --hicolor DIR      DIR/NxN/apps/velmora.png for the desktop's icon theme sizes
//
// Drawn from integer geometry only, so every run writes the same bytes. The other sizes are the 32-pixel
// picture resampled by area: enlarged by whole pixels, then averaged over blocks (with alpha weights, so
// transparent pixels do not darken the edge), which keeps the cells crisp at 64, 128 and 256.
// Exit code 0 on success, 1 with a message on standard error otherwise.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <system_error>
#include <vector>

#include "PngFile.h"

namespace {

constexpr int kSize = 32;
// The icon theme sizes written by --hicolor.
constexpr int kThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

struct Rgba {
    std::uint8_t r, g, b, a;
};

constexpr Rgba kTile = {0x1C, 0x1F, 0x2B, 0xFF};
constexpr Rgba kTileEdge = {0x5A, 0x61, 0x7D, 0xFF};
constexpr Rgba kGlyphBack = {0x0E, 0x10, 0x16, 0xFF};
constexpr Rgba kGlyphFore = {0xF4, 0xF1, 0xE6, 0xFF};
// The outer cells clockwise from the top-left: a hue circle, like a palette strip.
constexpr Rgba kPalette[8] = {
    {0xE0, 0x5A, 0x47, 0xFF}, {0xE8, 0xA3, 0x3D, 0xFF}, {0xE3, 0xD4, 0x5B, 0xFF}, {0x6C, 0xC3, 0x6A, 0xFF},
    {0x46, 0xB8, 0xB0, 0xFF}, {0x4A, 0x86, 0xD9, 0xFF}, {0x8E, 0x63, 0xD6, 0xFF}, {0xD6, 0x5C, 0xA8, 0xFF},
};
// Grid position (column, row) of each palette entry, clockwise from the top-left.
constexpr int kRing[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
constexpr int kCellSize = 8;  // pixels
constexpr int kCellStep = 9;  // cell plus a one-pixel gap
constexpr int kGridLeft = 3;  // pixels from the icon's edge
// The middle cell's glyph, 6 x 6 inside a one-pixel margin.
constexpr const char* kGlyph[6] = {"X....X", "X....X", ".X..X.", ".X..X.", "..XX..", "..XX.."};

class Canvas {
public:
    Canvas() : pixels_(std::size_t(kSize) * kSize * 4, 0) {}

    void set(int x, int y, Rgba c) {
        std::uint8_t* p = &pixels_[(std::size_t(y) * kSize + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
    void fill(int left, int top, int width, int height, Rgba c) {
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) set(x, y, c);
    }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

private:
    std::vector<std::uint8_t> pixels_;
};

// Whether (x, y) lies on the tile from (1, 1) to (30, 30) with corners rounded by a radius of 4, and
// whether it lies on the tile's outer pixel ring.
bool onTile(int x, int y, bool& edge) {
    constexpr int lo = 1, hi = kSize - 2, radius = 4;
    if (x < lo || x > hi || y < lo || y > hi) return false;
    const int cx = x < lo + radius ? lo + radius : (x > hi - radius ? hi - radius : x);
    const int cy = y < lo + radius ? lo + radius : (y > hi - radius ? hi - radius : y);
    // Distances doubled and measured from pixel centres, so the corners come out symmetric.
    const int dx = 2 * (x - cx), dy = 2 * (y - cy);
    const int distance = dx * dx + dy * dy;
    const int outer = (2 * radius + 1) * (2 * radius + 1);
    const int inner = (2 * radius - 1) * (2 * radius - 1);
    if (distance > outer) return false;
    edge = x == lo || x == hi || y == lo || y == hi || distance > inner;
    return true;
}

Canvas drawIcon() {
    Canvas canvas;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            bool edge = false;
            if (onTile(x, y, edge)) canvas.set(x, y, edge ? kTileEdge : kTile);
        }
    }
    for (int i = 0; i < 8; ++i) {
        canvas.fill(kGridLeft + kRing[i][0] * kCellStep, kGridLeft + kRing[i][1] * kCellStep, kCellSize,
                    kCellSize, kPalette[i]);
    }
    const int middle = kGridLeft + kCellStep;
    canvas.fill(middle, middle, kCellSize, kCellSize, kGlyphBack);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            if (kGlyph[y][x] == 'X') canvas.set(middle + 1 + x, middle + 1 + y, kGlyphFore);
    return canvas;
}

// The icon at size x size pixels: each source pixel becomes up x up, each output pixel the alpha-weighted
// mean of a down x down block of those.
std::vector<std::uint8_t> resampled(const Canvas& canvas, int size) {
    const int common = std::gcd(size, kSize);
    const int up = size / common;
    const int down = kSize / common;
    const std::vector<std::uint8_t>& source = canvas.pixels();
    std::vector<std::uint8_t> out(std::size_t(size) * size * 4, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (int by = 0; by < down; ++by) {
                for (int bx = 0; bx < down; ++bx) {
                    const int sx = (x * down + bx) / up;
                    const int sy = (y * down + by) / up;
                    const std::uint8_t* p = &source[(std::size_t(sy) * kSize + sx) * 4];
                    for (int c = 0; c < 3; ++c) sum[c] += std::uint64_t{p[c]} * p[3];
                    sum[3] += p[3];
                }
            }
            std::uint8_t* o = &out[(std::size_t(y) * size + x) * 4];
            if (sum[3] == 0) continue;
            for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>((sum[c] + sum[3] / 2) / sum[3]);
            const std::uint64_t count = std::uint64_t(down) * down;
            o[3] = static_cast<std::uint8_t>((sum[3] + count / 2) / count);
        }
    }
    return out;
}

bool writeThemeIcons(const std::string& folder, std::string& error) {
    const Canvas canvas = drawIcon();
    for (int size : kThemeSizes) {
        const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path apps = std::filesystem::path(folder) / sizeName / "apps";
        std::error_code ec;
        std::filesystem::create_directories(apps, ec);
        if (ec) {
            error = "cannot make " + apps.string() + ": " + ec.message();
            return false;
        }
        if (!writePngFile((apps / "velmora.png").string(), size, size, 4, resampled(canvas, size), error))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (argc == 3 && std::string(argv[1]) == "--hicolor") {
        if (writeThemeIcons(argv[2], error)) return 0;
        std::fprintf(stderr, "make_icon: %s\n", error.c_str());
        return 1;
    }
    const std::string output = argc > 1 ? argv[1] : "vok/icon.png";
    if (argc > 2) {
        std::fprintf(stderr, "usage: make_icon [output file] | make_icon --hicolor DIR\n");
        return 1;
    }
    if (!writePngFile(output, kSize, kSize, 4, drawIcon().pixels(), error)) {
        std::fprintf(stderr, "make_icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
