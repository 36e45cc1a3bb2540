/*
 * Builds the JSON text of one picture record in memory. cddaOf() walks the cells row by row and
 * keeps the two colours in force; when a cell differs it closes the open tag, asks
 * getCddaCellColor() for the name of the new pair and writes that as a tag. The glyph follows,
 * escaped for a JSON string. Colours are matched exactly against the table, and a miss is logged
 * while the export goes on.
 */
#include "app/io/CddaExport.h"

#include "engine/JLog.h"
#include "engine/TextData.h"

namespace {

// Null when no entry matches exactly. The result points into the table, which must outlive it.
const CddaColor* findColor(const CddaColorTable& table, const XColor& color) {
    for (const CddaColor& entry : table) {
        if (entry.color == color) return &entry;
    }
    return nullptr;
}

// The name goes into a JSON string: quotes, backslashes and control characters are escaped.
void appendJsonEscaped(std::string& out, const std::string& text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += kDigits[byte >> 4];
                    out += kDigits[byte & 15];
                } else {
                    out += c;
                }
        }
    }
}

// The glyph inside a picture string: a backslash doubled, a double quote escaped.
void appendGlyph(std::string& out, const TextExportSettings& settings, std::int32_t glyph) {
    if (glyph == 92) {
        out += "\\\\";
    } else if (glyph == 34) {
        out += "\\\"";
    } else {
        appendUtf8(out, codePointOf(settings.codePoints, glyph));
    }
}

}  // namespace

const CddaColorTable& cddaColors() {
    static const CddaColorTable table = {{
        {"black", XColor(0, 0, 0)},
        {"red", XColor(255, 0, 0)},
        {"green", XColor(0, 110, 0)},
        {"brown", XColor(92, 51, 23)},
        {"blue", XColor(0, 0, 200)},
        {"magenta", XColor(139, 58, 98)},
        {"cyan", XColor(0, 150, 180)},
        {"light_gray", XColor(150, 150, 150)},
        {"dark_gray", XColor(99, 99, 99)},
        {"light_red", XColor(255, 150, 150)},
        {"light_green", XColor(0, 255, 0)},
        {"yellow", XColor(255, 255, 0)},
        {"light_blue", XColor(100, 100, 255)},
        {"pink", XColor(254, 0, 254)},
        {"light_cyan", XColor(0, 240, 255)},
        {"white", XColor(255, 255, 255)},
    }};
    return table;
}

std::string getCddaCellColor(const CddaColorTable& table, const CellImageCell& cell, int x, int y) {
    std::string name = "color_";
    if (const CddaColor* fore = findColor(table, cell.fore)) {
        name += fore->name;
        name += '_';
    } else {
        VOK::log().error("incompatible foreground color found at " + pointText(x, y) + ": " +
                             cell.fore.toParenText(),
                         "getCddaCellColor()");
        name += "white_";
    }
    // Tested before the table, so a transparent back is neither looked up nor reported as a miss.
    if (cell.back == colorKey) {
        name += "black";
    } else if (const CddaColor* back = findColor(table, cell.back)) {
        name += back->name;
    } else {
        VOK::log().error("incompatible background color found at " + pointText(x, y) + ": " +
                             cell.back.toParenText(),
                         "getCddaCellColor()");
    }
    return name;
}

ExportText cddaOf(const CellImage& image, const TextExportSettings& settings) {
    ExportText result;
    if (settings.txtOutputUTF8 && settings.codePoints.empty()) {
        result.refusal = missingCodePointsText(settings.fontSetName);
        return result;
    }
    const CddaColorTable& table = cddaColors();
    std::string& out = result.bytes;
    // An estimate that saves regrowing the string: a row's indent, quotes, comma and line end take
    // 11 bytes. Many tags can still exceed it.
    out.reserve(image.cells.size() * 3 + 12 * image.height + 96 + image.name.size());
    out += "  {\r\n    \"type\": \"ascii_art\",\r\n    \"id\": \"";
    appendJsonEscaped(out, image.name);
    out += "\",\r\n    \"picture\": [\r\n";
    // Black on black stands for no tag, so cells in these colours at the start of the picture get
    // none.
    XColor fore = colorBlack;
    XColor back = colorBlack;
    bool tagOpen = false;  // from the first colour change on
    for (std::int32_t y = 0; y < image.height; ++y) {
        // A row is closed when the next begins, which leaves the last one without a comma.
        if (y > 0) out += "\",\r\n";
        out += "      \"";
        for (std::int32_t x = 0; x < image.width; ++x) {
            const CellImageCell& cell = image.at(x, y);
            const bool sameColors = cell.fore == fore && cell.back == back;
            // A no-break space on the current back shows no fore colour: it needs no tag.
            if (!sameColors && !(cell.glyph == 160 && cell.back == back)) {
                // Black on black opened no tag, so there is none to close after it. White on blue,
                // then black on black, then red on black opens color_white_blue, closes it, and
                // opens color_red.
                if (tagOpen && (fore != colorBlack || back != colorBlack)) out += "</color>";
                if (cell.fore != colorBlack || cell.back != colorBlack) {
                    std::string name = getCddaCellColor(table, cell, x, y);
                    // A black or transparent back leaves the tag of the fore colour alone.
                    if (!name.empty() && name.back() == 'k') {
                        // rfind() finds the back name, not the fore name: black on a transparent
                        // back is color_black_black and becomes color_black.
                        const auto cut = name.rfind("_black");
                        if (cut != std::string::npos) name.erase(cut);
                    }
                    out += '<';
                    out += name;
                    out += '>';
                }
                tagOpen = true;
                // Left as they were for a skipped no-break space, since the tag written earlier is
                // still the one in force.
                fore = cell.fore;
                back = cell.back;
            }
            appendGlyph(out, settings, cell.glyph);
        }
    }
    out += "\"\r\n    ]\r\n  }\r\n";
    return result;
}
