/*
 * Turns glyph codes into sheet image numbers. resetMapping() sizes a layout's table and fills it
 * through mapCodes(); the static lookups pick a layout by slot from the one list that setLayouts()
 * replaces whole.
 */
#include "engine/XGlyphLayout.h"

#include <utility>

namespace {
std::vector<XGlyphLayout> gLayouts;
}

void XGlyphLayout::resetMapping() {
    // Sized first, because mapCodes() skips codes at or past the table's size; a negative
    // dimension gives an empty table.
    mapping.assign(
        static_cast<std::size_t>(columns > 0 ? columns : 0) * static_cast<std::size_t>(rows > 0 ? rows : 0),
        0);
    mapCodes(32, 64, 0, 0);
    mapCodes(91, 96, 1, 1);
    mapCodes(123, 126, 7, 1);
    mapCodes(65, 90, 0, 2);
    mapCodes(97, 122, 0, 3);
}

void XGlyphLayout::mapCodes(int first, int last, int startColumn, int startRow) {
    const std::int64_t images = static_cast<std::int64_t>(columns) * rows;
    // With 32 columns, codes 32-64 take images 0-32, so 64 wraps to (0, 1) and 91 follows at image
    // 33.
    std::int64_t image = static_cast<std::int64_t>(startRow) * columns + startColumn;
    for (int code = first; code <= last; ++code, ++image) {
        // Codes and images past the layout's grid have nowhere to go and are left as they are.
        if (code < 0 || static_cast<std::size_t>(code) >= mapping.size() || image < 0 || image >= images)
            continue;
        mapping[static_cast<std::size_t>(code)] = static_cast<std::int32_t>(image);
    }
}

std::vector<XGlyphLayout>& XGlyphLayout::layouts() { return gLayouts; }

void XGlyphLayout::setLayouts(std::vector<XGlyphLayout> layouts) { gLayouts = std::move(layouts); }

std::int32_t XGlyphLayout::imageOf(int slot, int glyph) {
    // Tested before the slot, so without layouts even a negative slot returns the code unchanged.
    if (gLayouts.empty()) return glyph;
    if (slot < 0 || static_cast<std::size_t>(slot) >= gLayouts.size()) return 0;
    return gLayouts[static_cast<std::size_t>(slot)].imageOf(glyph);
}

std::int32_t XGlyphLayout::typeOf(int slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= gLayouts.size()) return _STANDARD;
    return gLayouts[static_cast<std::size_t>(slot)].type;
}

bool XGlyphLayout::allStandard() {
    for (const XGlyphLayout& l : gLayouts)
        if (l.type != _STANDARD) return false;
    return true;
}
