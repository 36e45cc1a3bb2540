/*
 * Turns a picture into XPM text in two passes: the first gives each pixel an index into a list of
 * distinct colours, the second writes the colour table and then one string of keys per row. The
 * colour list, the key list and the pixel indexes share the same numbering, so their order must
 * not change between the passes. exportXpm() renders and converts through xpmOfImage(), which
 * calls xpmOf(), and writes a file only when neither step refused.
 */
#include "app/io/XpmExport.h"

#include <vector>

#include "app/io/PngExport.h"
#include "engine/JLog.h"
#include "engine/XSurface.h"

namespace {

constexpr char kContext[] = "CArt::exportXpm()";

// Packs red into the low byte, green above it and blue on top: the bytes 255, 128, 0 give 33023
// (0x0080FF). The colour table in xpmOf() unpacks in the same order, so both must change together.
std::uint32_t pixelAt(const std::uint8_t* row, int x) {
    const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16;
}

// One key per colour: single printable characters without the two quotes while they last, otherwise
// pairs taken from blocks of four characters.
std::vector<std::string> colorKeys(std::size_t count) {
    std::vector<std::string> keys;
    keys.reserve(count);
    // Codes 32 to 126 are 95 characters, and leaving out the two quotes makes 93. This limit must
    // equal the one that sets keyWidth in xpmOf(), or the header would announce the wrong key
    // length.
    if (count <= 93) {
        int k = 32;
        for (std::size_t i = 0; i < count; ++i) {
            if (k == 34 || k == 39) ++k;
            keys.emplace_back(1, static_cast<char>(k));
            ++k;
        }
        return keys;
    }
    int block = 40;
    int j = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // A block of four characters yields 4 x 4 = 16 pairs, and blocks share no character, so no
        // pair repeats. Colour 21 is in the second block (44) with j = 5, which gives 45 and 45,
        // "--". The 336 colours allowed use 21 blocks, ending at character 123.
        if (j == 16) {
            block += 4;
            j = 0;
        }
        keys.push_back({static_cast<char>(block + j / 4), static_cast<char>(block + j % 4)});
        ++j;
    }
    return keys;
}

}  // namespace

ExportText xpmOf(const std::uint8_t* pixels, int width, int height, std::size_t pitch) {
    ExportText result;
    // Colour list in order of first appearance, and each pixel's index into it. The previous pixel's
    // index is reused while the colour stays, so the list is searched only where the colour changes.
    std::vector<std::uint32_t> colors;
    std::vector<std::uint16_t> indexes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::size_t at = 0;
    std::uint32_t previous = 0;
    std::uint16_t previousIndex = 0;
    for (int y = 0; y < height; ++y) {
        // Rows are found through pitch, not width * 3, because a surface may pad its rows.
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t value = pixelAt(row, x);
            // The empty() test is needed because previous starts at 0, which is also the value of
            // black: without it a picture starting with black would index a colour that was never
            // listed.
            if (colors.empty() || value != previous) {
                std::size_t i = 0;
                while (i < colors.size() && colors[i] != value) ++i;
                if (i == colors.size()) {
                    // Reached only for a colour not yet in the list, so exactly 336 colours pass
                    // and the 337th refuses. Nothing has been written to result.bytes by then, so
                    // a refusal carries no partial file.
                    if (colors.size() == kMaxXpmColors) {
                        result.refusal = "Aborted export, color count exceeds " + std::to_string(kMaxXpmColors);
                        return result;
                    }
                    colors.push_back(value);
                }
                previous = value;
                previousIndex = static_cast<std::uint16_t>(i);
            }
            indexes[at++] = previousIndex;
        }
    }

    const std::vector<std::string> keys = colorKeys(colors.size());
    const std::size_t keyWidth = colors.size() <= 93 ? 1 : 2;
    std::string& out = result.bytes;
    // Five bytes a row cover the CR LF, two quotes and comma; a colour line takes at most 17 of
    // its 20. This is only an estimate to avoid reallocations, the string still grows if needed.
    out.reserve(indexes.size() * keyWidth + static_cast<std::size_t>(height) * 5 + colors.size() * 20 + 128);
    out += "/* XPM */\r\nstatic char *xpm[] = {\r\n/* columns rows colors chars-per-pixel */\r\n\"";
    appendNumber(out, width);
    out += ' ';
    appendNumber(out, height);
    out += ' ';
    appendNumber(out, static_cast<long long>(colors.size()));
    out += ' ';
    appendNumber(out, static_cast<long long>(keyWidth));
    out += "\",\r\n/* colors */\r\n";
    for (std::size_t i = 0; i < colors.size(); ++i) {
        out += '"';
        out += keys[i];
        out += " c ";
        appendHexColor(out, XColor(static_cast<int>(colors[i] & 0xFF), static_cast<int>((colors[i] >> 8) & 0xFF),
                                   static_cast<int>(colors[i] >> 16)));
        out += "\",\r\n";
    }
    // No line break here, since each row begins with its own.
    out += "/* pixels */";
    at = 0;
    for (int y = 0; y < height; ++y) {
        out += "\r\n\"";
        for (int x = 0; x < width; ++x) out += keys[indexes[at++]];
        out += y + 1 < height ? "\"," : "\"";
    }
    out += "\r\n};";
    return result;
}

ExportText xpmOfImage(const CellImage& image) {
    XSurface surface;
    if (!renderCellImage(image, false, surface)) {
        ExportText refused;
        refused.refusal = std::string("Unable to render the picture (") + SDL_GetError() + ")";
        return refused;
    }
    SDL_Surface* s = surface.get();
    // Some SDL surfaces have valid pixels only while locked. The flag remembers whether a lock was
    // really taken, so that the unlock below matches it.
    const bool locked = SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0;
    ExportText xpm = xpmOf(static_cast<const std::uint8_t*>(s->pixels), s->w, s->h,
                           static_cast<std::size_t>(s->pitch));
    if (locked) SDL_UnlockSurface(s);
    return xpm;
}

bool exportXpm(const CellImage& image, const std::string& base, const ExportMessage& message) {
    const std::string fileName = base + ".xpm";
    const ExportText xpm = xpmOfImage(image);
    if (!xpm.ok()) {
        VOK::log().error(xpm.refusal, kContext);
        // The callback may be empty, so it is tested first; the log gets the refusal either way.
        if (message) message(xpm.refusal);
        return false;
    }
    return writeExportFile(fileName, xpm.bytes, kContext, message);
}
