// XFontSet: one configured font set, a sheet per glyph layout at one base glyph size, with the UTF-8
// code points of its glyphs (for text export) and its mirror pairs (for flipping).
// Borrows its sheets from the font registry, which owns every XFontData and every set.
// Errors: init() and initAutoscaled() log an ERROR with the reason and return false; the caller drops
// the set. Problems in the companion files lose only that file or line (ERROR).
// Threading: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "engine/XCell.h"

class XFontData;
class XFonts;

class XFontSet {
public:
    static constexpr std::uint32_t kUnknownCodePoint = 63;  // "?"
    static constexpr std::size_t kMaxGlyphEntries = 65536;  // UTF-8 table entries a file may address
    static constexpr int kMaxScaleFactor = 9;  // sheets scaled at most this much, chains included
    static constexpr int kMaxGlyphGrid = 64;   // columns and rows of a sheet: 1..64

    explicit XFontSet(XFonts& fonts) : fonts_(fonts) {}

    // values: one configuration line without its name and availability flag.
    bool init(const std::string& setName, std::vector<std::string> values);
    bool initAutoscaled(const std::string& setName, const XFontSet& source, int factor, int filter,
                        int layoutCount);

    std::uint32_t codePoint(int glyph) const {
        return glyph >= 0 && static_cast<std::size_t>(glyph) < utf8.size()
                   ? utf8[static_cast<std::size_t>(glyph)]
                   : kUnknownCodePoint;
    }
    // How many times its sheets are scaled from the files they come from (1 for unscaled sets).
    int scaleFactor() const;
    // The mirror of a glyph, or the glyph itself when it has none.
    int mirrorH(int glyph) const;
    int mirrorV(int glyph) const;

    // The companion files' readers (path names the file in messages): mirror lines "h"/"v" from to, and
    // UTF-8 lines glyph code point; bad lines are ERRORs and skipped.
    void readMirrorPairs(std::istream& in, const std::string& path);
    void readUtf8Table(std::istream& in, const std::string& path);

    std::string name;
    std::vector<XFontData*> sheets;   // one per glyph layout, in layout order
    int glyphWidth = 0;               // pixels, layout 0's glyph size
    int glyphHeight = 0;              // pixels
    bool unavailable = false;         // kept although its window exceeds the desktop
    bool isDefault = false;           // the file's first set: loaded whatever its size
    bool droppedForSize = false;      // left out because its window would exceed the desktop
    std::vector<std::uint32_t> utf8;  // glyph index -> code point; unlisted entries 63
    std::map<int, int> mirrorPairsH;  // both directions
    std::map<int, int> mirrorPairsV;  // both directions

private:
    // Opens data/fonts/<value>.txt and hands it to read; a missing file is an ERROR.
    void readCompanion(const std::string& value, const char* kind, const char* support,
                       void (XFontSet::*read)(std::istream&, const std::string&));
    // Hands every line of the wanted value count (exactly, or at least) to use; other lines are ERRORs.
    void readCompanionLines(std::istream& in, const std::string& path, std::size_t wanted, bool exact,
                            const std::function<void(const std::vector<std::string>&, int)>& use);
    void readMirrorFile(const std::string& value);
    void readUtf8File(const std::string& value);
    bool addSheet(int layoutIndex, const std::string& image, int columns, int rows);
    bool checkSheet(int layoutIndex, const XFontData& data, const std::string& file, int columns, int rows);

    XFonts& fonts_;
};
// Every code a sheet can map fits the 16 bits a cell keeps of its glyph.
static_assert(XFontSet::kMaxGlyphGrid * XFontSet::kMaxGlyphGrid < XCell::Code::kCodes);
