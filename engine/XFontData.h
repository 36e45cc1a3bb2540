// XFontData: one prepared font sheet, shared by every font set that uses the same file, scale factor
// and glyph layout. A sheet is either a 4-byte alpha sheet (white glyph shapes with their opacity) or
// a 3-byte sheet whose key colour is transparent; either way the renderer reads it through a coverage
// mask (0-255 per pixel) built once when the sheet is prepared, and the sheet itself is never changed.
// Generated sheets (scaled copies) are made on first use from the sheet they scale.
// Ownership: owns its surface; borrows its autoscale source, which the font registry keeps alive.
// Errors: loading and preparation log an ERROR and return false; an impossible generated sheet is FATAL.
// Threading: main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/XColor.h"

class XFonts;

class XFontData {
public:
    // The largest sheet, loaded, padded or generated: far beyond any real font (a 16 x 16 sheet of
    // 64 x 128 glyphs is 2 million pixels), small enough that a forged size never reaches the allocator.
    static constexpr std::int64_t kMaxSheetSide = 16384;        // pixels
    static constexpr std::int64_t kMaxSheetPixels = 1LL << 26;  // 64 Mi pixels, 256 MiB at 4 bytes

    explicit XFontData(const XFonts& fonts) : fonts_(fonts) {}
    ~XFontData();
    XFontData(const XFontData&) = delete;
    XFontData& operator=(const XFontData&) = delete;

    // Whether a sheet of w x h pixels may be made; logs an ERROR naming the sheet when not.
    static bool sheetSizeAllowed(std::int64_t w, std::int64_t h, const std::string& sheetName);

    // Reads folder + "/" + file through the virtual file system and prepares it for the layout.
    bool loadCharmap(int layoutIndex, const std::string& file, int imageColumns, int imageRows);
    // Registers this sheet as a scaled copy of source; the pixels are made by generateAutoscaled().
    void setAutoscaled(int layoutIndex, XFontData* source, int factor);
    // Makes a registered scaled sheet's pixels; nothing for a sheet that exists.
    void generateAutoscaled();
    // Prepares a decoded image as the sheet of layoutIndex, taking ownership of image.
    bool prepare(SDL_Surface* image, int imageColumns, int imageRows);

    bool generated() const { return sheet == nullptr; }
    // Opacity of pixel (x, y) of the sheet; the glyph shape the renderer tints.
    std::uint8_t coverageAt(int x, int y) const {
        return coverage_[static_cast<std::size_t>(y) * sheetWidth_ + x];
    }
    const std::uint8_t* coverage() const { return coverage_.data(); }
    int sheetWidth() const { return sheetWidth_; }
    int sheetHeight() const { return sheetHeight_; }

    std::string name;                      // file base name as written in the configuration
    int layout = 0;                        // glyph layout served
    XFontData* autoscaleSource = nullptr;  // the sheet this one is scaled from, or nullptr
    int autoscaleFactor = 1;               // integer scale relative to the source
    SDL_Surface* sheet = nullptr;          // prepared pixels; nullptr until a generated sheet is made
    int columns = 0;                       // glyph images per row of the image file
    int rows = 0;                          // glyph image rows of the image file
    int glyphWidth = 0;                    // pixels per glyph image
    int glyphHeight = 0;                   // pixels per glyph image
    int bytesPerPixel = 4;                 // 3 (colour key) or 4 (alpha)
    XColor keyColor;                       // transparent colour of 3-byte sheets
    std::uint32_t keyPixel = 0;            // keyColor's pixel value within colorMask
    std::uint32_t colorMask = 0;           // the red, green and blue bits of a pixel
    std::uint32_t keepMask = 0;            // all other bits

private:
    const XFonts& fonts_;
    std::vector<std::uint8_t> coverage_;
    int sheetWidth_ = 0;
    int sheetHeight_ = 0;
};
