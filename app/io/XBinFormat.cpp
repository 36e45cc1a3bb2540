/*
 * Converts between XBin files and cell images. Reading moves one offset through the header, the
 * optional palette, the optional font and the cells, checking before each part that the bytes are
 * there; broken headers, palettes and fonts refuse the file, while missing cells only cause a
 * warning. Writing first settles on 16 colours, then turns each cell into a glyph and an attribute
 * byte, and packs these row by row behind a header and palette. Both directions share the run
 * kinds and the attribute layout, so a change to either must be made on both sides.
 */
#include "app/io/XBinFormat.h"

#include <algorithm>
#include <unordered_map>

#include "app/document/ImageCells.h"
#include "app/io/Sauce.h"
#include "app/io/TextModeColors.h"
#include "engine/JLog.h"

namespace {

// The "XBIN" mark with its byte 26 (5), width (2), height (2), font height (1) and flags (1).
constexpr std::size_t kHeaderBytes = 11;
constexpr std::size_t kPaletteBytes = 48;
constexpr int kMaxFontHeight = 32;
// A run's head byte has six bits for the count, stored less one, so 0 to 63 stand for 1 to 64
// cells.
constexpr int kMaxRun = 64;
constexpr unsigned char kFlagPalette = 1;
constexpr unsigned char kFlagFont = 2;
constexpr unsigned char kFlagCompress = 4;
constexpr unsigned char kFlagNonBlink = 8;
constexpr unsigned char kFlag512 = 16;
constexpr int kDefaultFontHeight = 16;

// The values are the top two bits of a run's head byte, so they are fixed by the file format.
enum Run : unsigned char { kLiteral = 0, kSameGlyph = 1, kSameAttribute = 2, kSameCell = 3 };

// The cast keeps bytes above 127 from turning negative where char is signed. The position is not
// checked here; callers test the length first.
unsigned byteAt(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

// How the attribute byte maps to colours, from the flags.
struct Attributes {
    // The PC colours apply unless the file brings its own palette, which parseXBin() writes over
    // them.
    std::array<XColor, 16> palette = kPcColors;
    bool ice = false;
    bool wide = false;  // 512 glyphs

    // With 512 glyphs, attribute bit 3 selects the upper 256 and leaves three bits for the fore
    // colour: glyph 65 with attribute 0x1C becomes glyph 321, fore 4, back 1. Without ice the top
    // bit is dropped, so attribute 0x9F has back 1 instead of 9.
    CellImageCell cell(unsigned glyph, unsigned attribute) const {
        CellImageCell c;
        const unsigned fore = wide ? attribute & 7u : attribute & 15u;
        const unsigned back = ice ? attribute >> 4 : (attribute >> 4) & 7u;
        c.glyph = static_cast<std::int32_t>(glyph + (wide && (attribute & 8u) != 0 ? 256u : 0u));
        c.fore = palette[fore];
        c.back = palette[back];
        return c;
    }
};

// The cells from `at` on, raw or in runs, until the picture is full or the bytes end; the count
// filled is returned. A run that would pass the last cell is cut there.
std::uint64_t readCells(std::string_view bytes, std::size_t at, bool compressed, const Attributes& attributes,
                        CellImage& image) {
    const std::uint64_t total = image.cells.size();
    std::uint64_t filled = 0;
    const auto put = [&](unsigned glyph, unsigned attribute) {
        image.cells[static_cast<std::size_t>(filled++)] = attributes.cell(glyph, attribute);
    };
    if (!compressed) {
        // Both bytes of a pair must be present; an odd byte at the end is ignored.
        while (filled < total && at + 1 < bytes.size()) {
            put(byteAt(bytes, at), byteAt(bytes, at + 1));
            at += 2;
        }
        return filled;
    }
    // Rows play no part in reading: a run may go on into the next row, as cells are simply filled
    // in order.
    while (filled < total && at < bytes.size()) {
        const unsigned head = byteAt(bytes, at++);
        const unsigned kind = head >> 6;
        // Head byte 196 is kind 3 (kSameCell) with 196 & 63 = 4, so 5 cells.
        const unsigned count = (head & 63u) + 1;
        if (kind == kSameCell) {
            if (at + 1 >= bytes.size()) break;
            const unsigned glyph = byteAt(bytes, at);
            const unsigned attribute = byteAt(bytes, at + 1);
            at += 2;
            for (unsigned i = 0; i < count && filled < total; ++i) put(glyph, attribute);
        } else if (kind == kLiteral) {
            // If the bytes end within a pair, the lone byte is next taken as a head, but with
            // nothing behind it, it fills no cell.
            for (unsigned i = 0; i < count && filled < total && at + 1 < bytes.size(); ++i, at += 2) {
                put(byteAt(bytes, at), byteAt(bytes, at + 1));
            }
        } else {
            if (at >= bytes.size()) break;
            // The shared byte stands once before the run, followed by one byte of the other sort
            // for each cell.
            const unsigned shared = byteAt(bytes, at++);
            for (unsigned i = 0; i < count && filled < total && at < bytes.size(); ++i, ++at) {
                const unsigned own = byteAt(bytes, at);
                if (kind == kSameGlyph) {
                    put(shared, own);
                } else {
                    put(own, shared);
                }
            }
        }
    }
    return filled;
}

struct Cell2 {
    unsigned char glyph;
    unsigned char attribute;
    bool operator==(const Cell2&) const = default;
};

// One row in runs: cells repeated twice or more become one run; a glyph or attribute shared by four
// or more cells in a row becomes a run of that kind; the rest goes out as literal pairs.
void compressRow(const std::vector<Cell2>& row, std::string& out) {
    // The kinds are tried from the cheapest down. With one attribute throughout, glyphs A A B C D
    // E become a same-cell run of 2 (3 bytes) and a same-attribute run of 4 (6 bytes), 9 bytes
    // instead of 12 raw.
    const std::size_t n = row.size();
    // How many cells from x on (at most one run) share what `same` compares.
    const auto runFrom = [&](std::size_t x, auto same) {
        std::size_t k = 1;
        while (x + k < n && k < kMaxRun && same(row[x + k], row[x])) ++k;
        return k;
    };
    const auto sameCells = [&](std::size_t x) { return runFrom(x, [](const Cell2& a, const Cell2& b) { return a == b; }); };
    const auto sameGlyphs = [&](std::size_t x) {
        return runFrom(x, [](const Cell2& a, const Cell2& b) { return a.glyph == b.glyph; });
    };
    const auto sameAttributes = [&](std::size_t x) {
        return runFrom(x, [](const Cell2& a, const Cell2& b) { return a.attribute == b.attribute; });
    };
    const auto head = [&out](Run kind, std::size_t count) {
        out += static_cast<char>((kind << 6) | static_cast<unsigned>(count - 1));
    };
    std::size_t x = 0;
    while (x < n) {
        // Two equal cells already pay: 3 bytes against 4 as literal pairs.
        if (const std::size_t k = sameCells(x); k >= 2) {
            head(kSameCell, k);
            out += static_cast<char>(row[x].glyph);
            out += static_cast<char>(row[x].attribute);
            x += k;
            continue;
        }
        // Four cells take 6 bytes against 8 as pairs. Three would save a single byte, which the
        // head of a following literal run uses up again.
        if (const std::size_t k = sameAttributes(x); k >= 4) {
            head(kSameAttribute, k);
            out += static_cast<char>(row[x].attribute);
            for (std::size_t i = 0; i < k; ++i) out += static_cast<char>(row[x + i].glyph);
            x += k;
            continue;
        }
        if (const std::size_t k = sameGlyphs(x); k >= 4) {
            head(kSameGlyph, k);
            out += static_cast<char>(row[x].glyph);
            for (std::size_t i = 0; i < k; ++i) out += static_cast<char>(row[x + i].attribute);
            x += k;
            continue;
        }
        std::size_t k = 1;
        // The literal run ends just before the first cell where one of the tests above would
        // succeed, so the thresholds here must match those. It starts at 1 because all three have
        // failed at x, which also guarantees progress.
        while (x + k < n && k < kMaxRun && sameCells(x + k) < 2 && sameAttributes(x + k) < 4 &&
               sameGlyphs(x + k) < 4) {
            ++k;
        }
        head(kLiteral, k);
        for (std::size_t i = 0; i < k; ++i) {
            out += static_cast<char>(row[x + i].glyph);
            out += static_cast<char>(row[x + i].attribute);
        }
        x += k;
    }
}

// Low byte first, as parseXBin() reads it back: 300 is stored as 44, 1.
void putLe16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

}  // namespace

// `out` is written only after the last check, so a refused file leaves it as it was.
bool parseXBin(std::string_view bytes, const std::string& fileName, int glyphCount, XBinImport& out) {
    JLog& log = VOK::log();
    if (bytes.size() > kMaxXBinBytes) {
        log.error("File too large to import: " + fileName + " (" + std::to_string(bytes.size()) + " bytes, at most " +
                      std::to_string(kMaxXBinBytes) + ")",
                  kXBinImportContext);
        return false;
    }
    // A metadata record is never read as cells, however short the cells fall.
    if (const auto sauce = parseSauce(bytes)) bytes = bytes.substr(0, sauce->contentLength);
    // The length test comes first: it makes the fixed header positions below valid to read. It
    // also runs after the metadata is cut off, so a SAUCE record cannot count as header bytes.
    if (bytes.size() < kHeaderBytes || bytes.substr(0, 5) != std::string_view("XBIN\x1a", 5)) {
        log.error("Not an XBin file (no \"XBIN\" header): " + fileName, kXBinImportContext);
        return false;
    }
    const std::uint64_t width = byteAt(bytes, 5) | byteAt(bytes, 6) << 8;
    const std::uint64_t height = byteAt(bytes, 7) | byteAt(bytes, 8) << 8;
    const int fontHeight = static_cast<int>(byteAt(bytes, 9));
    const unsigned flags = byteAt(bytes, 10);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width == 0 || height == 0) {
        log.error("XBin picture without cells: " + fileName + " (" + size + ")", kXBinImportContext);
        return false;
    }
    // The size has to be checked before the CellImage below is created, since its cells are
    // allocated from these two numbers and not from the file's length.
    if (width > static_cast<std::uint64_t>(kMaxImageSide) || height > static_cast<std::uint64_t>(kMaxImageSide)) {
        log.error("XBin picture larger than the largest image: " + fileName + " (" + size + ", at most " +
                      std::to_string(kMaxImageSide) + "x" + std::to_string(kMaxImageSide) + ")",
                  kXBinImportContext);
        return false;
    }
    Attributes attributes;
    attributes.ice = (flags & kFlagNonBlink) != 0;
    attributes.wide = (flags & kFlag512) != 0;
    std::uint64_t at = kHeaderBytes;
    if ((flags & kFlagPalette) != 0) {
        if (bytes.size() < at + kPaletteBytes) {
            log.error("XBin palette cut short: " + fileName + " (" + std::to_string(bytes.size()) + " bytes)",
                      kXBinImportContext);
            return false;
        }
        for (std::size_t i = 0; i < 16; ++i) {
            const auto ch = [&](std::size_t k) {
                // sixBitTo8() expects 0 to 63; a stored 64 would otherwise become 260, beyond a
                // colour channel.
                return sixBitTo8(static_cast<int>(std::min(byteAt(bytes, at + 3 * i + k), 63u)));
            };
            attributes.palette[i] = XColor(ch(0), ch(1), ch(2));
        }
        at += kPaletteBytes;
    }
    XBinFont font;
    // The height byte matters only when a font follows; without the flag any value is accepted.
    if ((flags & kFlagFont) != 0) {
        if (fontHeight < 1 || fontHeight > kMaxFontHeight) {
            log.error("XBin font height out of range: " + fileName + " (" + std::to_string(fontHeight) +
                          ", 1 to " + std::to_string(kMaxFontHeight) + ")",
                      kXBinImportContext);
            return false;
        }
        font.height = fontHeight;
        font.glyphs = attributes.wide ? 512 : 256;
        // Each glyph row is one byte, 8 pixels: 256 glyphs of height 16 take 4096 bytes, 512 take
        // 8192.
        const std::uint64_t fontBytes = static_cast<std::uint64_t>(font.glyphs) * static_cast<std::uint64_t>(fontHeight);
        if (bytes.size() < at + fontBytes) {
            // The subtraction cannot wrap: the header and palette checks have already shown that
            // `at` is no larger than the file.
            log.error("XBin font cut short: " + fileName + " (" + std::to_string(bytes.size() - at) + " of " +
                          std::to_string(fontBytes) + " bytes)",
                      kXBinImportContext);
            return false;
        }
        font.rows.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + fontBytes));
        at += fontBytes;
    }
    // Cells the file does not hold are spaces in the attribute 0, as a screen cleared to it.
    CellImage image(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), attributes.cell(32, 0));
    // `at` may equal the file's length here; then no cell is filled and the import still succeeds,
    // with a blank picture and the warning below.
    const std::uint64_t filled =
        readCells(bytes, static_cast<std::size_t>(at), (flags & kFlagCompress) != 0, attributes, image);
    if (filled < image.cells.size()) {
        log.warning("XBin cells cut short: " + fileName + " (" + std::to_string(filled) + " of " +
                        std::to_string(image.cells.size()) + " cells, the rest left blank)",
                    kXBinImportContext);
    }
    // This has to happen before the image is moved out on the next line. Glyph numbers can reach
    // 511 here, or 255 without the 512-glyph flag.
    out.outOfRangeGlyphs = spaceOutOfRangeGlyphs(image, glyphCount);
    out.image = std::move(image);
    out.iceColors = attributes.ice;
    out.font = std::move(font);
    return true;
}

// A height of 0 stands for no font. parseXBin() does not call this itself, so reporting the unused
// font is left to its caller.
void warnEmbeddedFont(const XBinFont& font, const std::string& fileName, const char* context) {
    if (font.height == 0) return;
    VOK::log().warning("Image \"" + fileName + "\" carries its own font (" + std::to_string(font.glyphs) +
                           " glyphs of 8x" + std::to_string(font.height) +
                           "), which is not used: the cells keep their glyph numbers in the font sets",
                       context);
}

// Needs image.cells to hold width * height cells, row after row. Loss of colour is logged and
// never stops the export.
std::string encodeXBin(const CellImage& image, const char* context, bool withSauce) {
    std::vector<XColor> uses;
    uses.reserve(image.cells.size() * 2);
    for (const CellImageCell& c : image.cells) {
        uses.push_back(c.fore);
        uses.push_back(c.back);
    }
    const std::vector<ColorCount> counted = countColors(uses);
    // Only exact matches count. A standard image keeps the PC table in its usual order, so its
    // attribute bytes have their customary meaning.
    const bool standard = std::all_of(counted.begin(), counted.end(), [](const ColorCount& c) {
        return std::find(kPcColors.begin(), kPcColors.end(), c.color) != kPcColors.end();
    });
    std::array<XColor, 16> palette = kPcColors;
    if (!standard) {
        const std::vector<XColor> chosen = reducedPalette(counted, palette.size());
        // At most 16 colours were asked for, so they fit the array. If there are fewer, say three,
        // they take entries 0 to 2 and the rest stay PC colours.
        std::copy(chosen.begin(), chosen.end(), palette.begin());
        if (counted.size() > palette.size()) {
            VOK::log().warning("Image \"" + image.name + "\" has " + std::to_string(counted.size()) +
                                   " colours, more than the 16 of an XBin palette: each cell takes the nearest of 16",
                               context);
        }
    }
    // Counts the entries that do not survive the way to 6 bits and back: 170 becomes 42 and
    // returns as 170, but 100 becomes 25 and returns as 101. The PC colours all survive, so a
    // standard image gives no warning.
    const auto rounded = std::count_if(palette.begin(), palette.end(), [](const XColor& c) {
        const auto same = [](int v) { return sixBitTo8(eightBitTo6(v)) == v; };
        return !same(c.r) || !same(c.g) || !same(c.b);
    });
    if (rounded > 0) {
        VOK::log().warning("Image \"" + image.name + "\": " + std::to_string(rounded) +
                               " palette colours rounded to the 6 bits a channel of an XBin palette",
                           context);
    }
    // Remembers the answer for each colour, so the palette is searched once per distinct colour
    // and not twice per cell.
    std::unordered_map<std::uint32_t, unsigned char> indexOf;
    const auto index = [&](const XColor& c) {
        const auto [it, added] = indexOf.try_emplace(c.packed(), 0);
        if (added) it->second = static_cast<unsigned char>(nearestColorIndex(c, palette));
        return it->second;
    };
    bool ice = false;
    std::vector<Cell2> cells(image.cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CellImageCell& c = image.cells[i];
        const unsigned char back = index(c.back);
        // One back colour in the upper half is enough to need the non-blink flag for the whole
        // file; without it a reader would take back 9 as 1. The header is therefore written only
        // after this loop.
        ice = ice || back >= 8;
        cells[i] = Cell2{static_cast<unsigned char>(c.glyph & 0xFF), static_cast<unsigned char>(index(c.fore) | back << 4)};
    }

    std::string out("XBIN\x1a", 5);
    putLe16(out, static_cast<std::uint32_t>(image.width));
    putLe16(out, static_cast<std::uint32_t>(image.height));
    // The header has a height byte even though no font is written and the font flag stays off.
    out += static_cast<char>(kDefaultFontHeight);
    out += static_cast<char>(kFlagPalette | kFlagCompress | (ice ? kFlagNonBlink : 0));
    for (const XColor& c : palette) {
        out += static_cast<char>(eightBitTo6(c.r));
        out += static_cast<char>(eightBitTo6(c.g));
        out += static_cast<char>(eightBitTo6(c.b));
    }
    std::vector<Cell2> row;
    for (std::int32_t y = 0; y < image.height; ++y) {
        const auto from = cells.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
        // Each row is packed on its own, so no run written here crosses the end of a row.
        row.assign(from, from + image.width);
        compressRow(row, out);
    }
    if (!withSauce) return out;
    // The record goes after the finished picture. encodeSauce() fills in the file size and cuts a
    // long title, and the data type must be set because a new record defaults to character data.
    SauceRecord record;
    record.title = image.name;
    record.dataType = kSauceDataXBin;
    record.fileType = 0;
    return encodeSauce(out, record);
}
