/*
 * Turns pixels into XPM text along two routes that share the packed pixel value and the key
 * scheme. xpmOf() works on pixels already in memory and keeps an index per pixel, while
 * streamXpm() renders the cells twice and looks each pixel up again in the second pass.
 * xpmOfImage() and exportXpm() both sit on streamXpm() and differ in the sink: one appends to a
 * string, the other writes to an AtomicFile. Header, colour table and row layout are spelled out
 * in both routes, so a change to one must be made in the other. All working state is local to a
 * call.
 */
#include "app/io/XpmExport.h"

#include <cerrno>
#include <vector>

#include "app/io/PngExport.h"
#include "engine/AtomicFile.h"
#include "engine/XConsole.h"
#include "engine/JLog.h"
#include "engine/XSurface.h"

namespace {

constexpr char kContext[] = "CArt::exportXpm()";

// Packs red into the low byte, green into the next and blue above it: 255, 128, 0 becomes
// 0x0080FF. The colour tables unpack with the same shifts, so the two must change together.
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
    // Codes 32 to 126 are 95 characters, and leaving out 34 and 39 gives 93. The key width is
    // worked out separately by the callers from this same limit.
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
        // A block of four characters gives 4 x 4 = 16 pairs. Key 17 is the second of the block at
        // 44, so it is the characters 44 and 45. The largest table, 336 colours, fills 21 blocks
        // and ends with the block 120 to 123, still printable.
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
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t value = pixelAt(row, x);
            // The empty test is needed for the first pixel: previous starts at 0, which is also
            // the value of black, so a picture beginning with black would otherwise never enter it
            // in the list.
            if (colors.empty() || value != previous) {
                std::size_t i = 0;
                while (i < colors.size() && colors[i] != value) ++i;
                if (i == colors.size()) {
                    // Checked before the push, so exactly kMaxXpmColors colours pass and the next
                    // new one is refused. No text has been built yet, so bytes stays empty.
                    if (colors.size() == kMaxXpmColors) {
                        result.refusal =
                            "Aborted export, color count exceeds " + std::to_string(kMaxXpmColors);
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
    // The 5 bytes per row are the line end, the two quotes and the comma.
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
        appendHexColor(out,
                       XColor(static_cast<int>(colors[i] & 0xFF), static_cast<int>((colors[i] >> 8) & 0xFF),
                              static_cast<int>(colors[i] >> 16)));
        out += "\",\r\n";
    }
    out += "/* pixels */";
    at = 0;
    for (int y = 0; y < height; ++y) {
        out += "\r\n\"";
        for (int x = 0; x < width; ++x) out += keys[indexes[at++]];
        // The last row takes no comma, as it ends the array.
        out += y + 1 < height ? "\"," : "\"";
    }
    out += "\r\n};";
    return result;
}

namespace {

// The colours of a picture in order of first appearance, as xpmOf lists them; false past kMaxXpmColors.
class ColorList {
public:
    bool add(std::uint32_t value) {
        if (!colors.empty() && value == previous_) return true;
        previous_ = value;
        std::size_t i = 0;
        while (i < colors.size() && colors[i] != value) ++i;
        previousIndex_ = i;
        if (i < colors.size()) return true;
        // previous_ already holds the refused value here, so a second add() of it would return
        // true. The caller must stop at the first false.
        if (colors.size() == kMaxXpmColors) return false;
        colors.push_back(value);
        return true;
    }
    // Never adds: a value not in the list yields colors.size(), which is no valid key index. It
    // relies on the second pass producing only colours that the first one saw.
    std::size_t indexOf(std::uint32_t value) {
        if (value == previous_ && !colors.empty()) return previousIndex_;
        previous_ = value;
        std::size_t i = 0;
        while (i < colors.size() && colors[i] != value) ++i;
        previousIndex_ = i;
        return i;
    }
    std::vector<std::uint32_t> colors;

private:
    std::uint32_t previous_ = 0;
    std::size_t previousIndex_ = 0;
};

// Text gathered before it is handed to the sink. It is tested after whole rows, so a piece can
// exceed it by part of a row.
constexpr std::size_t kFlushBytes = 1u << 20;

}  // namespace

bool streamXpm(const CellImage& image, const XpmSink& sink, std::string& failure, int fontSlot) {
    const XConsole::PictureSize size = XConsole::pictureSize(image.width, image.height, fontSlot);
    const auto width = static_cast<int>(size.width);
    const auto height = static_cast<int>(size.height);
    // The colour table comes before the pixels: a first pass renders the picture for its colours only,
    // a second one writes the rows.
    ColorList list;
    bool tooMany = false;
    const bool counted = renderRows(
        image, false, fontSlot,
        [&](const std::uint8_t* row) {
            for (int x = 0; x < width; ++x) {
                if (!list.add(pixelAt(row, x))) {
                    tooMany = true;
                    return false;
                }
            }
            return true;
        },
        failure);
    // Tested before counted, because the callback's own stop must be reported as the colour
    // refusal and not as a rendering failure.
    if (tooMany) {
        failure = "Aborted export, color count exceeds " + std::to_string(kMaxXpmColors);
        return false;
    }
    if (!counted) return false;
    const std::vector<std::string> keys = colorKeys(list.colors.size());
    const std::size_t keyWidth = list.colors.size() <= 93 ? 1 : 2;
    std::string out;
    // A row is begun only while out is below kFlushBytes, so this room for one more row, its
    // quotes and line end spares the buffer from growing.
    out.reserve(kFlushBytes + static_cast<std::size_t>(width) * keyWidth + 16);
    out += "/* XPM */\r\nstatic char *xpm[] = {\r\n/* columns rows colors chars-per-pixel */\r\n\"";
    appendNumber(out, width);
    out += ' ';
    appendNumber(out, height);
    out += ' ';
    appendNumber(out, static_cast<long long>(list.colors.size()));
    out += ' ';
    appendNumber(out, static_cast<long long>(keyWidth));
    out += "\",\r\n/* colors */\r\n";
    for (std::size_t i = 0; i < list.colors.size(); ++i) {
        const std::uint32_t c = list.colors[i];
        out += '"';
        out += keys[i];
        out += " c ";
        appendHexColor(out, XColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                   static_cast<int>(c >> 16)));
        out += "\",\r\n";
    }
    out += "/* pixels */";
    int y = 0;
    bool sinkFailed = false;
    const bool written = renderRows(
        image, false, fontSlot,
        [&](const std::uint8_t* row) {
            out += "\r\n\"";
            for (int x = 0; x < width; ++x) out += keys[list.indexOf(pixelAt(row, x))];
            out += ++y < height ? "\"," : "\"";
            // Pictures whose text stays below the limit never get here; their whole text goes out
            // in the last sink call.
            if (out.size() >= kFlushBytes) {
                if (!sink(out)) {
                    sinkFailed = true;
                    return false;
                }
                out.clear();
            }
            return true;
        },
        failure);
    // As with the colours, the sink's failure is told apart from a rendering failure by its own
    // flag. Earlier pieces may already have been delivered, so on false the caller has to discard
    // what it received.
    if (sinkFailed) {
        failure = "the output could not be written";
        return false;
    }
    if (!written) return false;
    out += "\r\n};";
    if (!sink(out)) {
        failure = "the output could not be written";
        return false;
    }
    return true;
}

ExportText xpmOfImage(const CellImage& image) {
    ExportText xpm;
    std::string failure;
    if (!streamXpm(
            image,
            [&xpm](std::string_view bytes) {
                xpm.bytes.append(bytes);
                return true;
            },
            failure)) {
        // Drops any pieces gathered before a failure, so a refusal never comes with half a
        // picture. The colour refusal is recognised by its opening words and passed on unchanged;
        // changing that text in streamXpm() would get it wrapped as a rendering error.
        xpm.bytes.clear();
        xpm.refusal = failure.rfind("Aborted export", 0) == 0 ? failure : "Unable to render the picture (" + failure + ")";
    }
    return xpm;
}

bool exportXpm(const CellImage& image, const std::string& base, const ExportMessage& message) {
    const std::string fileName = base + ".xpm";
    if (refuseTooLarge(image, false, fileName, kContext, message, kArtFontSlot, false)) return false;
    AtomicFile file(fileName);
    if (!openExportFile(file, fileName, kContext, message)) return false;
    std::string failure;
    // Two kinds of failure part here. With file.failure() empty the picture itself was refused,
    // and this branch reports it. When a write failed, the file holds its own reason and control
    // goes on to finishExportFile(), as it does after success.
    if (!streamXpm(image, [&file](std::string_view bytes) { return file.write(bytes); }, failure) &&
        file.failure().empty()) {
        // A refusal of the picture (too many colours, no surface) writes no file at all.
        file.fail(failure, EINVAL);
        VOK::log().error(failure, kContext);
        if (message) message(failure);
        return false;
    }
    return finishExportFile(file, fileName, kContext, message);
}
