// AnsiTestSupport: small builders and readers for the ANSI art tests: images placed cell by cell, rows as
// text, a palette whose ANSI rows hold the standard sixteen colours, and a reproducible image in those
// colours for round trips and the peer test.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/io/AnsiFormat.h"
#include "app/ui/Palette.h"
#include "engine/JLog.h"

namespace ansitest {

struct ColoredCell {
    int x, y;
    XColor fore, back;
};

struct PlacedCell {
    int x, y;
    int glyph;
    XColor fore, back;
};

// 80 x rows blank cells (space, black on black) with `cells` laid on them.
inline CellImage blankImage(int rows, const std::vector<PlacedCell>& cells) {
    CellImage image(80, rows, CellImageCell{32, colorBlack, colorBlack});
    for (const PlacedCell& c : cells) image.at(c.x, c.y) = CellImageCell{c.glyph, c.fore, c.back};
    return image;
}

// A row's glyphs as text: a blank cell (space on black) is ".", any other cell its glyph byte.
inline std::string rowText(const CellImage& image, int y) {
    std::string text;
    for (int x = 0; x < image.width; ++x) {
        const CellImageCell& c = image.at(x, y);
        text += c.glyph == 32 && c.back == colorBlack ? '.' : static_cast<char>(c.glyph);
    }
    return text;
}

// Control bytes spelled out, so a failed comparison reads.
inline std::string printable(const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        if (b == 27) {
            out += "<ESC>";
        } else if (b == '\r') {
            out += "<CR>";
        } else if (b == '\n') {
            out += "<LF>\n";
        } else if (b < 32 || b > 126) {
            out += "<" + std::to_string(b) + ">";
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

inline bool logContains(JLog& log, const std::string& text) {
    for (std::size_t i = 0; i < log.count(); ++i) {
        const std::string line = std::string(JLog::levelName(log.message(i).level)) + ": " + log.message(i).text;
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

inline std::string lastLines(JLog& log) {
    std::string out;
    for (std::size_t i = 0; i < log.count(); ++i) out += log.message(i).text + "\n";
    return out;
}

// The export settings of a palette whose ANSI rows are the standard colours, asked through the
// palette's own lookup with its corrections and warnings.
inline AnsiExportSettings standardPalette() {
    auto palette = std::make_shared<Palette>("ansi");
    for (int x = 0; x < Palette::kAnsiColors; ++x) {
        palette->at(x, 0) = kAnsiNormalColors[static_cast<std::size_t>(x)];
        palette->at(x, 1) = kAnsiBrightColors[static_cast<std::size_t>(x)];
    }
    AnsiExportSettings settings;
    settings.ansiCode = [palette](const XColor& color, bool fore, int& code, const XPoint& cell) {
        return palette->getAnsiCode(color, fore, code, cell);
    };
    return settings;
}

// Glyphs that every reader of ANSI art draws as themselves: no line ends, SUB or escape.
inline int drawableGlyph(std::uint32_t r) {
    static const std::string kGlyphs =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&()*+,-./:;<=>?@[]^_{|}~"
        "\xb0\xb1\xb2\xdb\xdc\xdd\xde\xdf\xc4\xcd\xba\xc9\xbb\xc8\xbc\xfe\x01\x02\x03";
    return static_cast<unsigned char>(kGlyphs[r % kGlyphs.size()]);
}

// 80 x rows cells in the sixteen colours (backgrounds from the eight normal ones) from a fixed seed,
// with blank stretches of every length, rows that end early, rows filling the last column, blank rows
// (also right after full rows) and bright colours continuing from row to row. Blank cells are black
// on black, as an import gives them back.
inline CellImage sixteenColourImage(int rows) {
    CellImage image(80, rows, CellImageCell{32, colorBlack, colorBlack});
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int y = 0; y < rows; ++y) {
        const int kind = y % 5;
        if (kind == 1 && y % 10 == 1) continue;  // a blank row, following a full row
        const int end = kind == 0 ? 80 : static_cast<int>(next() % 80);
        for (int x = 0; x < end;) {
            if (next() % 4 == 0) {
                x += static_cast<int>(next() % 12);  // a blank stretch
                continue;
            }
            const std::uint32_t colour = next();
            const XColor fore = (colour & 16) != 0 ? kAnsiBrightColors[colour % 8] : kAnsiNormalColors[colour % 8];
            const XColor back = kAnsiNormalColors[(colour >> 5) % 8];
            image.at(x, y) = CellImageCell{next() % 7 == 0 ? 32 : drawableGlyph(next()), fore, back};
            if (image.at(x, y).glyph == 32 && back == colorBlack) image.at(x, y).fore = colorBlack;
            ++x;
        }
        if (kind == 0) image.at(79, y) = CellImageCell{'#', kAnsiBrightColors[y % 8], kAnsiNormalColors[(y / 8) % 8]};
    }
    return image;
}

}  // namespace ansitest
