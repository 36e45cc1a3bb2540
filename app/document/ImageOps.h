// ImageOps: the operations on whole layers of the edited image: shifting cells with wrap-around,
// resizing, replacing a glyph, replacing a colour, testing whether a colour is used, exchanging fore and
// back colours and remapping colours onto a palette. Each records what it changes in the image's undo
// history as one action; an operation that changes nothing records nothing.
// Ownership: free functions; they borrow the image for the call only.
// Coordinates: image cells, origin top-left, x to the right and y downwards; layer indexes 0-based.
// Errors: a shift by at least the image's size logs an ERROR under "CArt::shiftCells()" and changes
// nothing; nothing else can fail.
// Threading: main thread only (the image's consoles and the log).
#pragma once

#include <array>
#include <functional>
#include <string>

#include "app/document/CArt.h"
#include "engine/XColor.h"

namespace ImageOps {

// One canvas shift command: its name, its direction and whether it moves the active layer only.
struct ShiftCommand {
    const char* name;
    int dx;
    int dy;
    bool activeOnly;
};
// The sixteen shift commands: canvas_cel1_* move every layer, canvas_cel2_* the active one.
extern const std::array<ShiftCommand, 16> kShiftCommands;
// The entry of kShiftCommands named name, or nullptr.
const ShiftCommand* findShiftCommand(const std::string& name);

// Rotates the cells of the active layer (activeOnly) or of every layer, hidden and locked ones included,
// by (dx, dy): cells pushed over one edge re-enter at the opposite one. False when nothing was shifted.
bool shiftCells(CArt& art, int dx, int dy, bool activeOnly);

// Resizes the image to width x height keeping its top-left part (nothing when either is 0 or the size is
// unchanged). With record, the cells cut away and the size change form one undo action, so one undo
// brings the cut columns and rows back.
void resize(CArt& art, int width, int height, bool record);

// Every cell of a visible, unlocked layer whose glyph is from gets glyph to; returns how many.
int replaceGlyph(CArt& art, bool record, int from, int to);

// Every fore (inFore) and back (inBack) colour equal to oldColor on visible, unlocked layers becomes
// newColor; returns the number of cells changed. With record the cells are recorded; complete closes
// the undo action, so a caller may join several replacements into one action by completing only the
// last of them (or by calling completeAction()).
int replaceColor(CArt& art, bool record, bool complete, bool inFore, bool inBack, const XColor& oldColor,
                 const XColor& newColor);
// Closes a cell action left open by replaceColor(complete = false); nothing when none is open.
void completeAction(CArt& art);

// True when any cell of any layer, hidden and locked ones included, has color as its fore or back.
bool isColorUsed(const CArt& art, const XColor& color);

// Exchanges fore and back of every non-transparent cell of the active layer (activeOnly) or of every
// layer. False when no cell changed.
bool swapForeBack(CArt& art, bool activeOnly);

// Finds the palette colour nearest to color: true with out = color when color is a palette colour,
// otherwise false with out = the nearest entry.
using ClosestColor = std::function<bool(const XColor& color, XColor& out)>;

struct RemapResult {
    int sourceColors = 0;       // distinct image colours that were replaced
    int replacementColors = 0;  // distinct palette colours they were replaced by
};

// Moves the fore (fore) and back (back) colours of the non-transparent cells of the active layer
// (activeOnly, even when locked) or of every unlocked layer onto the palette colours closest. Nothing
// happens when neither channel is chosen.
RemapResult remapToPalette(CArt& art, bool activeOnly, bool fore, bool back, const ClosestColor& closest);
// "Remapped 2 unique colors to 2 palette colors": what the message line shows after a remap.
std::string remapMessage(const RemapResult& result);

// "Swapped " + count + " occurence" (count 1) or " occurences": the report of glyph and colour swaps.
std::string swappedMessage(int count);

}  // namespace ImageOps
