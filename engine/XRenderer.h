// XRenderer: turns console cells into pixels with the current font set.
// Strategy: a cell is its back colour with the glyph's coverage mask tinted in its fore colour over it.
// The renderer keeps prepared pixel blocks in the target's pixel format for the (glyph image, sub-cell,
// fore, back, font slot) combinations in use, found through the cell's colour pair and then its glyph
// (bounded; everything is dropped and refilled when a bound is reached), so drawing a cell is a
// row-by-row copy into the locked surface, with copies of a fixed size for the usual cell widths; blank
// cells are a fill. Only cells that changed since the last frame (glyph, image, colours, slot, or the
// part of a multi-cell glyph shown) are drawn, and their rectangles collected for the window update.
// Ownership: owns its glyph blocks and the previous frame's cells; borrows the fonts and the surfaces.
// Errors: none; cells whose glyph lies outside its sheet are drawn as their back colour, cells not
// wholly on the target are not drawn. Threading: main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/XCell.h"
#include "engine/XGrid.h"
#include "engine/XPoint.h"

class XConsole;
class XFonts;
class XRoot;

class XRenderer {
public:
    XRenderer();
    ~XRenderer();

    // Draws every cell of console onto target with its top-left pixel at origin. Each console cell
    // covers span x by span y base cells of its glyph.
    void render(const XConsole& console, SDL_Surface* target, XPoint origin);
    // Draws the root's cells that differ from the last call (all of them with forceAll), remembers
    // them for the next call and appends the drawn rectangles (runs along a row, joined with the same
    // run of the rows below) to dirty.
    void renderChanged(const XRoot& root, SDL_Surface* target, XPoint origin, bool forceAll,
                       std::vector<SDL_Rect>& dirty);
    // The font set changed: every prepared block is dropped and the next frame is drawn in full.
    void invalidate();
    // Cells drawn by the last renderChanged().
    std::size_t lastDrawn() const { return lastDrawn_; }

    // The registry to draw with; without one, XFonts::instance().
    void setFonts(const XFonts* fonts) { fonts_ = fonts; }

private:
    struct Cache;
    struct SlotInfo;
    struct Target;

    static void prepare(Target& t, const XFonts* fonts);
    Cache& cacheFor(const SDL_PixelFormat* format, int cw, int ch);
    void drawCell(Target& t, const XCell& cell, int subCell, int px, int py);
    static std::uint32_t cellBlock(Target& t, const XCell& cell, int subCell);
    static std::uint32_t makeBlock(Target& t, const SlotInfo& si, int image, int sub, const XColor& fore,
                                   const XColor& back, std::uint32_t* entry);

    const XFonts* fonts_ = nullptr;  // nullptr: the registry instance
    std::map<std::uint32_t, std::unique_ptr<Cache>> caches_;
    // The previous frame's cells and sub-cells, row by row: the order they are compared and drawn in.
    std::vector<XCell> previous_;
    std::vector<std::uint8_t> previousSub_;
    int previousW_ = 0;
    int previousH_ = 0;
    bool havePrevious_ = false;
    std::size_t lastDrawn_ = 0;
    // renderChanged's rectangles (indices into dirty) that end at the row above and at this row.
    std::vector<std::size_t> openRects_;
    std::vector<std::size_t> nextRects_;
    // A row's cells whose block is found and not yet copied: destination and block number.
    std::vector<std::pair<std::uint8_t*, std::size_t>> pending_;
};
