#include "app/shell/GlyphMapping.h"

#include "engine/XGlyphLayout.h"

namespace {

struct CodeRange {
    int first, last;  // glyph codes
    int column, row;  // sheet cell of the first code
};

// The alternate art sheet: 32 columns by 10 rows, with the extended codes spread over its rows.
constexpr CodeRange kKestrineRanges[] = {
    {128, 139, 0, 4},  {140, 151, 12, 4}, {152, 169, 0, 5},
    {170, 174, 18, 5}, {175, 177, 11, 1}, {178, 179, 30, 2},
};

}  // namespace

void mapFontGlyphs(bool kestrine) {
    auto& layouts = XGlyphLayout::layouts();
    if (!layouts.empty()) layouts[0].mapCodes(0, 255, 0, 0);
    if (layouts.size() < 2) return;
    XGlyphLayout& art = layouts[1];
    if (kestrine) {
        for (const CodeRange& r : kKestrineRanges) art.mapCodes(r.first, r.last, r.column, r.row);
    } else {
        art.mapCodes(0, 16 * art.rows - 1, 0, 0);
    }
}
