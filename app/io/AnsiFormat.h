// AnsiFormat: ANSI art (".ans") in both directions, on the flattened cell image. An ANSI file is the
// glyph bytes of a text screen interleaved with escape sequences, optionally followed by a SAUCE record
// (Sauce.h) that gives the width, the iCE colour flag and the piece's title, author and group.
// Import: parseAnsi() takes the file's bytes, so it runs without a file system or a window (a fuzz
// harness calls it directly). The bytes are played as a cursor on a screen of the SAUCE width (80
// without one) would play them, as the common renderers of the art do: a glyph is written at the cursor,
// which wraps after the last column; LF starts the next row, CR and SUB (26, the end of the art) are no
// glyphs; the colour codes (SGR: 0, 1, 22, 5, 25, 30-37, 39, 40-47, 49, 90-97, 100-107, and the exact
// colours of AnsiDialects.h: 38/48 with 5;n or 2;r;g;b, and the PC editors' ESC [ 0|1;r;g;b t) and the
// cursor moves (A, B, C, D, s, u) steer it, and every other control sequence, control string (OSC and
// the like) or escape is skipped whole, counted into one summary WARNING per file. With iCE colours (the SAUCE
// flag or AnsiImportOptions::iceColors) SGR 5 selects the bright background instead of blinking.
// Sequences that clear the screen or place the cursor (J, H, f) mark an animation, which is refused.
// Memory stays bounded on hostile input: files above kMaxAnsiBytes are refused before they are read,
// the width is at most kMaxImageSide, cursor moves never leave the row, and a picture that goes below
// row kMaxAnsiRows (the largest image the editor opens) is refused there.
// Export: encodeAnsi() writes an image of any width up to kMaxImageSide, asking the caller's palette
// for the colour codes; at 80 cells a full row relies on the wrap, at other widths every row ends with
// a line end and a SAUCE record gives the width. exportAns() is the editor's command around it, written
// through the atomic writer.
// Errors: everything is logged with the routine context of the editor ("CPathButton::initAnsImport()" for
// the import, "CArt::exportAns()" for the export); results say whether anything usable came out.
// Threading: any thread; no shared state (the process-wide log serialises its writes).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/document/ImageCells.h"
#include "app/io/CellImage.h"
#include "app/io/ExportFile.h"
#include "app/io/Sauce.h"
#include "engine/XColor.h"
#include "engine/XPoint.h"

inline constexpr std::int32_t kAnsiWidth = 80;               // cells of a row without a SAUCE width
inline constexpr std::int32_t kMaxAnsiRows = kMaxImageSide;  // rows; a longer picture is refused
inline constexpr std::uint64_t kMaxAnsiBytes = 16ull << 20;  // bytes; a larger file is refused unread
inline constexpr const char* kAnsiImportContext = "CPathButton::initAnsImport()";
inline constexpr const char* kAnsiExportContext = "CArt::exportAns()";

// The colours of SGR codes 30..37 (40..47): black, red, green, yellow, blue, magenta, cyan, white.
extern const std::array<XColor, 8> kAnsiNormalColors;
// The same with the bright attribute (SGR 1 or 90-97), or as iCE and SGR 100-107 backgrounds.
extern const std::array<XColor, 8> kAnsiBrightColors;

// The index 0..15 of one of those sixteen colours (8..15 the bright ones), -1 for any other colour.
int standardAnsiIndex(const XColor& color);
// The index of the nearest of them, weighted as the palettes weigh it (3 dr^2 + 4 dg^2 + db^2).
int nearestAnsiIndex(const XColor& color);

enum class AnsiParse {
    Imported,  // the picture is in the image
    Empty,     // nothing to show: no rows, or the first row is empty ("File empty, ignoring")
    Animated,  // a screen clear or cursor placement was met ("Suspected animated .ans file, aborting")
    TooLarge,  // more than kMaxAnsiRows rows, or a SAUCE width above kMaxImageSide
};

struct AnsiImportOptions {
    int glyphCount = 256;    // glyphs of the art layout; glyphs not below it become spaces
    bool iceColors = false;  // ansIceColors: SGR 5 selects the bright background even without SAUCE
};

struct AnsiImport {
    CellImage image;                   // width x rows; a blank cell is a space, black on black
    bool outOfRangeGlyphs = false;     // some glyph was not below glyphCount and became a space
    std::optional<SauceRecord> sauce;  // the file's SAUCE record, when it has one
};

// The width a SAUCE record gives a character picture (TInfo1 of ANSI and ASCII data), 0 for none.
std::int32_t sauceWidth(const SauceRecord& sauce);

// The cells of an ANSI file. `fileName` only names the file in the messages. The image is set only when
// the result is Imported.
AnsiParse parseAnsi(std::string_view bytes, const std::string& fileName, const AnsiImportOptions& options,
                    AnsiImport& out);
AnsiParse parseAnsi(std::string_view bytes, const std::string& fileName, int glyphCount, AnsiImport& out);

struct AnsiExportSettings {
    // The SGR code of a colour from the palette's ANSI rows: 30..37 for a foreground, 40..47 for a
    // background; returns whether the colour is the bright version. It logs its own corrections with
    // `cell`.
    std::function<bool(const XColor& color, bool isForeground, int& code, const XPoint& cell)> ansiCode;
    bool noCursorShift = false;  // ansOutputNoCursorShift: blank runs as spaces, never as cursor moves
    // Written after the picture (ansOutputSauce, --sauce); its width, height, types and iCE flag are
    // taken from the image. Without it a record is still written when the picture needs one to be read
    // back: a width other than 80, or bright backgrounds.
    std::optional<SauceRecord> sauce;
};

// The file's bytes for an image 1..kMaxImageSide cells wide (the caller checks the width). Bright
// backgrounds are written with blink (SGR 5) under the SAUCE iCE flag.
std::string encodeAnsi(const CellImage& image, const AnsiExportSettings& settings);

// Writes base + ".ans" and shows "Exported " + the file name; an image wider than kMaxImageSide (or
// empty) is refused on the message line with nothing written. True when the file was written.
bool exportAns(const CellImage& image, const std::string& base, const AnsiExportSettings& settings,
               const ExportMessage& message);
