/*
 * Encodes a cell image as plain text, CSV, XML or BBCode, building each file in one string with CR
 * LF line ends. The encoders walk the cells row by row and share the small append helpers for
 * numbers, colours and characters. Plain text in UTF-8 and BBCode translate glyphs through the
 * font set's table and refuse when it is empty; CSV and XML write the glyph number itself. Nothing
 * here touches a file, so the caller must check for a refusal before it stores the bytes.
 */
#include "app/io/TextExport.h"

#include <charconv>

namespace {

constexpr char kCrLf[] = "\r\n";

// Escapes in one pass over the source, so the "&" of an entity just written isn't escaped again:
// A&B becomes A&amp;B.
void appendXmlEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
}

std::size_t cellCount(const CellImage& image) { return image.cells.size(); }

}  // namespace

void appendNumber(std::string& out, long long n) {
    // Enough for the longest 64-bit value, 19 digits and a sign, so to_chars can't run out of
    // room.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
    out.append(buffer, end);
}

// The sign is tested before the cast to an unsigned index. A glyph outside the table, such as 300
// with 256 entries, gives 63, the code of "?".
std::uint32_t codePointOf(const std::vector<std::uint32_t>& table, std::int32_t glyph) {
    if (glyph < 0 || static_cast<std::size_t>(glyph) >= table.size()) return 63;
    return table[static_cast<std::size_t>(glyph)];
}

void appendUtf8(std::string& out, std::uint32_t cp) {
    // Surrogates and the last two values of each plane, such as 0xFFFE and 0x1FFFF, are not
    // written as they are; the replacement code point takes their place.
    const bool scalar = cp < 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF) && (cp & 0xFFFE) != 0xFFFE;
    if (!scalar) cp = kReplacementCodePoint;
    if (cp < 0x80) {
        // Goes through appendByte so that code point 10 comes out as CR LF, as in the single-byte
        // output.
        appendByte(out, static_cast<char>(cp));
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Three-byte example: 0x2588 gives 0xE2, 0x96, 0x88, that is its top 4 bits, then two
        // groups of 6.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Each channel becomes two digits, high half first: 200 is 12 and 8, so "C8". Alpha is not
// written.
void appendHexColor(std::string& out, const XColor& color) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const char text[7] = {'#',
                          kDigits[color.r >> 4], kDigits[color.r & 15],
                          kDigits[color.g >> 4], kDigits[color.g & 15],
                          kDigits[color.b >> 4], kDigits[color.b & 15]};
    // The array has no terminating zero, so the length must be passed.
    out.append(text, sizeof text);
}

void appendByte(std::string& out, char byte) {
    if (byte == '\n') {
        out += kCrLf;
    } else {
        out += byte;
    }
}

std::string missingCodePointsText(const std::string& fontSetName) {
    return "Current font set \"" + fontSetName + "\" has not defined UTF8 code points";
}

ExportText txtOf(const CellImage& image, const TextExportSettings& settings) {
    ExportText result;
    if (settings.txtOutputUTF8 && settings.codePoints.empty()) {
        result.refusal = missingCodePointsText(settings.fontSetName);
        return result;
    }
    std::string& out = result.bytes;
    // Only an estimate: UTF-8 characters take one to four bytes, and the string grows if needed.
    out.reserve(cellCount(image) * (settings.txtOutputUTF8 ? 3 : 1) + 2 * image.height);
    for (std::int32_t y = 0; y < image.height; ++y) {
        // Line ends go between rows, so the text doesn't finish with one.
        if (y > 0) out += kCrLf;
        for (std::int32_t x = 0; x < image.width; ++x) {
            const std::int32_t glyph = image.at(x, y).glyph;
            if (settings.txtOutputUTF8) {
                appendUtf8(out, codePointOf(settings.codePoints, glyph));
            } else {
                // Glyphs 0 to 255 are written as that very byte, without the table; 256 and above
                // or negative ones become "?".
                appendByte(out, glyph >= 0 && glyph <= 255 ? static_cast<char>(glyph) : '?');
            }
        }
    }
    return result;
}

std::string csvOf(const CellImage& image) {
    std::string out = "X,Y,ASCII,Foreground,Background";
    out.reserve(cellCount(image) * 32 + 64);
    for (std::int32_t y = 0; y < image.height; ++y) {
        for (std::int32_t x = 0; x < image.width; ++x) {
            const CellImageCell& cell = image.at(x, y);
            // Starting each record with the line end separates it from the header or the record
            // before, and leaves none at the end. A white "@" on black at the origin reads
            // 0,0,64,#FFFFFF,#000000.
            out += kCrLf;
            appendNumber(out, x);
            out += ',';
            appendNumber(out, y);
            out += ',';
            appendNumber(out, cell.glyph);
            out += ',';
            appendHexColor(out, cell.fore);
            out += ',';
            appendHexColor(out, cell.back);
        }
    }
    return out;
}

std::string xmlOf(const CellImage& image) {
    std::string out;
    out.reserve(cellCount(image) * 72 + 24 * image.height + 128 + image.name.size());
    out += "<image>\r\n  <name>";
    // The name is the only free text in the file; everything else is digits, colours and fixed
    // tags, which need no escaping.
    appendXmlEscaped(out, image.name);
    out += "</name>\r\n  <width>";
    appendNumber(out, image.width);
    out += "</width>\r\n  <height>";
    appendNumber(out, image.height);
    out += "</height>\r\n  <data>\r\n";
    for (std::int32_t y = 0; y < image.height; ++y) {
        out += "    <row>\r\n";
        for (std::int32_t x = 0; x < image.width; ++x) {
            const CellImageCell& cell = image.at(x, y);
            out += "      <cell><ascii>";
            appendNumber(out, cell.glyph);
            out += "</ascii><fgd>";
            appendHexColor(out, cell.fore);
            out += "</fgd><bkg>";
            appendHexColor(out, cell.back);
            out += "</bkg></cell>\r\n";
        }
        out += "    </row>\r\n";
    }
    out += "  </data>\r\n</image>";
    return out;
}

ExportText bbcodeOf(const CellImage& image, const TextExportSettings& settings) {
    ExportText result;
    if (settings.codePoints.empty()) {
        result.refusal = missingCodePointsText(settings.fontSetName);
        return result;
    }
    std::string& out = result.bytes;
    out.reserve(cellCount(image) * 3 + 8 * image.height + 16);
    out += "[tt]\r\n";
    // A flag, not a sentinel colour, says whether a tag is open: every fore colour, the key colour
    // included, gets its tag and every tag is closed.
    bool tagOpen = false;
    XColor open = colorKey;
    for (std::int32_t y = 0; y < image.height; ++y) {
        for (std::int32_t x = 0; x < image.width; ++x) {
            const CellImageCell& cell = image.at(x, y);
            // A run of one fore colour shares a tag, even across rows: red, red, blue opens two
            // tags, not three. Back colours play no part.
            if (!tagOpen || cell.fore != open) {
                if (tagOpen) out += "[/color]";
                open = cell.fore;
                tagOpen = true;
                out += "[color=";
                appendHexColor(out, open);
                out += ']';
            }
            appendUtf8(out, codePointOf(settings.codePoints, cell.glyph));
        }
        out += kCrLf;
    }
    // Closes the last run before the outer tag; an image without cells has opened none.
    if (tagOpen) out += "[/color]";
    out += "[/tt]";
    return result;
}
