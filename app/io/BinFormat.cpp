/*
 * Turns pairs of glyph and attribute bytes into a grid of cells and back. Reading settles the
 * width first, taking it from a SAUCE record that states one, then derives the height, checks
 * both, and only then allocates the grid. Writing maps colours to indices of kPcColors, the same
 * table reading looks them up in, and appends a record when asked or when the width has to be
 * told.
 */
#include "app/io/BinFormat.h"

#include <algorithm>
#include <unordered_map>

#include "app/document/ImageCells.h"
#include "app/io/Sauce.h"
#include "app/io/TextModeColors.h"
#include "engine/JLog.h"

namespace {

// The record's file type is one byte counting pairs of columns, so 510 cells is the widest row it
// can state.
constexpr std::int32_t kMaxSauceWidth = 2 * 255;

}  // namespace

bool parseBin(std::string_view bytes, std::int64_t width, const std::string& fileName, int glyphCount,
              BinImport& out) {
    JLog& log = VOK::log();
    if (bytes.size() > kMaxBinBytes) {
        log.error("File too large to import: " + fileName + " (" + std::to_string(bytes.size()) + " bytes, at most " +
                      std::to_string(kMaxBinBytes) + ")",
                  kBinImportContext);
        return false;
    }
    std::string_view cells = bytes;
    if (const auto sauce = parseSauce(bytes)) {
        cells = bytes.substr(0, sauce->contentLength);
        // Overrides the caller's width: a file type of 40 means 80 cells. Zero states no width and
        // leaves the caller's in force.
        if (sauce->record.dataType == kSauceDataBinaryText && sauce->record.fileType > 0) {
            width = 2 * static_cast<std::int64_t>(sauce->record.fileType);
        }
    }
    if (width < 1 || width > kMaxImageSide) {
        log.error("BIN width out of range: " + fileName + " (" + std::to_string(width) + " cells, 1 to " +
                      std::to_string(kMaxImageSide) + ")",
                  kBinImportContext);
        return false;
    }
    const std::uint64_t count = cells.size() / 2;
    if (count == 0) {
        log.error("File empty, ignoring: " + fileName, kBinImportContext);
        return false;
    }
    const std::uint64_t w = static_cast<std::uint64_t>(width);
    // Rounds up so that a partly filled last row counts: 170 cells at width 160 give (170 + 159) /
    // 160 = 2 rows.
    const std::uint64_t height = (count + w - 1) / w;
    if (height > static_cast<std::uint64_t>(kMaxImageSide)) {
        log.error("BIN picture taller than the largest image: " + fileName + " (" + std::to_string(height) +
                      " rows of " + std::to_string(width) + ", at most " + std::to_string(kMaxImageSide) + ")",
                  kBinImportContext);
        return false;
    }
    CellImage image(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                    CellImageCell{32, colorBlack, colorBlack});
    // File order equals the grid's storage order, so i indexes both; cells past count keep the
    // blank fill.
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto attribute = static_cast<unsigned char>(cells[2 * i + 1]);
        CellImageCell& c = image.cells[static_cast<std::size_t>(i)];
        c.glyph = static_cast<unsigned char>(cells[2 * i]);
        c.fore = kPcColors[attribute & 15u];
        c.back = kPcColors[attribute >> 4];
    }
    // `out` is first touched here, so a refused file leaves it unchanged.
    out.outOfRangeGlyphs = spaceOutOfRangeGlyphs(image, glyphCount);
    out.image = std::move(image);
    return true;
}

std::string encodeBin(const CellImage& image, const char* context, bool withSauce) {
    std::unordered_map<std::uint32_t, unsigned char> indexOf;
    std::uint64_t inexact = 0;
    // Caching by packed colour runs the search once per distinct colour, and makes inexact a count
    // of colours, not of cells.
    const auto index = [&](const XColor& c) {
        const auto [it, added] = indexOf.try_emplace(c.packed(), 0);
        if (added) {
            it->second = static_cast<unsigned char>(nearestColorIndex(c, kPcColors));
            if (kPcColors[it->second] != c) ++inexact;
        }
        return it->second;
    };
    const bool sauce = withSauce || image.width != kBinDefaultWidth;
    // An odd width has no whole number of pairs, so 161 cells are written as 162, file type 81.
    // Above 510 no record could state the width, so padding would gain nothing.
    const bool padded = sauce && image.width % 2 != 0 && image.width < kMaxSauceWidth;
    std::string out;
    out.reserve((static_cast<std::size_t>(image.width) + 1) * static_cast<std::size_t>(image.height) * 2 + 256);
    for (std::int32_t y = 0; y < image.height; ++y) {
        for (std::int32_t x = 0; x < image.width; ++x) {
            const CellImageCell& c = image.at(x, y);
            out += static_cast<char>(c.glyph & 0xFF);
            out += static_cast<char>(index(c.fore) | index(c.back) << 4);
        }
        // The explicit length keeps the NUL attribute (index 0 for both colours), which a plain C
        // string would drop.
        if (padded) out += std::string(" \0", 2);
    }
    if (inexact > 0) {
        VOK::log().warning("Image \"" + image.name + "\" has " + std::to_string(inexact) +
                               " colours outside the 16 of a BIN file: each takes the nearest of them",
                           context);
    }
    if (!sauce) return out;
    if (padded || image.width > kMaxSauceWidth) {
        VOK::log().warning("Image \"" + image.name + "\" is " + std::to_string(image.width) +
                               " cells wide, which a BIN file cannot say: " +
                               (padded ? "written with a blank column more" : "written without its width"),
                           context);
    }
    SauceRecord record;
    record.title = image.name;
    record.dataType = kSauceDataBinaryText;
    record.fileType = static_cast<std::uint8_t>(std::min<std::int32_t>((image.width + 1) / 2, 255));
    // Zero makes parseBin() fall back on its caller's width instead of reading rows of 510.
    if (image.width > kMaxSauceWidth) record.fileType = 0;
    record.setIceColors(true);
    return encodeSauce(out, record);
}
