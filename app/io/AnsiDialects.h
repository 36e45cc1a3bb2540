// AnsiDialects: the colour dialects of ANSI art beyond the sixteen colours, in both directions.
// Export: encodeAnsiDialect() writes an image of any size for today's terminals: every row is its cells
// with colour changes in one of three dialects (sixteen colours with the bright ones as 90-97 and
// 100-107, the xterm 256-colour codes 38;5;n / 48;5;n, or 24-bit 38;2;r;g;b / 48;2;r;g;b), and ends
// with a reset and CR LF, so nothing relies on the terminal wrapping at 80 columns; only one byte a
// glyph at exactly 80 columns (the PC screen, whose readers wrap there) has full rows run on without
// a line end, as the sixteen-colour export writes them. A colour the
// dialect holds is written exactly, any other as the nearest one it holds. A transparent back is
// SGR 49, the terminal's own background; spaces on a transparent back at the end of a row are left
// out. Glyphs go out as UTF-8 through the font set's code point table (code points that would move
// a terminal's cursor as "?"), or as one byte each, as the sixteen-colour export writes them.
// Import: the SGR parameters that name a colour outside the sixteen, told apart by their codes:
// 38;5;n / 48;5;n (xterm table), 38;2;r;g;b / 48;2;r;g;b (exact), and the PC editors' own
// ESC [ 0;r;g;b t (back) and ESC [ 1;r;g;b t (fore). The ANSI parser asks these functions whenever it
// meets a 38, a 48 or a "t" sequence.
// Errors: a UTF-8 export from a font set without a code point table refuses with the text exports'
// message; nothing is logged here. Threading: pure functions, any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/io/CellImage.h"
#include "app/io/TextExport.h"
#include "engine/XColor.h"

enum class AnsiColors { Sixteen = 16, Xterm256 = 256, TrueColor = 24 };

struct AnsiDialectSettings {
    AnsiColors colors = AnsiColors::Sixteen;  // ansOutputColors
    bool utf8 = false;                        // ansOutputUTF8
    std::vector<std::uint32_t> codePoints;    // glyph -> code point of the current font set
    std::string fontSetName;                  // named by the refusal when utf8 finds no table
};

// Whether the settings ask for anything beyond the sixteen-colour bytes of the PC ANSI export.
inline bool usesDialect(const AnsiDialectSettings& settings) {
    return settings.colors != AnsiColors::Sixteen || settings.utf8;
}

// "16", "256" or "24" (ansOutputColors), any other number none.
bool ansiColorsOf(int value, AnsiColors& colors);

ExportText encodeAnsiDialect(const CellImage& image, const AnsiDialectSettings& settings);

// An extended colour starting at params[at], the value after a 38 or 48: "5;n" or "2;r;g;b". On
// success `color` holds it and `at` the index of its last parameter; false (at unchanged) when the
// parameters are too few or out of range, which the caller reports.
bool extendedColor(std::span<const long long> params, std::size_t& at, XColor& color);

// The PC editors' "t" sequence: "0;r;g;b" sets the back colour, "1;r;g;b" the fore colour. False
// when the parameters are not of that form.
bool pcTrueColor(std::span<const long long> params, bool& isFore, XColor& color);
