/*
 * Converts text files and PNG pictures from the images folder into single-layer .vl files.
 * txt2vl() and png2vl() each derive the two paths from a name, read the source whole, build a
 * CellImage and write it through writeImage(). Sizes are checked before the grid is allocated, and
 * a refusal at any step leads to a false result without reaching the write. Error details travel
 * through the log: both commands note the message count at their start, and reportFailure() looks
 * from there for the text to hand back.
 */
#include "app/io/Conversions.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "app/document/VlFormat.h"
#include "app/io/SourceFile.h"
#include "engine/JLog.h"
#include "engine/PngReader.h"
#include "engine/TextData.h"

namespace {

const char* const kFolder = "images/";
const char* const kTextContext = "txt2vl()";
const char* const kPngContext = "png2vl()";
// Stands for a cell of two or more colours when patterns are not told apart, and for the patterns
// left over once patternGlyphs() is used up.
constexpr std::int32_t kUnknownGlyph = 63;  // "?"
constexpr std::int32_t kCommonGlyph = 46;   // "."

// The names of a conversion: the source always carries the extension, the output is the name without
// its first occurrence, plus ".vl".
struct ConversionNames {
    std::string source;
    std::string output;
};

// With ".txt", both "a" and "a.txt" give source "a.txt" and output "a.vl". The match may lie
// anywhere in the name: "a.txt.bak" stays the source and its output is "a.bak.vl".
ConversionNames conversionNames(const std::string& name, const std::string& extension) {
    ConversionNames names{name, name};
    const auto at = name.find(extension);
    if (at != std::string::npos) {
        names.output.erase(at, extension.size());
    } else {
        names.source += extension;
    }
    names.output += ".vl";
    return names;
}

// The last ERROR logged since message `from`, in the form the log shows it.
void reportFailure(std::size_t from, std::string* failure) {
    // A caller that passes null only wants the bool.
    if (failure == nullptr) return;
    JLog& log = VOK::log();
    // Walks backwards so that the latest error wins, and stops at `from` so that errors of earlier
    // commands are not reported. Without an error in that range the caller's string stays as it
    // was.
    for (std::size_t i = log.count(); i > from; --i) {
        if (log.message(i - 1).level == JLog::ERROR) {
            *failure = "ERROR: " + log.message(i - 1).text;
            return;
        }
    }
}

// An image counts at least one cell per row, so a file of nothing but line ends is bounded too.
// A result the editor could not open is refused before anything is written: more than kMaxImageSide
// cells on a side, or more than kMaxConvertedCells in all.
bool tooManyCells(std::int64_t w, std::int64_t h, const std::string& path, const char* context) {
    // Bounding the sides first also keeps the product below small enough for 64 bits.
    if (w > kMaxImageSide || h > kMaxImageSide) {
        VOK::log().error("Image too large to convert: " + path + " (" + std::to_string(w) + "x" +
                             std::to_string(h) + " cells, at most " + std::to_string(kMaxImageSide) +
                             " a side)",
                         context);
        return true;
    }
    // A width of 0 would make the product 0 for any height; counted as 1, a 0 x 500 image weighs
    // 500.
    const auto counted = static_cast<std::uint64_t>(std::max<std::int64_t>(w, 1));
    if (counted * static_cast<std::uint64_t>(h) <= kMaxConvertedCells) return false;
    VOK::log().error("Image too large to convert: " + path + " (" + std::to_string(w) + "x" +
                         std::to_string(h) + " cells, at most " + std::to_string(kMaxConvertedCells) + ")",
                     context);
    return true;
}

bool writeImage(const CellImage& image, const std::string& path, const char* context) {
    const std::vector<ImageLayer> layers{layerOf(image)};
    return writeVlFile(path, layers, context);
}

// Width and height from a PNG header, read before decoding so that a forged size allocates nothing.
bool pngHeaderSize(const std::string& bytes, std::uint64_t& w, std::uint64_t& h) {
    // A PNG starts with this signature, then the first chunk's length (bytes 8 to 11), its type
    // "IHDR" (12 to 15), the width (16 to 19) and the height (20 to 23), hence the minimum of 24
    // bytes.
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 24 || bytes.compare(0, 8, reinterpret_cast<const char*>(kSignature), 8) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0) {
        return false;
    }
    // Big-endian: the bytes 0, 0, 1, 0 give 256. The cast to unsigned char keeps bytes from 128 up
    // from being sign-extended into the upper bits.
    const auto be32 = [&bytes](std::size_t at) {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    w = be32(16);
    h = be32(20);
    return true;
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The decoded picture as 24-bit pixels. A picture with transparency is blitted once onto a surface
// without alpha (so translucent pixels are laid on black, and fully transparent ones are black).
bool decodePng(const std::string& bytes, const std::string& path, PixelPicture& picture) {
    PngPixels decoded;
    std::string reason;
    if (!readPng(bytes, kMaxPngPixels, kMaxPngSide, decoded, reason)) {
        VOK::log().error("Unable to decode " + path + " as PNG (" + reason + ")", kPngContext);
        return false;
    }
    const auto w = static_cast<int>(decoded.width);
    const auto h = static_cast<int>(decoded.height);
    const std::uint8_t* base = decoded.rgba.data();
    // Defaults for an opaque picture: its four-byte pixels are read in place and the copy loop
    // skips the alpha byte. The transparent case below replaces base, pitch and step together.
    int pitch = w * 4;
    int step = 4;
    // Declared outside the branch because base may point into this surface until the copy loop is
    // done.
    SurfacePtr rgb;
    if (decoded.alpha) {
        // This surface borrows the pixels of `decoded` without copying them, so `decoded` has to
        // outlive it.
        SurfacePtr rgba(SDL_CreateRGBSurfaceWithFormatFrom(decoded.rgba.data(), w, h, 32, pitch,
                                                           SDL_PIXELFORMAT_RGBA32));
        // SDL clears the pixels of a new surface to zero, which is the black that translucent
        // pixels blend with: a half-transparent 200 comes out near 100.
        rgb.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24));
        if (!rgba || !rgb || SDL_SetSurfaceBlendMode(rgba.get(), SDL_BLENDMODE_BLEND) != 0 ||
            SDL_BlitSurface(rgba.get(), nullptr, rgb.get(), nullptr) != 0) {
            VOK::log().error("Unable to convert " + path + " to 24-bit pixels (" + SDL_GetError() + ")",
                             kPngContext);
            return false;
        }
        base = static_cast<const std::uint8_t*>(rgb->pixels);
        pitch = rgb->pitch;
        step = 3;
    }
    picture.width = w;
    picture.height = h;
    picture.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        // Rows are found by pitch, not by width * step, since SDL may pad the rows of a 24-bit
        // surface.
        const std::uint8_t* row = base + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(step) * x;
            picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                XColor(p[0], p[1], p[2]);
        }
    }
    return true;
}

// The glyphs distinct pixel patterns get, in order of first appearance.
std::vector<std::int32_t> patternGlyphs() {
    std::vector<std::int32_t> glyphs;
    for (std::int32_t g = 1; g <= 31; ++g) glyphs.push_back(g);
    for (std::int32_t g = 128; g <= 175; ++g) glyphs.push_back(g);
    for (std::int32_t g = 224; g <= 255; ++g) glyphs.push_back(g);
    return glyphs;
}

}  // namespace

// Each line becomes a row, black on white, with the byte value as glyph; shorter lines keep spaces
// to the right. A refused size returns an image of height 0, while a text of nothing but empty
// lines returns width 0 with its height set, and txt2vl() tells the two apart by that.
CellImage textToCells(std::string_view bytes, const std::string& sourceName) {
    // Two passes over the bytes: the size is known, and checked, before anything is allocated.
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t pos = 0;
    std::string_view line;
    while (nextLine(bytes, pos, line)) {
        width = std::max(width, line.size());
        ++height;
    }
    if (tooManyCells(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height), sourceName,
                     kTextContext)) {
        return CellImage();
    }
    CellImage image(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                    CellImageCell{32, colorBlack, colorWhite});
    pos = 0;
    for (std::int32_t y = 0; nextLine(bytes, pos, line); ++y) {
        for (std::size_t x = 0; x < line.size(); ++x) {
            // Without the unsigned cast, bytes from 128 up would turn into negative glyph numbers
            // where char is signed.
            const auto b = static_cast<unsigned char>(line[x]);
            if (b != ' ') image.at(static_cast<std::int32_t>(x), y).glyph = b;
        }
    }
    return image;
}

// Reads the size between the last underscore, the last "x" and the last dot: "font_8x16.png" gives
// 8 by 16. A name of another shape, such as "max_size.png" whose "x" precedes the underscore,
// quietly gives 1x1, which makes one cell of each pixel.
XPoint pngCellSize(const std::string& sourceName) {
    const auto underscore = sourceName.rfind('_');
    const auto cross = sourceName.rfind('x');
    const auto dot = sourceName.rfind('.');
    if (underscore == std::string::npos || cross == std::string::npos || dot == std::string::npos ||
        dot < underscore || dot < cross || cross < underscore) {
        return XPoint(1, 1);
    }
    const std::string wText = sourceName.substr(underscore + 1, cross - underscore - 1);
    const std::string hText = sourceName.substr(cross + 1, dot - cross - 1);
    const int w = toInt(wText);
    const int h = toInt(hText);
    if (w < 1 || h < 1) {
        VOK::log().warning("Cell size in file name \"" + sourceName + "\" is not a positive number (" +
                               wText + "x" + hText + "), using 1x1",
                           kPngContext);
        return XPoint(1, 1);
    }
    return XPoint(w, h);
}

// Expects cw and ch of at least 1 that divide the picture evenly, which pngToCells() checks. The
// top left pixel of a cell is its back colour and the first differing pixel, row by row, its fore
// colour. Without uniqueGlyphs a one-coloured cell stays a space; with it, every cell's glyph is
// chosen by its pattern.
CellImage pixelsToCells(const PixelPicture& picture, int cw, int ch, bool uniqueGlyphs) {
    const std::int32_t columns = picture.width / cw;
    const std::int32_t rows = picture.height / ch;
    CellImage image(columns, rows, CellImageCell{32, colorBlack, colorBlack});
    std::vector<std::int32_t> candidates = uniqueGlyphs ? patternGlyphs() : std::vector<std::int32_t>();
    std::vector<std::int64_t> counts(candidates.size(), 0);
    std::unordered_map<std::string, std::size_t> patterns;  // pattern -> position in order of appearance
    std::string pattern;
    const auto pixel = [&picture](std::int64_t x, std::int64_t y) -> const XColor& {
        return picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
    };
    // Columns are the outer loop, so patterns appear, and take their glyphs, from top to bottom
    // and then left to right.
    for (std::int32_t c = 0; c < columns; ++c) {
        for (std::int32_t r = 0; r < rows; ++r) {
            const std::int64_t left = static_cast<std::int64_t>(c) * cw;
            const std::int64_t top = static_cast<std::int64_t>(r) * ch;
            CellImageCell& cell = image.at(c, r);
            cell.back = pixel(left, top);
            bool found = false;
            if (uniqueGlyphs)
                pattern.assign(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch), '\0');
            for (int py = 0; py < ch; ++py) {
                for (int px = 0; px < cw; ++px) {
                    const XColor& color = pixel(left + px, top + py);
                    if (color == cell.back) continue;
                    if (!found) {
                        cell.fore = color;
                        cell.glyph = kUnknownGlyph;
                        found = true;
                        // The fore colour is all this mode needs; the second break, after the
                        // inner loop, leaves the remaining rows.
                        if (!uniqueGlyphs) break;
                    }
                    // Marks each pixel that is not the back colour, so a third colour counts like
                    // the fore colour. Two cells with the same shape in different colours share
                    // one pattern and thus one glyph.
                    pattern[static_cast<std::size_t>(py) * static_cast<std::size_t>(cw) +
                            static_cast<std::size_t>(px)] = 1;
                }
                if (found && !uniqueGlyphs) break;
            }
            if (!uniqueGlyphs) continue;
            // The size is taken before the insertion, so the first pattern gets position 0 and
            // glyph 1. The 112th finds 111 candidates and appends kUnknownGlyph, which keeps
            // candidates and counts as long as the positions need.
            auto [at, added] = patterns.try_emplace(pattern, patterns.size());
            if (added && patterns.size() > candidates.size()) {
                candidates.push_back(kUnknownGlyph);
                counts.push_back(0);
            }
            cell.glyph = candidates[at->second];
            ++counts[at->second];
        }
    }
    // The most frequent pattern is shown as kCommonGlyph. With counts 5, 9, 2 the second pattern
    // wins and its glyph 2 becomes 46; on a tie max_element picks the pattern that appeared first.
    if (uniqueGlyphs && !counts.empty()) {
        const auto best =
            static_cast<std::size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
        for (CellImageCell& cell : image.cells) {
            if (cell.glyph == candidates[best]) cell.glyph = kCommonGlyph;
        }
    }
    return image;
}

bool txt2vl(const std::string& name, std::string* failure) {
    if (name.empty()) return true;
    // Taken before any step can log, so that reportFailure() sees the errors of this call alone.
    const std::size_t from = VOK::log().count();
    const ConversionNames names = conversionNames(name, ".txt");
    const std::string sourcePath = kFolder + names.source;
    const std::string outputPath = kFolder + names.output;
    std::string bytes;
    const SourceRead read = readSourceFile(sourcePath, kMaxTextBytes, bytes, kTextContext);
    bool ok = false;
    if (read == SourceRead::Unopened) {
        VOK::log().error("Unable to open " + sourcePath + ", quitting", kTextContext);
    } else if (read == SourceRead::Read) {
        if (bytes.empty()) {
            VOK::log().error("No data found in " + sourcePath + ", quitting", kTextContext);
        } else {
            const CellImage image = textToCells(bytes, sourcePath);
            // Only empty lines make an image without cells, which no reader opens.
            if (image.height > 0 && image.width == 0) {
                VOK::log().error("No data found in " + sourcePath + ", quitting", kTextContext);
            } else if (!image.cells.empty()) {
                ok = writeImage(image, outputPath, kTextContext);
            }
        }
    }
    if (!ok) reportFailure(from, failure);
    return ok;
}

// Empties `bytes` once the picture is decoded, so the caller cannot use them afterwards. `image`
// is assigned only on success.
bool pngToCells(std::string& bytes, const std::string& sourcePath, const std::string& sourceName, XPoint size,
                bool uniqueGlyphs, CellImage& image) {
    std::uint64_t w = 0;
    std::uint64_t h = 0;
    // Both sides come from 32-bit fields, so their product fits 64 bits. A header that cannot be
    // read is left for decodePng() to report.
    if (pngHeaderSize(bytes, w, h) && w * h > kMaxPngPixels) {
        VOK::log().error("Picture too large to convert: " + sourcePath + " (" + std::to_string(w) + "x" +
                             std::to_string(h) + " pixels, at most " + std::to_string(kMaxPngPixels) + ")",
                         kPngContext);
        return false;
    }
    PixelPicture picture;
    if (!decodePng(bytes, sourcePath, picture)) return false;
    // The file's bytes are no longer needed; giving them back lowers the peak memory before the
    // cells are built.
    bytes.clear();
    bytes.shrink_to_fit();
    // The tests for sizes below 1 come first because a zero would divide by zero in the
    // remainders. A picture of 640x400 with 8x16 cells passes and gives 80x25 cells.
    if (size.x < 1 || size.y < 1 || picture.width % size.x != 0 || picture.height % size.y != 0) {
        VOK::log().error("\"" + sourceName +
                             "\" image dimensions are not a multiple of filename-specified character size (" +
                             std::to_string(size.x) + "x" + std::to_string(size.y) + ")",
                         kPngContext);
        return false;
    }
    if (tooManyCells(picture.width / size.x, picture.height / size.y, sourcePath, kPngContext)) return false;
    image = pixelsToCells(picture, size.x, size.y, uniqueGlyphs);
    return true;
}

bool png2vl(const std::string& name, bool uniqueGlyphs, std::string* failure) {
    if (name.empty()) return true;
    const std::size_t from = VOK::log().count();
    const ConversionNames names = conversionNames(name, ".png");
    const std::string sourcePath = kFolder + names.source;
    const std::string outputPath = kFolder + names.output;
    // Uses the source name, which has the extension appended, so that "a_8x16" also has the dot
    // that ends the height.
    const XPoint size = pngCellSize(names.source);
    std::string bytes;
    const SourceRead read = readSourceFile(sourcePath, kMaxPngBytes, bytes, kPngContext);
    bool ok = false;
    CellImage image;
    if (read == SourceRead::Unopened) {
        VOK::log().error("Unable to open " + sourcePath + ", quitting", kPngContext);
    } else if (read == SourceRead::Read &&
               pngToCells(bytes, sourcePath, names.source, size, uniqueGlyphs, image)) {
        ok = writeImage(image, outputPath, kPngContext);
    }
    if (!ok) reportFailure(from, failure);
    return ok;
}
