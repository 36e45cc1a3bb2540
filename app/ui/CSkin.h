// CSkin: one named colour scheme of the interface, 24 colours addressed by slot 0-23.
// A plain record owned by the skin list (CSkinList) for the life of the program object; consoles read
// the current skin's colours by slot every time they draw, so a skin switch shows on the next frame.
// Errors: none; slot access is unchecked, callers pass one of the SkinSlot values.
// Threading: main thread only.
#pragma once

#include <array>
#include <string>

#include "engine/XColor.h"

// What each slot colours, as the interface's consoles use them. Text slots are drawn on slot 0, the
// field/hover slots on slot 6, canvas text on slot 9, highlights on slot 12, glyph-panel glyphs on
// slot 0 or 18.
enum SkinSlot : int {
    SKIN_BACK = 0,             // background of panels, dialogs, overlays and message lines
    SKIN_FRAME = 1,            // panel frame glyphs, version and credit lines
    SKIN_TITLE = 2,            // panel frame titles, colour-picker labels
    SKIN_VALUE = 3,            // value fields and option buttons
    SKIN_HEADING = 4,          // help headings, current list entries, glyph number, toggles that are on
    SKIN_LABEL = 5,            // labels, help texts, other list entries, toggles that are off
    SKIN_FIELD_BACK = 6,       // background of fields, hovered buttons and list entries
    SKIN_TEXT = 7,             // info panel, dialogs, message lines, mode-button frame
    SKIN_CANVAS_TEXT = 8,      // text on the canvas outside the image
    SKIN_CANVAS_BACK = 9,      // canvas background outside the image
    SKIN_GRID = 10,            // grid overlay glyphs on the image
    SKIN_HIGHLIGHT_FORE = 11,  // selection frame, text cursors, markers
    SKIN_HIGHLIGHT_BACK = 12,  // background of the same elements
    SKIN_TRANSPARENT_A = 13,   // transparent cells, first colour pair
    SKIN_TRANSPARENT_B = 14,
    SKIN_TRANSPARENT_ALT_A = 15,  // transparent cells, alternate colour pair
    SKIN_TRANSPARENT_ALT_B = 16,
    SKIN_GLYPH_SELECTED = 17,  // glyph panel: selected glyph and glyph under the mouse
    SKIN_GLYPH_GUIDE = 18,     // glyph panel: background of the selection's row and column
    SKIN_GLYPH_MATRIX = 19,    // glyph panel: the glyph matrix
    SKIN_GLYPH_USED = 20,      // glyph panel: glyphs used by the edited image
    SKIN_FOLDER = 21,          // image browser folders; back of a collapsed folder's "+"
    SKIN_LAYERS = 22,          // layers panel text, unsaved-change marks
    SKIN_OUT_OF_RANGE = 23,    // out-of-range glyph marks, glyph panel scroll counts
};

struct CSkin {
    static constexpr int kSlotCount = 24;

    std::string name;                         // first value of its line; compared exactly with startSkin
    std::array<XColor, kSlotCount> colors{};  // slots 0-23 from values 2-25 of its line

    const XColor& operator[](int slot) const { return colors[static_cast<std::size_t>(slot)]; }
};
