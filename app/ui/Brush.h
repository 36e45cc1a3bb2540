// Brush, the apply choices and the one cell-write operation of every tool, paste and colour command.
// A Brush is a plain value: the selected glyph, the brush colours, the three apply toggles and the two
// channel filters. BrushTarget names the grid a write lands on and, when the write is a real edit, the
// undo history and layer index it is recorded under; previews pass no history and record nothing.
// Coordinates: image cells of the target grid; writes outside the grid are ignored.
// Errors: none. Threading: main thread only, like the grids written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/document/ImageCells.h"
#include "app/document/UndoHistory.h"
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

    bool contains(XPoint c) const {
        return c.x >= 0 && c.y >= 0 && c.x < grid.width() && c.y < grid.height();
    }
    // Closes the open cell action of the history, if this target opened or extended one.
    void closeAction();
};

// Writes the brush (or the given overrides) at c on the channels the brush applies. A glyph or fore
// write on a transparent cell with the back toggle off turns the back black, so the drawing shows.
void applyBrush(const Brush& brush, BrushTarget& target, XPoint c, std::optional<std::int32_t> glyph = {},
                std::optional<XColor> fore = {}, std::optional<XColor> back = {});

// True when a and b agree on every channel the brush applies (whole colours; the channel filters play
// no part); true when no channel is applied.
bool sameOnAppliedChannels(const Brush& brush, const XCell& a, const XCell& b);

// The message line text after a channel command.
std::string channelMessage(const Brush& brush);
