// XRenderer: turns console cells into pixels with the current font set.
// Strategy: a cell is its back colour with the glyph's coverage mask tinted in its fore colour over it.
// The renderer keeps prepared pixel blocks in the target's pixel format for the (glyph image, sub-cell,
// fore, back, font slot) combinations in use, found through the cell's colour pair and then its glyph
// (bounded; everything is dropped and refilled when a bound is reached), so drawing a cell is a
// row-by-row copy into the locked surface, with copies of a fixed size for the usual cell widths; blank
// cells are a fill. Only cells that changed since the last frame (glyph, image, colours, slot, or the
// part of a multi-cell glyph shown) are drawn, and their rectangles collected for the window update;
// a frame first plans what each changed cell shows, in the cells' stored order, then draws the plan
// row by row, front to back through the surface.
// Ownership: owns its glyph blocks and the previous frame's cells; borrows the fonts and the surfaces.
// Errors: none; cells whose glyph lies outside its sheet are drawn as their back colour, cells not
// wholly on the target are not drawn. Threading: main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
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
    // them for the next call and appends the drawn rectangles (runs down a column, joined with the
    // same run of the next column) to dirty.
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
    XGrid<XCell> previous_;
    XGrid<std::uint8_t> previousSub_;
    bool havePrevious_ = false;
    std::size_t lastDrawn_ = 0;
    // renderChanged's plan, one entry per root cell row by row (see XRenderer.cpp), and the number of
    // its last pass; the plan is reset before the number outgrows its 30 bits.
    static constexpr std::uint64_t kMaxPlanSerial = (std::uint64_t{1} << 30) - 1;
    std::vector<std::uint64_t> planned_;
    std::uint64_t planSerial_ = 0;
    std::vector<SDL_Rect> mergedRects_;
};
