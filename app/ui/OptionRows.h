// OptionRows: the layout of the options menu (ten titled sections, one row per setting, each with its
// widget kind and width: the first 26 settings in file order, the draw modes in the Editing section,
// the image folder in the Browser section and the ANSI export settings in the Program section) and
// the rules that limit a typed number before it is stored.
// Static data and pure functions; the menu builds its rows from the table.
// Errors: a key without a rule gives no value (the caller reports it). Threading: any.
#pragma once

#include <optional>
#include <span>

namespace OptionRows {

inline constexpr int kNoKey = -1;         // the hovered key when no widget is hovered
inline constexpr int kWidgetColumn = 23;  // menu column of every widget
inline constexpr int kSectionWidth = 20;  // length of a section's bottom line
inline constexpr int kFirstTitleRow = 1;  // the title row of the first section
inline constexpr int kHelpColumn = 2;     // the help box: column, row, rows; as wide as the menu - 4
inline constexpr int kHelpRow = 54;       // its row unless the sections reach it (helpRow())
inline constexpr int kHelpRows = 6;

// Keys with a behaviour of their own.
inline constexpr int kCanvasWidth = 0;
inline constexpr int kCanvasHeight = 1;
inline constexpr int kBackground = 4;
inline constexpr int kSkin = 5;
inline constexpr int kFont = 6;
inline constexpr int kPalette = 7;
inline constexpr int kGridGlyph = 10;
inline constexpr int kUndoHistory = 17;
inline constexpr int kFpsCap = 25;
inline constexpr int kImageFolder = 40;  // baseImagePath
inline constexpr int kHalfBlockMode = 43;
inline constexpr int kSymmetryMode = 44;
inline constexpr int kRecoveryDelay = 45;
inline constexpr int kAnsOutputColors = 49;  // 16, 256 or 24
inline constexpr int kAnsOutputUTF8 = 50;

enum class Widget { Text, Name, Color, YesNo, Glyph, Path };

struct Row {
    int key;            // configuration key
    const char* label;  // nullptr for the name sections, whose widget stands on the title row
    Widget widget;
    int width;  // cells
};

struct Section {
    const char* title;
    std::span<const Row> rows;
    bool named() const { return rows.size() == 1 && rows[0].label == nullptr; }
    // Label rows below the title: none for the name sections.
    int labelRows() const { return named() ? 0 : static_cast<int>(rows.size()); }
};

// The ten sections in menu order.
std::span<const Section> sections();

// The row of the help box: kHelpRow, or the row below the last section's rows when they reach it.
int helpRow();

// What a typed number is limited to: the canvas size by the desktop (in cells of the current font;
// 0 when unknown, which leaves it unlimited above).
struct Limits {
    int maxCanvasWidth = 0;
    int maxCanvasHeight = 0;
};

// The value stored for a number read from a text row of that key; none for a key without a rule.
std::optional<int> limitValue(int key, int read, const Limits& limits);

}  // namespace OptionRows
