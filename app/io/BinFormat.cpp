#include "app/io/BinFormat.h"

#include <algorithm>
#include <unordered_map>

#include "app/document/ImageCells.h"
#include "app/io/TextModeColors.h"
#include "engine/JLog.h"

bool parseBin(std::string_view cells, std::int64_t width, const std::string& fileName, int glyphCount,
              BinImport& out) {
    JLog& log = VOK::log();
    if (cells.size() > kMaxBinBytes) {
        log.error("File too large to import: " + fileName + " (" + std::to_string(cells.size()) + " bytes, at most " +
                      std::to_string(kMaxBinBytes) + ")",
                  kBinImportContext);
        return false;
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
    const std::uint64_t height = (count + w - 1) / w;
    if (height > static_cast<std::uint64_t>(kMaxImageSide)) {
        log.error("BIN picture taller than the largest image: " + fileName + " (" + std::to_string(height) +
                      " rows of " + std::to_string(width) + ", at most " + std::to_string(kMaxImageSide) + ")",
                  kBinImportContext);
        return false;
    }
    CellImage image(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                    CellImageCell{32, colorBlack, colorBlack});
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto attribute = static_cast<unsigned char>(cells[2 * i + 1]);
        CellImageCell& c = image.cells[static_cast<std::size_t>(i)];
        c.glyph = static_cast<unsigned char>(cells[2 * i]);
        c.fore = kPcColors[attribute & 15u];
        c.back = kPcColors[attribute >> 4];
    }
    out.outOfRangeGlyphs = spaceOutOfRangeGlyphs(image, glyphCount);
    out.image = std::move(image);
    return true;
}

std::string encodeBin(const CellImage& image, const char* context) {
    std::unordered_map<std::uint32_t, unsigned char> indexOf;
    std::uint64_t inexact = 0;
    const auto index = [&](const XColor& c) {
        const auto [it, added] = indexOf.try_emplace(c.packed(), 0);
        if (added) {
            it->second = static_cast<unsigned char>(nearestColorIndex(c, kPcColors));
            if (kPcColors[it->second] != c) ++inexact;
        }
        return it->second;
    };
    std::string out;
    out.reserve(image.cells.size() * 2);
    for (const CellImageCell& c : image.cells) {
        out += static_cast<char>(c.glyph & 0xFF);
        out += static_cast<char>(index(c.fore) | index(c.back) << 4);
    }
    if (inexact > 0) {
        VOK::log().warning("Image \"" + image.name + "\" has " + std::to_string(inexact) +
                               " colours outside the 16 of a BIN file: each takes the nearest of them",
                           context);
    }
    return out;
}
