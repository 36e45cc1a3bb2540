#include "app/io/AnsiDialects.h"

#include "app/io/TextModeColors.h"

namespace {

const std::string kCsi = "\x1b[";

struct Pen {
    XColor fore;
    XColor back;
    bool set = false;  // false after a reset: both colours are named again
};

// SGR codes of a colour in the dialect, appended after `first` (a ";" between items).
void appendColor(std::string& out, bool& first, const XColor& color, bool isFore, AnsiColors colors) {
    if (!first) out += ';';
    first = false;
    if (color == colorKey) {
        out += isFore ? "39" : "49";
        return;
    }
    switch (colors) {
        case AnsiColors::TrueColor:
            out += isFore ? "38;2;" : "48;2;";
            appendNumber(out, color.r);
            out += ';';
            appendNumber(out, color.g);
            out += ';';
            appendNumber(out, color.b);
            return;
        case AnsiColors::Xterm256:
            out += isFore ? "38;5;" : "48;5;";
            appendNumber(out, nearestXtermIndex(color));
            return;
        case AnsiColors::Sixteen: {
            XColor table[16];
            for (int i = 0; i < 16; ++i) table[i] = xtermColor(i);
            const int i = nearestColorIndex(color, table);
            appendNumber(out, (i < 8 ? (isFore ? 30 : 40) : (isFore ? 90 : 100)) + i % 8);
            return;
        }
    }
}

void appendGlyph(std::string& out, std::int32_t glyph, const AnsiDialectSettings& settings) {
    if (!settings.utf8) {
        out += static_cast<char>(((glyph % 256) + 256) % 256);
        return;
    }
    std::uint32_t cp = codePointOf(settings.codePoints, glyph);
    // C0 and C1 controls and DEL would act on the terminal instead of showing.
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) cp = '?';
    appendUtf8(out, cp);
}

}  // namespace

bool ansiColorsOf(int value, AnsiColors& colors) {
    switch (value) {
        case 16: colors = AnsiColors::Sixteen; return true;
        case 256: colors = AnsiColors::Xterm256; return true;
        case 24: colors = AnsiColors::TrueColor; return true;
        default: return false;
    }
}

ExportText encodeAnsiDialect(const CellImage& image, const AnsiDialectSettings& settings) {
    ExportText result;
    if (settings.utf8 && settings.codePoints.empty()) {
        result.refusal = missingCodePointsText(settings.fontSetName);
        return result;
    }
    std::string& out = result.bytes;
    out.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 8 + 16);
    out += kCsi + "0m";
    for (std::int32_t y = 0; y < image.height; ++y) {
        std::int32_t end = image.width;
        while (end > 0 && image.at(end - 1, y).glyph == 32 && image.at(end - 1, y).back == colorKey) --end;
        Pen pen;
        for (std::int32_t x = 0; x < end; ++x) {
            const CellImageCell& c = image.at(x, y);
            const bool foreChanged = !pen.set || c.fore != pen.fore;
            const bool backChanged = !pen.set || c.back != pen.back;
            if (foreChanged || backChanged) {
                out += kCsi;
                bool first = true;
                if (foreChanged) appendColor(out, first, c.fore, true, settings.colors);
                if (backChanged) appendColor(out, first, c.back, false, settings.colors);
                out += 'm';
                pen = Pen{c.fore, c.back, true};
            }
            appendGlyph(out, c.glyph, settings);
        }
        out += kCsi + "0m\r\n";
    }
    return result;
}

bool extendedColor(std::span<const long long> params, std::size_t& at, XColor& color) {
    const auto byte = [](long long v) { return v >= 0 && v <= 255; };
    if (at >= params.size()) return false;
    if (params[at] == 5 && at + 1 < params.size() && byte(params[at + 1])) {
        color = xtermColor(static_cast<int>(params[at + 1]));
        at += 1;
        return true;
    }
    if (params[at] == 2 && at + 3 < params.size() && byte(params[at + 1]) && byte(params[at + 2]) &&
        byte(params[at + 3])) {
        color = XColor(static_cast<int>(params[at + 1]), static_cast<int>(params[at + 2]),
                       static_cast<int>(params[at + 3]));
        at += 3;
        return true;
    }
    return false;
}

bool pcTrueColor(std::span<const long long> params, bool& isFore, XColor& color) {
    if (params.size() != 4 || (params[0] != 0 && params[0] != 1)) return false;
    for (std::size_t i = 1; i < 4; ++i) {
        if (params[i] < 0 || params[i] > 255) return false;
    }
    isFore = params[0] == 1;
    color = XColor(static_cast<int>(params[1]), static_cast<int>(params[2]), static_cast<int>(params[3]));
    return true;
}
