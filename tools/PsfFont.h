// PsfFont: a console bitmap font read from a PC Screen Font file (version 1 or 2, plain or gzip
// compressed), as the Linux console uses them.
// Owns the glyph bitmaps and the code point -> glyph table built from the file's Unicode table; only
// single code points count, combining sequences are ignored, and the first glyph listed for a code point
// wins, so lookups are deterministic. A glyph's first listed code point is the one it is drawn for; console
// fonts list further code points under a glyph as stand-ins (a double box line shown as a single one).
// Coordinates: glyph pixels, origin top-left, x < width(), y < height().
// Errors: load() returns false with a readable reason; a file without a Unicode table is refused, because
// glyphs could not be found by meaning. No exceptions.
// Threading: any thread, one instance per thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class PsfFont {
public:
    bool load(const std::string& path, std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    int glyphCount() const { return glyphCount_; }

    // The glyph the font lists for a code point, if any, possibly a stand-in.
    std::optional<int> glyphFor(char32_t codePoint) const;
    // The glyph drawn for exactly this code point (listed first under its glyph), if any.
    std::optional<int> glyphDrawnFor(char32_t codePoint) const;
    // Whether pixel (x, y) of a glyph is set; x, y and glyph must be in range.
    bool pixel(int glyph, int x, int y) const;

private:
    bool parsePsf1(const std::vector<std::uint8_t>& data, std::string& error);
    bool parsePsf2(const std::vector<std::uint8_t>& data, std::string& error);
    void addCodePoint(char32_t codePoint, int glyph, bool first);

    int width_ = 0;   // pixels
    int height_ = 0;  // pixels
    int glyphCount_ = 0;
    int rowBytes_ = 0;                   // bytes per glyph row, (width + 7) / 8
    int glyphBytes_ = 0;                 // bytes per glyph
    std::vector<std::uint8_t> bitmaps_;  // glyphCount_ * glyphBytes_, rows top first, MSB = leftmost pixel
    std::map<char32_t, int> glyphs_;     // code point -> glyph
    std::map<char32_t, int> drawnFor_;   // first code point of a glyph's list -> glyph
};
