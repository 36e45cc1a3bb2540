// Brush, the apply choices and the one cell-write operation of every tool, paste and colour command.
// A Brush is a plain value: the selected glyph, the brush colours, the three apply toggles and the two
// channel filters. BrushTarget names the grid a write lands on and, when the write is a real edit, the
// undo history and layer index it is recorded under; previews pass no history and record nothing. The
// target's draw modes redirect every write: in half-block mode a write paints one half cell in the
// brush's fore colour (the apply toggles play no part), and with symmetry each write is repeated at its
// mirrors with mirrored glyphs, so every tool draws in these modes without knowing of them.
// Coordinates: image cells of the target grid, or half cells in half-block mode (DrawModes.h); writes
// outside the grid are ignored.
// Errors: none. Threading: main thread only, like the grids written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/document/ImageCells.h"
#include "app/document/UndoHistory.h"
#include "app/ui/DrawModes.h"
#include "engine/XColor.h"
#include "engine/XPoint.h"

// Chosen colour components of one colour channel; an empty set writes whole colours.
struct ChannelSet {
    bool red = false;
    bool green = false;
    bool blue = false;

    bool empty() const { return !red && !green && !blue; }
    // Components of `from` that the set chooses, the rest of `into` unchanged.
    XColor merged(const XColor& into, const XColor& from) const;
    // "RED, GREEN" ...; empty for an empty set.
    std::string names() const;
};

struct Brush {
    std::int32_t glyph = 32;     // selected glyph of the glyph panel
    XColor fore{255, 255, 255};  // brush fore colour (brushColorFgd)
    XColor back{51, 51, 51};     // brush back colour (brushColorBkg)
    bool applyGlyph = true;      // apply toggles, all on at start
    bool applyFore = true;
    bool applyBack = true;
    ChannelSet foreChannels;  // channel filters, empty at start
    ChannelSet backChannels;

    enum class Channel { Glyph, Fore, Back };
    void flip(Channel c);
    void setOnly(Channel c);  // that toggle on, the others off
    bool appliesAnything() const { return applyGlyph || applyFore || applyBack; }

    // The cell a Fill compares with its origin: selected glyph, brush fore, brush back.
    XCell cell() const { return imageCell(glyph, fore, back); }
};

struct BrushTarget {
    ImageLayer& grid;                // a layer's or the preview console's cells
    UndoHistory* history = nullptr;  // null: a preview, nothing recorded
    int layer = 0;                   // layer index recorded with each entry
    int recorded = 0;                // entries recorded through this target so far
    DrawModes modes{};               // half-block and symmetry; none by default

    // In the target's own units: cells, or half cells in half-block mode.
    int width() const { return grid.width(); }
    int height() const { return modes.halfBlocks ? 2 * grid.height() : grid.height(); }
    bool contains(XPoint c) const { return c.x >= 0 && c.y >= 0 && c.x < width() && c.y < height(); }
    // The colour a Fill and a pick compare in half-block mode: that of the half cell c.
    XColor halfAt(XPoint c) const { return halfColor(grid(c.x, c.y / 2), c.y % 2 == 1, modes.glyphs); }
    // Closes the open cell action of the history, if this target opened or extended one.
    void closeAction();
};

// Writes the brush (or the given overrides) at c on the channels the brush applies. A glyph or fore
// write on a transparent cell with the back toggle off turns the back black, so the drawing shows.
// In half-block mode the half cell c takes the fore (override or brush fore); with symmetry the write
// is repeated at each mirror of c (a point on a centre line only once), the glyph replaced by its
// mirror pair.
void applyBrush(const Brush& brush, BrushTarget& target, XPoint c, std::optional<std::int32_t> glyph = {},
                std::optional<XColor> fore = {}, std::optional<XColor> back = {});

// True when a and b agree on every channel the brush applies (whole colours; the channel filters play
// no part); true when no channel is applied.
bool sameOnAppliedChannels(const Brush& brush, const XCell& a, const XCell& b);

// The message line text after a channel command.
std::string channelMessage(const Brush& brush);
