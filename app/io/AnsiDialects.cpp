#include "app/io/AnsiDialects.h"

#include "app/io/AnsiFormat.h"
#include "app/io/TextModeColors.h"

#include <charconv>
#include <cstring>

namespace {

const std::string kCsi = "\x1b[";

struct Pen {
    XColor fore;
    XColor back;
    bool set = false;  // false after a reset: both colours are named again
};

// The decimal digits of 0..255, built once: the 24-bit dialect writes three numbers a colour.
struct ByteDigits {
    char text[256][4];
    unsigned char length[256];
    ByteDigits() {
        for (int v = 0; v < 256; ++v) {
            const auto end = std::to_chars(text[v], text[v] + 4, v).ptr;
            length[v] = static_cast<unsigned char>(end - text[v]);
        }
    }
};

const ByteDigits kDigits;

// Builds one SGR sequence in a fixed buffer; a cell's sequence is at most 40 bytes.
class Sgr {
public:
    void start() {
        at_ = 0;
        put("\x1b[", 2);
    }
    void number(int v) {
        if (at_ > 2) buffer_[at_++] = ';';
        put(kDigits.text[v], kDigits.length[v]);
    }
    void rgb(int code, const XColor& c) {
        number(code);
        number(2);
        number(c.r);
        number(c.g);
        number(c.b);
    }
    void finish(std::string& out) {
        buffer_[at_++] = 'm';
        out.append(buffer_, at_);
    }

private:
    void put(const char* text, std::size_t n) {
        std::memcpy(buffer_ + at_, text, n);
        at_ += n;
    }
    char buffer_[64];
    std::size_t at_ = 0;
};

// The SGR codes of a colour in the dialect.
void appendColor(Sgr& sgr, const XColor& color, bool isFore, AnsiColors colors, std::span<const XColor> sixteen) {
    if (color == colorKey) {
        sgr.number(isFore ? 39 : 49);
        return;
    }
    switch (colors) {
        case AnsiColors::TrueColor:
            sgr.rgb(isFore ? 38 : 48, color);
            return;
        case AnsiColors::Xterm256:
            sgr.number(isFore ? 38 : 48);
            sgr.number(5);
            sgr.number(nearestXtermIndex(color));
            return;
        case AnsiColors::Sixteen: {
            const int i = nearestColorIndex(color, sixteen);
            sgr.number((i < 8 ? (isFore ? 30 : 40) : (isFore ? 90 : 100)) + i % 8);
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
    // Room for a colour change and a wide glyph in every cell, so the string never moves.
    const std::size_t perCell = settings.colors == AnsiColors::TrueColor ? 40 : settings.colors == AnsiColors::Xterm256 ? 24 : 12;
    out.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * (perCell + 3) +
                static_cast<std::size_t>(image.height) * 8 + 16);
    out += kCsi + "0m";
    XColor sixteen[16];
    for (int i = 0; i < 16; ++i) sixteen[i] = xtermColor(i);
    Sgr sgr;
    const bool pcScreen = !settings.utf8 && image.width == kAnsiWidth;
    for (std::int32_t y = 0; y < image.height; ++y) {
        std::int32_t end = image.width;
        while (end > 0 && image.at(end - 1, y).glyph == 32 && image.at(end - 1, y).back == colorKey) --end;
        Pen pen;
        for (std::int32_t x = 0; x < end; ++x) {
            const CellImageCell& c = image.at(x, y);
            const bool foreChanged = !pen.set || c.fore != pen.fore;
            const bool backChanged = !pen.set || c.back != pen.back;
            if (foreChanged || backChanged) {
                sgr.start();
                if (foreChanged) appendColor(sgr, c.fore, true, settings.colors, sixteen);
                if (backChanged) appendColor(sgr, c.back, false, settings.colors, sixteen);
                sgr.finish(out);
                pen = Pen{c.fore, c.back, true};
            }
            appendGlyph(out, c.glyph, settings);
        }
        // One byte a glyph at 80 columns is the PC screen: its readers wrap after the last column by
        // themselves, so a line end (or any code) there would add an empty row.
        if (pcScreen && end == kAnsiWidth) continue;
        out += "\x1b[0m\r\n";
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
