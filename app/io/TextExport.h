// TextExport: the plain-text, CSV, XML and forum-markup (BBCode) exports of a flattened image, as the
// exact bytes of the file. Every line break is written as CR LF, the files being meant for any
// desktop; a glyph is spelled through the code point table of the font set the image is shown with.
// The functions build the whole file in memory (about 70 bytes a cell for XML), so the caller can
// write it in one atomic step.
// Errors: a format that needs the code point table while the font set has none refuses: the result
// holds no bytes and its refusal text is the message-line text. Nothing is logged here.
// Threading: pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/io/CellImage.h"
#include "engine/XColor.h"

struct TextExportSettings {
    std::vector<std::uint32_t> codePoints;  // glyph -> code point of the current font set; empty: none
    std::string fontSetName;                // named by the refusal when codePoints is empty
    bool txtOutputUTF8 = true;              // plain text spells glyphs as UTF-8; off: one byte a glyph
    bool withSauce = false;                 // XBin and BIN: a SAUCE record at the end
};

struct ExportText {
    std::string bytes;    // the whole file
    std::string refusal;  // empty when the export went ahead
    bool ok() const { return refusal.empty(); }
};

inline constexpr std::uint32_t kReplacementCodePoint = 0xFFFD;

// Glyph g as table[g], or "?" (63) when the table has no entry for it.
std::uint32_t codePointOf(const std::vector<std::uint32_t>& table, std::int32_t glyph);
// The code point in UTF-8; a value that is no Unicode scalar value, or a non-character ending in FFFE
// or FFFF, becomes U+FFFD.
void appendUtf8(std::string& out, std::uint32_t codePoint);
// "#" and six upper-case hexadecimal digits, as toHexColor.
void appendHexColor(std::string& out, const XColor& color);
// The number in decimal.
void appendNumber(std::string& out, long long n);
// A line feed byte of the file, stored as CR LF.
void appendByte(std::string& out, char byte);
// "Current font set "NAME" has not defined UTF8 code points".
std::string missingCodePointsText(const std::string& fontSetName);

// Rows separated by a line break (none after the last); each glyph as UTF-8 through the table, or with
// txtOutputUTF8 off as the byte of its number ("?" above 255). Refuses without a table only when
// txtOutputUTF8 is on.
ExportText txtOf(const CellImage& image, const TextExportSettings& settings);
// "X,Y,ASCII,Foreground,Background", then one line per cell, rows top to bottom.
std::string csvOf(const CellImage& image);
// <image> with name, width, height and one <row> of <cell>s per image row; the name is escaped.
std::string xmlOf(const CellImage& image);
// [tt]...[/tt] with a [color] run per change of fore colour; always needs the table.
ExportText bbcodeOf(const CellImage& image, const TextExportSettings& settings);
