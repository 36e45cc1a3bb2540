// AnsiFormat: ANSI art (".ans") in both directions, on the flattened cell image. An ANSI file is the
// glyph bytes of an 80-column text screen interleaved with escape sequences; only colour selection
// (ESC [ ... m) and cursor forward (ESC [ n C) carry picture data, and the eight ANSI colours with their
// bright versions are the only colours.
// Import: parseAnsi() takes the file's bytes, so it runs without a file system or a window (a fuzz
// harness calls it directly). Lines end at LF, a CR before it is dropped; a line longer than 80 cells
// wraps; byte 26 (SUB) ends the picture, so a trailing metadata record is never read. Sequences that
// clear the screen or place the cursor (J, H) mark an animation, which is refused. Memory stays bounded
// on hostile input: files above kMaxAnsiBytes are refused before they are read, a cursor-forward stops at
// the last column as on a terminal (a row never holds more than 80 cells), and a picture of more than
// kMaxAnsiRows rows is refused as soon as its row kMaxAnsiRows + 1 begins.
// Export: encodeAnsi() writes an image exactly 80 cells wide, asking the caller's palette for the
// colour codes; exportAns() is the editor's command around it, written through the atomic writer.
// Errors: everything is logged with the routine context of the editor ("CPathButton::initAnsImport()" for
// the import, "CArt::exportAns()" for the export); results say whether anything usable came out.
// Threading: any thread; no shared state (the process-wide log serialises its writes).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/io/CellImage.h"
#include "app/io/ExportFile.h"
#include "engine/XColor.h"
#include "engine/XPoint.h"

inline constexpr std::int32_t kAnsiWidth = 80;                  // cells of every ANSI picture row
inline constexpr std::int32_t kMaxAnsiRows = 10000;             // rows; a longer picture is refused
inline constexpr std::uint64_t kMaxAnsiBytes = 16ull << 20;     // bytes; a larger file is refused unread
inline constexpr const char* kAnsiImportContext = "CPathButton::initAnsImport()";
inline constexpr const char* kAnsiExportContext = "CArt::exportAns()";

// The colours of SGR codes 30..37 (40..47): black, red, green, yellow, blue, magenta, cyan, white.
extern const std::array<XColor, 8> kAnsiNormalColors;
// The same with the bright attribute (foreground only).
extern const std::array<XColor, 8> kAnsiBrightColors;

enum class AnsiParse {
    Imported,  // the picture is in the image
    Empty,     // nothing to show: no rows, or the first row is empty ("File empty, ignoring")
    Animated,  // a screen clear or cursor placement was met ("Suspected animated .ans file, aborting")
    TooLarge,  // more than kMaxAnsiRows rows
};

struct AnsiImport {
    CellImage image;                // 80 x rows; a blank cell is a space, black on black
    bool outOfRangeGlyphs = false;  // some glyph was not below glyphCount and became a space
};

// The cells of an ANSI file. `fileName` only names the file in the messages; glyphs not below
// glyphCount become spaces. The image is set only when the result is Imported.
AnsiParse parseAnsi(std::string_view bytes, const std::string& fileName, int glyphCount, AnsiImport& out);

struct AnsiExportSettings {
    // The SGR code of a colour from the palette's ANSI rows: 30..37 for a foreground, 40..47 for a
    // background; returns whether the foreground is bright. It logs its own corrections with `cell`.
    std::function<bool(const XColor& color, bool isForeground, int& code, const XPoint& cell)> ansiCode;
    bool noCursorShift = false;  // ansOutputNoCursorShift: blank runs as spaces, never as cursor moves
};

// The file's bytes for an image exactly kAnsiWidth cells wide (the caller checks the width).
std::string encodeAnsi(const CellImage& image, const AnsiExportSettings& settings);

// Writes base + ".ans" and shows "Exported " + the file name; an image that is not 80 cells wide is
// refused on the message line with nothing written. True when the file was written.
bool exportAns(const CellImage& image, const std::string& base, const AnsiExportSettings& settings,
               const ExportMessage& message);
