// make_fonts: builds the shipped font sets in data/fonts from the system's console fonts.
//
//   make_fonts [console font folder] [output folder]
//   defaults: /usr/share/consolefonts (Debian package console-setup-linux) and data/fonts
//
// The glyphs come from Terminus Font as Debian builds it for the console (SIL Open Font Licence, see
// LICENSE-Terminus.txt beside the sheets). Each size is shipped there in several character-set subsets;
// none holds all of code page 437, two together do, so every glyph is looked up by its Unicode meaning
// in the subsets in a fixed order.
//
// Output, all deterministic (same input, same bytes):
// - one sheet per size, "cp437_<w>x<h>.png": 16 x 16 glyphs in code page 437 order, white on black. A black
//   key makes the engine turn the sheet into an alpha mask, so glyphs tint to any colour. The glyph height
//   ends the name because the loader reads it from there to skip sets too tall for the desktop;
// - "cp437_utf8.txt": glyph -> code point for text export, all 256 glyphs;
// - "cp437_mirror.txt": glyph pairs swapped when art is flipped;
// - "_config.zt": the font set list, smallest cell first, with two scaled sets for large screens.
// Exit code 0 on success, 1 with a message on standard error otherwise.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "PngFile.h"
#include "PsfFont.h"

namespace {

constexpr int kSheetColumns = 16;
constexpr int kSheetRows = 16;
constexpr const char* kUtf8File = "cp437_utf8";
constexpr const char* kMirrorFile = "cp437_mirror";

// Code page 437 as text-mode art uses it: 1-31 and 127 are the graphic symbols, not control codes.
// Glyph 0 is blank and exports as a space, which a text file can hold.
// Eight code points a line, two lines per sheet row.
// clang-format off
constexpr std::array<char32_t, 256> kCp437 = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// The console fonts draw the pointers only in their triangle form; the meaning stays U+25BA / U+25C4.
constexpr std::pair<char32_t, char32_t> kDrawnAs[] = {{0x25BA, 0x25B6}, {0x25C4, 0x25C0}};

// Glyph pairs that trade places when art is flipped; each direction lists a glyph at most once.
constexpr std::pair<int, int> kMirrorLeftRight[] = {
    {40, 41},   {47, 92},   {60, 62},   {91, 93},   {123, 125}, {98, 100},  {112, 113},
    {16, 17},   {26, 27},   {174, 175}, {169, 170}, {242, 243}, {221, 222}, {218, 191},
    {192, 217}, {195, 180}, {201, 187}, {200, 188}, {204, 185}, {213, 184}, {214, 183},
    {212, 190}, {211, 189}, {198, 181}, {199, 182},
};
constexpr std::pair<int, int> kMirrorTopBottom[] = {
    {47, 92},   {24, 25},   {30, 31},   {33, 173},  {98, 112},  {100, 113}, {223, 220},
    {244, 245}, {218, 192}, {191, 217}, {194, 193}, {201, 200}, {187, 188}, {203, 202},
    {213, 212}, {214, 211}, {184, 190}, {183, 189}, {209, 207}, {210, 208},
};

// The character-set subsets each glyph is looked for in, in this order.
constexpr const char* kSubsets[] = {"Uni2", "FullGreek"};

struct SheetSize {
    int width, height;   // glyph pixels
    const char* suffix;  // size part of the console font file name
};
constexpr SheetSize kSizes[] = {
    {6, 12, "12x6"},   {8, 14, "14"},     {8, 16, "16"},     {10, 18, "18x10"}, {10, 20, "20x10"},
    {11, 22, "22x11"}, {12, 24, "24x12"}, {14, 28, "28x14"}, {16, 32, "32x16"},
};

// Scaled sets for screens beyond the largest console size. A file-scaled set names the sheet, a set-scaled
// one an earlier set; both forms are shipped so both stay in use.
struct ScaledSet {
    const char* name;
    int base;       // index into kSizes
    int factor;     // 2..9
    bool wholeSet;  // true: scaled-set line; false: set line with a scaled sheet
};
constexpr ScaledSet kScaledSets[] = {
    {"16x28-scaled", 1, 2, false},
    {"20x36-scaled", 3, 2, true},
};

std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }
std::string sheetName(const SheetSize& size) { return "cp437_" + sizeText(size.width, size.height); }

std::string utf8(char32_t codePoint) {
    std::string out;
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | codePoint >> 6);
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xE0 | codePoint >> 12);
        out += char(0x80 | (codePoint >> 6 & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
    return out;
}

// What a comment shows for a glyph: the character itself, or a word for the invisible ones.
std::string glyphLabel(int glyph) {
    if (glyph == 0) return "(blank)";
    if (kCp437[glyph] == 0x20) return "(space)";
    if (kCp437[glyph] == 0xA0) return "(no-break space)";
    return utf8(kCp437[glyph]);
}

bool writeText(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

class SheetBuilder {
public:
    SheetBuilder(std::string inputFolder, std::string outputFolder)
        : inputFolder_(std::move(inputFolder)), outputFolder_(std::move(outputFolder)) {}

    bool build(const SheetSize& size, std::string& error) {
        std::vector<PsfFont> fonts(std::size(kSubsets));
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            const std::string path = inputFolder_ + "/" + kSubsets[i] + "-Terminus" + size.suffix + ".psf.gz";
            if (!fonts[i].load(path, error)) return false;
            if (fonts[i].width() != size.width || fonts[i].height() != size.height) {
                error = path + " holds " + sizeText(fonts[i].width(), fonts[i].height()) + " glyphs, not " +
                        sizeText(size.width, size.height);
                return false;
            }
        }
        const int sheetWidth = kSheetColumns * size.width;
        const int sheetHeight = kSheetRows * size.height;
        std::vector<std::uint8_t> pixels(std::size_t(sheetWidth) * sheetHeight * 3, 0);
        for (int code = 0; code < 256; ++code) {
            const PsfFont* font = nullptr;
            int glyph = 0;
            if (!findGlyph(fonts, kCp437[code], font, glyph)) {
                error = "no glyph for code " + std::to_string(code) + " (U+" + hex(kCp437[code]) + ") in " +
                        sizeText(size.width, size.height);
                return false;
            }
            const int left = code % kSheetColumns * size.width;
            const int top = code / kSheetColumns * size.height;
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x) {
                    if (!font->pixel(glyph, x, y)) continue;
                    const std::size_t at = (std::size_t(top + y) * sheetWidth + left + x) * 3;
                    pixels[at] = pixels[at + 1] = pixels[at + 2] = 255;
                }
            }
        }
        return writePngFile(outputFolder_ + "/" + sheetName(size) + ".png", sheetWidth, sheetHeight, 3,
                            pixels, error);
    }

private:
    static std::string hex(char32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "%04X", unsigned(value));
        return text;
    }

    // A glyph drawn for the code point itself beats a stand-in: one subset shows double box lines as
    // single ones and triangles as arrows, another draws them properly. The drawn-as form counts as the
    // code point itself.
    static bool findGlyph(const std::vector<PsfFont>& fonts, char32_t codePoint, const PsfFont*& font,
                          int& glyph) {
        std::vector<char32_t> wanted = {codePoint};
        for (const auto& [meaning, drawn] : kDrawnAs) {
            if (meaning == codePoint) wanted.push_back(drawn);
        }
        for (const bool drawnOnly : {true, false}) {
            for (const char32_t candidate : wanted) {
                for (const PsfFont& source : fonts) {
                    const auto found =
                        drawnOnly ? source.glyphDrawnFor(candidate) : source.glyphFor(candidate);
                    if (found) {
                        font = &source;
                        glyph = *found;
                        return true;
                    }
                }
            }
        }
        return false;
    }

    std::string inputFolder_;
    std::string outputFolder_;
};

std::string utf8Table() {
    std::ostringstream out;
    out << "// Code point of every glyph of the code page 437 sheets, used by text export.\n"
        << "// Each line: glyph number, Unicode code point (both decimal).\n";
    for (int glyph = 0; glyph < 256; ++glyph) {
        out << glyph << ' ' << std::uint32_t(kCp437[glyph]) << " // " << glyphLabel(glyph) << '\n';
    }
    return out.str();
}

std::string mirrorTable() {
    std::ostringstream out;
    out << "// Mirror images among the glyphs of the code page 437 sheets, used when art is flipped.\n"
        << "// \"h a b\": a and b trade places in a left-right flip, \"v a b\" in a top-bottom flip.\n"
        << "// Each pair works both ways.\n";
    for (const auto& [a, b] : kMirrorLeftRight) {
        out << "h " << a << ' ' << b << " // " << glyphLabel(a) << ' ' << glyphLabel(b) << '\n';
    }
    for (const auto& [a, b] : kMirrorTopBottom) {
        out << "v " << a << ' ' << b << " // " << glyphLabel(a) << ' ' << glyphLabel(b) << '\n';
    }
    return out.str();
}

std::string padRight(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// One set line: the same sheet serves the interface and the art layouts.
std::string setLine(const std::string& name, const std::string& image) {
    const std::string layout = padRight(image, 16) + " 16 16  ";
    return padRight(name, 14) + layout + layout + kUtf8File + ' ' + kMirrorFile + " 1";
}

std::string configFile() {
    std::vector<std::pair<int, std::string>> lines;  // glyph height, line
    for (const SheetSize& size : kSizes) {
        lines.emplace_back(size.height, setLine(sizeText(size.width, size.height), sheetName(size)));
    }
    for (const ScaledSet& scaled : kScaledSets) {
        const SheetSize& base = kSizes[scaled.base];
        const std::string factor = std::to_string(scaled.factor);
        const std::string line =
            scaled.wholeSet
                ? padRight(scaled.name, 14) + "(" + sizeText(base.width, base.height) + "*" + factor + ")"
                : setLine(scaled.name, "<" + sheetName(base) + "*" + factor + ">");
        lines.emplace_back(base.height * scaled.factor, line);
    }
    // Smallest cell first, so next and previous set walk through the sizes in order; a scaled set always
    // follows its source, which must be loaded before it.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    std::ostringstream out;
    out << "// Font sets, smallest cell first. The first set is the default and always loads.\n"
        << "// Set: name; for the interface and the art glyph layouts the sheet (file name without "
           "\".png\",\n"
        << "// or <file*N> for that sheet scaled N times), its columns and rows; the UTF-8 and mirror\n"
        << "// companion files (\"-\" for none); 1 when the set is offered, 0 when not.\n"
        << "// Scaled set: name and (earlier set*N).\n"
        << "// The sheets are derived from Terminus Font, see LICENSE-Terminus.txt.\n"
        << "// Written by tools/make_fonts.\n";
    for (const auto& entry : lines) out << entry.second << '\n';
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string input = argc > 1 ? argv[1] : "/usr/share/consolefonts";
    const std::string output = argc > 2 ? argv[2] : "data/fonts";
    if (argc > 3) {
        std::fprintf(stderr, "usage: make_fonts [console font folder] [output folder]\n");
        return 1;
    }
    std::string error;
    SheetBuilder builder(input, output);
    for (const SheetSize& size : kSizes) {
        if (!builder.build(size, error)) {
            std::fprintf(stderr, "make_fonts: %s\n", error.c_str());
            return 1;
        }
    }
    if (!writeText(output + "/" + kUtf8File + ".txt", utf8Table(), error) ||
        !writeText(output + "/" + kMirrorFile + ".txt", mirrorTable(), error) ||
        !writeText(output + "/_config.zt", configFile(), error)) {
        std::fprintf(stderr, "make_fonts: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
