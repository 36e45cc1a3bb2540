// CGlyphs: the 16 x 16 glyph matrix of the glyph panel, drawn with the art font. Cell (x, y) shows glyph
// 16 x (scroll + y) + x, so fonts of more than 256 glyphs scroll by rows. It holds the brush glyph (kept
// equal to the configured selectedGlyph), marks the selection with a row and column cross, highlights
// glyphs the edited image uses, and runs the image-wide glyph replacement.
// Ownership: a child of the glyph panel (CFont), at its cell (1, 1); reads the image through the panel context.
// Coordinates: matrix cells; the selection cell's y may lie outside 0..15 while it is scrolled out of view.
// Errors: none; user feedback goes to the message line. Threading: main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Console.h"

struct PanelContext;

class CGlyphs : public Console {
public:
    static constexpr int kSize = 16;
    static constexpr std::uint32_t kUsedRefreshInterval = 5000;  // ms between rebuilds of the used set

    CGlyphs(XConsole* fontPanel, PanelContext& context);

    // Glyph rows R of the current art font; at least 16.
    int glyphRows() const;

    int selectedGlyph() const { return selected; }
    // Selects glyph (picking from the image, start-up); scrolls to it when autoscroll is set or it was the
    // selected glyph already.
    void select(int glyph, bool autoscroll);
    // The glyph under the pointer on the matrix, or 0 elsewhere.
    int hoveredGlyph() const;
    // Keeps scroll inside 0..R - 16 after a font change and moves the selection cell along.
    void clampScroll();

    bool input(const XCommand& command) override;
    void draw() override;

    // Fields, in their documented order.
    int scroll = 0;                     // first glyph row shown
    int selected = 32;                  // the brush glyph
    XPoint selectionCell{0, 2};         // matrix cell of the selected glyph
    std::vector<bool> usedGlyphs;       // glyphs that occur in the edited image
    std::uint32_t nextUsedRefresh = 0;  // engine clock, ms
    int swapSource = -1;                // first glyph of a pending replacement; -1 none

private:
    PanelContext& context_;
    // Selecting by matrix cell, then scrolling the selection into view.
    void selectCell(const XPoint& cell);
    void storeSelection(int glyph);
    void moveRow(int step);
    void moveColumn(int step);
    // Scrolls by delta rows inside 0..R - 16, the selection keeping its glyph.
    void scrollBy(int delta);
    void scrollTo(int row);
    void replacementStep(int glyph);
    void refreshUsedGlyphs(std::uint32_t now);
    // The matrix cell under the pointer, or (-1,-1).
    XPoint pointerCell() const;
};
