// XGlyphLayout: one glyph layout, the arrangement of glyph images on the sheets a font slot draws
// with, and the mapping from glyph codes to those images. The program hands its layouts to the engine
// once at start-up; the index of a layout is the font slot of consoles and cells.
// Ownership: the process-wide layout list owns the layouts; set once by the font loader (or a test).
// Errors: none; codes and slots outside the list map to image 0, the sheet's first image.
// Threading: main thread only.
#pragma once

#include <cstdint>
#include <vector>

class XGlyphLayout {
public:
    enum FontType : std::int32_t { _STANDARD = 0, _WIDE = 1, _QUAD = 2, _OCT = 3 };

    std::int32_t type = _STANDARD;           // 0..3, see the span functions
    std::int32_t columns = 16;               // glyph images per sheet row
    std::int32_t rows = 16;                  // glyph image rows per sheet
    std::int32_t generatedSourceIndex = -1;  // -1, or an earlier layout that "AUTO" sheets scale from
    std::vector<std::int32_t> mapping;       // glyph code -> image index (column + row * columns)

    XGlyphLayout() = default;
    XGlyphLayout(std::int32_t layoutType, std::int32_t cols, std::int32_t rowCount, std::int32_t source = -1)
        : type(layoutType), columns(cols), rows(rowCount), generatedSourceIndex(source) {}

    // Every entry 0, then the standard ASCII placement of a 32-column sheet: 32-64 from (0, 0),
    // 91-96 from (1, 1), 123-126 from (7, 1), 65-90 from (0, 2), 97-122 from (0, 3).
    void resetMapping();
    // Consecutive sheet images to consecutive codes, reading order, wrapping after the last column.
    void mapCodes(int first, int last, int startColumn, int startRow);
    std::int32_t imageOf(int glyph) const {
        return glyph >= 0 && static_cast<std::size_t>(glyph) < mapping.size() ? mapping[glyph] : 0;
    }

    static int spanX(int fontType) { return fontType == _OCT ? 4 : (fontType == _STANDARD ? 1 : 2); }
    static int spanY(int fontType) { return fontType == _QUAD || fontType == _OCT ? 2 : 1; }
    static int subCells(int fontType) { return spanX(fontType) * spanY(fontType); }

    // The process-wide layouts. With no layouts set, every slot behaves as a standard layout whose
    // codes are their own image numbers, which is what console code outside an engine needs.
    static std::vector<XGlyphLayout>& layouts();
    static void setLayouts(std::vector<XGlyphLayout> layouts);
    static std::int32_t imageOf(int slot, int glyph);
    static std::int32_t typeOf(int slot);
    // Set when every layout is of type _STANDARD (also true with no layouts).
    static bool allStandard();
};
