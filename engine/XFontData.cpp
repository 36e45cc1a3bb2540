/*
 * Turns a font image into a pixel sheet and a coverage map with one byte per pixel. loadCharmap()
 * reads and decodes a file and checks its grid; setAutoscaled() only records a source font and a
 * factor, and generateAutoscaled() later enlarges that source's sheet. Both paths end in
 * prepare(), which pads the image to its layout, decides whether alpha or a key colour marks the
 * background, and fills the sheet, coverage_ and the pixel masks. A scaled font does not own its
 * source, which must stay alive until the scaled sheet is built.
 */
#include "engine/XFontData.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "engine/JLog.h"
#include "engine/PhysFScpp.h"
#include "engine/PngReader.h"
#include "engine/XFonts.h"
#include "engine/XSurface.h"

namespace {

// prepare() logs under this context too, so its errors for a scaled sheet also carry it.
const char* const kLoadContext = "XFontData::loadCharmap()";

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Needs four readable bytes from the given offset. Each goes through unsigned char because a plain
// char may be signed, and a byte of 0x80 or more would then spill ones into the higher bits.
// Example: 00 00 02 00 gives 512.
std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// The size a PNG declares in its header, read before the decoder allocates room for it; false for
// data that is not a PNG (the decoder then decides what it is).
bool declaredPngSize(const std::string& bytes, std::int64_t& w, std::int64_t& h) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes cover the signature (8), the first chunk's length and type (4 + 4) and the two
    // 4-byte sizes at offsets 16 and 20.
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0) return false;
    w = bigEndian32(bytes, 16);
    h = bigEndian32(bytes, 20);
    return true;
}

// A PNG sheet through the engine's bounded PNG reader, as an R, G, B, A surface (transparency of any
// kind in the file becomes alpha, which prepare() reads as the glyph shape).
SDL_Surface* decodedSheet(const std::string& bytes, std::string& reason) {
    // On failure the result is null and the reason holds the text for the caller's log line; on
    // success the caller owns the surface.
    PngPixels picture;
    if (!readPng(bytes, static_cast<std::uint64_t>(XFontData::kMaxSheetPixels),
                 static_cast<std::uint32_t>(XFontData::kMaxSheetSide), picture, reason)) {
        return nullptr;
    }
    const auto w = static_cast<int>(picture.width);
    const auto h = static_cast<int>(picture.height);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        reason = SDL_GetError();
        return nullptr;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    // Copied row by row because the surface's pitch may be larger than the tightly packed rows of
    // the decoded picture.
    for (int y = 0; y < h; ++y)
        std::memcpy(XSurface::pixelAt(surface, 0, y), picture.rgba.data() + rowBytes * static_cast<std::size_t>(y),
                    rowBytes);
    return surface;
}

}  // namespace

bool XFontData::sheetSizeAllowed(std::int64_t w, std::int64_t h, const std::string& sheetName) {
    // The side limits are tested before the product, so the multiplication only sees values
    // already bounded. Zero and negative sizes are refused as well.
    if (w > 0 && h > 0 && w <= kMaxSheetSide && h <= kMaxSheetSide && w * h <= kMaxSheetPixels) return true;
    VOK::log().error("Font sheet " + quoted(sheetName) + " would be " + std::to_string(w) + "x" +
                         std::to_string(h) + " pixels, larger than a sheet may be (" +
                         std::to_string(kMaxSheetSide) + " per side, " + std::to_string(kMaxSheetPixels) +
                         " pixels)",
                     kLoadContext);
    return false;
}

XFontData::~XFontData() {
    if (sheet != nullptr) SDL_FreeSurface(sheet);
}

bool XFontData::loadCharmap(int layoutIndex, const std::string& file, int imageColumns, int imageRows) {
    // Set before anything can fail, since prepare() looks up the layout's grid through it.
    layout = layoutIndex;
    const std::string path = fonts_.folder.empty() ? file : fonts_.folder + "/" + file;
    SDL_Surface* image = nullptr;
    {
        PhysFScpp::ifstream in(path);
        if (in.is_open()) {
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::int64_t w = 0;
            std::int64_t h = 0;
            std::string reason;
            if (declaredPngSize(bytes, w, h)) {
                // sheetSizeAllowed() has already logged the refusal, so no second message is
                // needed here.
                if (!sheetSizeAllowed(w, h, file)) return false;
                image = decodedSheet(bytes, reason);
            } else {
                // The stream reads straight from the byte string without copying it, so decoding
                // has to finish while that string is in scope. The 1 passed to IMG_Load_RW makes
                // it close the stream, even on failure.
                SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
                if (rw != nullptr) image = IMG_Load_RW(rw, 1);
                if (image == nullptr) reason = IMG_GetError();
            }
            if (image == nullptr) {
                VOK::log().error("Unable to read font " + quoted(file) + " (" + reason + ")", kLoadContext);
                return false;
            }
        }
    }
    // Reached with null only when the file could not be opened; decoding failures have returned
    // above with their reason.
    if (image == nullptr) {
        VOK::log().error("Unable to read font " + quoted(file), kLoadContext);
        return false;
    }
    // Only the last extension is dropped: "a.b.png" becomes "a.b".
    const std::size_t dot = file.rfind('.');
    name = dot == std::string::npos ? file : file.substr(0, dot);
    // The tests for zero come first because the remainders would otherwise divide by zero. A sheet
    // 130 pixels wide with 16 columns leaves 2 over and is refused.
    if (imageColumns <= 0 || imageRows <= 0 || image->w % imageColumns != 0 || image->h % imageRows != 0) {
        VOK::log().error("Font " + quoted(file) +
                             " image dimensions are not a multiple of the specified columns/rows (" +
                             std::to_string(imageColumns) + "x" + std::to_string(imageRows) + ")",
                         kLoadContext);
        SDL_FreeSurface(image);
        return false;
    }
    // prepare() takes over the image and frees it on success and failure alike, so it must not be
    // touched afterwards.
    return prepare(image, imageColumns, imageRows);
}

// Copies the measurements without making any pixels, so the source must already know its own.
// Example: an 8x16 source with factor 2 is listed as 16x32 while the sheet stays unbuilt.
void XFontData::setAutoscaled(int layoutIndex, XFontData* source, int factor) {
    layout = layoutIndex;
    autoscaleSource = source;
    autoscaleFactor = factor;
    if (source != nullptr) {
        name = source->name;
        columns = source->columns;
        rows = source->rows;
        glyphWidth = source->glyphWidth * factor;
        glyphHeight = source->glyphHeight * factor;
        bytesPerPixel = source->bytesPerPixel;
    }
}

void XFontData::generateAutoscaled() {
    // Makes repeated calls cheap and ends the recursion at a source whose sheet is already there.
    if (sheet != nullptr) return;
    if (autoscaleSource == nullptr || autoscaleFactor <= 0) {
        VOK::log().fatal(
            "autoscaleSource or autoscaleFactor (" + std::to_string(autoscaleFactor) + ") invalid",
            "XFontData::generateAutoscaled()");
    }
    // The source may itself be a scaled font not yet built, so it is generated first.
    autoscaleSource->generateAutoscaled();
    const SDL_Surface* src = autoscaleSource->sheet;
    const int f = autoscaleFactor;
    // Registration already refused sizes beyond the limit; a sheet reaching here always fits.
    if (!sheetSizeAllowed(static_cast<std::int64_t>(src->w) * f, static_cast<std::int64_t>(src->h) * f,
                          name)) {
        VOK::log().fatal("Scaled font sheet " + quoted(name) + " was registered beyond the size limit",
                         "XFontData::generateAutoscaled()");
    }
    // Uses the source's own pixel format so that pixels can be copied as raw bytes. The colour key
    // is not carried over; prepare() works it out again.
    SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, src->w * f, src->h * f, src->format->BitsPerPixel,
                                                      src->format->format);
    if (big == nullptr) {
        VOK::log().fatal("Unable to create scaled font sheet: " + std::string(SDL_GetError()),
                         "XFontData::generateAutoscaled()");
    }
    // Pixel replication: every source pixel becomes an f x f block, no smoothing. Each source row is
    // widened once and the widened row copied to the f - 1 rows below it.
    const std::size_t bpp = src->format->BytesPerPixel;
    const std::size_t rowBytes = static_cast<std::size_t>(big->w) * bpp;
    for (int sy = 0; sy < src->h; ++sy) {
        std::uint8_t* first = XSurface::pixelAt(big, 0, sy * f);
        const std::uint8_t* from = XSurface::pixelAt(src, 0, sy);
        // Example with factor 3: source pixel 2 fills pixels 6, 7 and 8 of the widened row, and
        // source row 2 fills rows 6, 7 and 8.
        for (int sx = 0; sx < src->w; ++sx) {
            for (int k = 0; k < f; ++k)
                std::memcpy(first + (static_cast<std::size_t>(sx) * f + k) * bpp, from, bpp);
            from += bpp;
        }
        for (int k = 1; k < f; ++k) std::memcpy(XSurface::pixelAt(big, 0, sy * f + k), first, rowBytes);
    }
    prepare(big, autoscaleSource->columns, autoscaleSource->rows);
}

bool XFontData::prepare(SDL_Surface* image, int imageColumns, int imageRows) {
    columns = imageColumns;
    rows = imageRows;
    glyphWidth = image->w / imageColumns;
    glyphHeight = image->h / imageRows;
    int layoutColumns = imageColumns;
    int layoutRows = imageRows;
    const auto& layouts = XGlyphLayout::layouts();
    // An index outside the registered layouts leaves the image's own grid in force, so nothing is
    // padded.
    if (layout >= 0 && static_cast<std::size_t>(layout) < layouts.size()) {
        layoutColumns = layouts[static_cast<std::size_t>(layout)].columns;
        layoutRows = layouts[static_cast<std::size_t>(layout)].rows;
    }
    // A sheet with fewer glyph rows (or columns) than its layout is padded with empty glyphs.
    const std::int64_t paddedWidth =
        std::max<std::int64_t>(image->w, std::int64_t{glyphWidth} * layoutColumns);
    const std::int64_t paddedHeight =
        std::max<std::int64_t>(image->h, std::int64_t{glyphHeight} * layoutRows);
    // Checked again because padding can enlarge the sheet: 16x8 glyphs of 8x16 pixels make
    // 128x128, but a 16x16 layout needs 128x256.
    if (!sheetSizeAllowed(paddedWidth, paddedHeight, name)) {
        SDL_FreeSurface(image);
        return false;
    }
    const int width = static_cast<int>(paddedWidth);
    const int height = static_cast<int>(paddedHeight);

    bool hasKey = SDL_HasColorKey(image) == SDL_TRUE;
    const bool hasAlphaChannel = image->format->Amask != 0 || hasKey;
    // Fixes the byte order to R, G, B, A, which the indexing below relies on. A colour key on the
    // image turns into alpha 0 here, which is why a keyed image counts as having alpha.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(image);
    if (rgba == nullptr) {
        VOK::log().error("Unable to convert font " + quoted(name) + ": " + SDL_GetError(), kLoadContext);
        return false;
    }
    auto at = [&](int x, int y) { return XSurface::pixelAt(rgba, x, y); };

    bool alphaShape = false;
    if (hasAlphaChannel) {
        // One pixel that is not fully opaque is enough to make alpha the glyph shape. An alpha
        // channel that is 255 throughout says nothing, and the key colour decides instead.
        for (int y = 0; y < rgba->h && !alphaShape; ++y)
            for (int x = 0; x < rgba->w; ++x)
                if (at(x, y)[3] != 255) {
                    alphaShape = true;
                    break;
                }
    }
    XColor key = fonts_.keyOverride;
    // An override of (1, 1, 1) means "take the key from the top-left pixel"; another override is
    // used as it stands.
    if (!alphaShape && key == XColor(1, 1, 1)) key = XColor(at(0, 0)[0], at(0, 0)[1], at(0, 0)[2]);
    const bool blackKey = key == XColor(0, 0, 0);
    const bool whiteKey = key == XColor(255, 255, 255);

    sheetWidth_ = width;
    sheetHeight_ = height;
    // Row by row without pitch padding: pixel (x, y) is at y * width + x, and 0 means background.
    coverage_.assign(static_cast<std::size_t>(width) * height, 0);
    // Releases the sheet of an earlier load before the pointer is replaced.
    if (sheet != nullptr) SDL_FreeSurface(sheet);
    const bool alphaSheet = alphaShape || blackKey || whiteKey;
    sheet = alphaSheet ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32)
                       : SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    if (sheet == nullptr) {
        SDL_FreeSurface(rgba);
        VOK::log().error("Unable to create font sheet " + quoted(name) + ": " + SDL_GetError(), kLoadContext);
        return false;
    }
    if (alphaSheet) {
        bytesPerPixel = 4;
        // Zero is fully transparent, so the padded area that the loop below does not reach stays
        // empty.
        std::memset(sheet->pixels, 0, static_cast<std::size_t>(sheet->pitch) * height);
        for (int y = 0; y < rgba->h; ++y) {
            std::uint8_t* out = XSurface::pixelAt(sheet, 0, y);
            for (int x = 0; x < rgba->w; ++x) {
                const std::uint8_t* p = at(x, y);
                // Without real alpha the red channel serves as brightness. A red value of 200
                // gives alpha 200 on a black key and 55 on a white one, which keeps smoothed
                // edges.
                std::uint8_t a =
                    alphaShape ? p[3] : (whiteKey ? static_cast<std::uint8_t>(255 - p[0]) : p[0]);
                if (alphaShape) {
                    // The shape is the alpha; the colour is whatever the sheet had.
                    out[x * 4] = p[0];
                    out[x * 4 + 1] = p[1];
                    out[x * 4 + 2] = p[2];
                } else {
                    out[x * 4] = out[x * 4 + 1] = out[x * 4 + 2] = 255;
                }
                out[x * 4 + 3] = a;
                coverage_[static_cast<std::size_t>(y) * width + x] = a;
            }
        }
        keyColor = colorBlack;
    } else {
        bytesPerPixel = 3;
        for (int y = 0; y < height; ++y) {
            std::uint8_t* out = XSurface::pixelAt(sheet, 0, y);
            for (int x = 0; x < width; ++x) {
                // Starting from the key colour makes pixels beyond the image background, with
                // coverage 0.
                std::uint8_t r = key.r, g = key.g, b = key.b;
                if (x < rgba->w && y < rgba->h) {
                    r = at(x, y)[0];
                    g = at(x, y)[1];
                    b = at(x, y)[2];
                }
                out[x * 3] = r;
                out[x * 3 + 1] = g;
                out[x * 3 + 2] = b;
                // Only an exact match is background: with key (255, 0, 255), a pixel of (254, 0,
                // 255) already counts as glyph.
                const bool keyed = r == key.r && g == key.g && b == key.b;
                coverage_[static_cast<std::size_t>(y) * width + x] = keyed ? 0 : 255;
            }
        }
        SDL_SetColorKey(sheet, SDL_TRUE, SDL_MapRGB(sheet->format, key.r, key.g, key.b));
        keyColor = key;
    }
    SDL_FreeSurface(rgba);
    // The masks split a pixel value into its colour bits and the rest, such as alpha. SDL_MapRGB
    // sets alpha to opaque where the format has it, so keyPixel is cut down to the colour bits;
    // compare it only with values masked the same way.
    colorMask = sheet->format->Rmask | sheet->format->Gmask | sheet->format->Bmask;
    keepMask = ~colorMask;
    keyPixel = SDL_MapRGB(sheet->format, keyColor.r, keyColor.g, keyColor.b) & colorMask;
    return true;
}
