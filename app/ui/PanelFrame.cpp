/*
 * Draws a box frame cell by cell, in skin colours looked up at each call. The edges and corners go
 * first; the title and the button gap follow because they overwrite edge cells. A title too long
 * for the width is cut, while a gap that does not fit is left out whole.
 */
#include "app/ui/PanelFrame.h"

#include <algorithm>

#include "app/ui/CSkinList.h"

namespace {

// The caps are tee pieces that end the line on either side of an opening. The tables below are
// initialised by position, so their values must follow this field order.
struct FrameGlyphs {
    int topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
    int titleLeftCap, titleRightCap, gapRightCap, gapLeftCap;
};

// Box-drawing glyphs of code page 437.
constexpr FrameGlyphs kSingle{218, 191, 192, 217, 196, 179, 180, 195, 195, 180};
constexpr FrameGlyphs kDouble{201, 187, 200, 188, 205, 186, 185, 204, 204, 185};

}  // namespace

void drawPanelFrame(XConsole& console, const std::string& title, int bottomGap, int titleSlot, int frameSlot,
                    PanelLines lines) {
    const FrameGlyphs& g = lines == PanelLines::Single ? kSingle : kDouble;
    const int w = console.getWidth();
    const int h = console.getHeight();
    // Below two cells the opposite corners would share a cell. At exactly 2 x 2 both edge loops
    // are empty and just the corners are drawn.
    if (w < 2 || h < 2) return;
    const XColor& frame = CSkinList::color(frameSlot);
    const XColor& titleColor = CSkinList::color(titleSlot);

    for (int x = 1; x < w - 1; ++x) {
        console.putGlyph(x, 0, g.horizontal, frame);
        console.putGlyph(x, h - 1, g.horizontal, frame);
    }
    for (int y = 1; y < h - 1; ++y) {
        console.putGlyph(0, y, g.vertical, frame);
        console.putGlyph(w - 1, y, g.vertical, frame);
    }
    console.putGlyph(0, 0, g.topLeft, frame);
    console.putGlyph(w - 1, 0, g.topRight, frame);
    console.putGlyph(0, h - 1, g.bottomLeft, frame);
    console.putGlyph(w - 1, h - 1, g.bottomRight, frame);

    // The title needs its two caps and the corner beside it: x = 1 cap, 2.. title, then the right cap.
    const int room = std::max(0, w - 4);
    // For a width of 20 the room is 16: a full title fills x = 2 to 17, its right cap sits at 18
    // and the corner at 19.
    const int length = std::min(static_cast<int>(title.size()), room);
    if (length > 0) {
        console.putGlyph(1, 0, g.titleLeftCap, frame);
        for (int i = 0; i < length; ++i) {
            console.putGlyph(2 + i, 0, static_cast<unsigned char>(title[static_cast<std::size_t>(i)]),
                             titleColor);
        }
        console.putGlyph(length + 2, 0, g.titleRightCap, frame);
    }

    // Gap for buttons: right cap next to the corner, the blank cells, then the left cap.
    if (bottomGap > 0 && w - 3 - bottomGap >= 1) {
        // With width 20 and a gap of 3, the caps land at x = 18 and 14 around blanks at 15 to 17.
        // The condition above keeps the left cap off the corner.
        console.putGlyph(w - 2, h - 1, g.gapRightCap, frame);
        for (int i = 1; i <= bottomGap; ++i) console.putGlyph(w - 2 - i, h - 1, ' ', frame);
        console.putGlyph(w - 3 - bottomGap, h - 1, g.gapLeftCap, frame);
    }
}
