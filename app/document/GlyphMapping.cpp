#include "app/document/GlyphMapping.h"

#include <algorithm>
#include <vector>

#include "engine/JLog.h"
#include "engine/PhysFScpp.h"
#include "engine/TextData.h"
#include "engine/XGlyphLayout.h"

namespace {

// A font configuration line: name, three values per glyph layout (two layouts), the UTF-8 and mirror
// companions and the availability flag; a scaled set has two values.
constexpr std::size_t kFontLineValues = 10;
constexpr std::size_t kScaledFontLineValues = 2;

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

int checkFontConfig(const std::string& configPath, int rows) {
    PhysFScpp::ifstream in(configPath);
    if (!in.is_open()) VOK::log().fatal("Unable to open config file (" + configPath + ")", "main()");
    std::string line;
    std::vector<std::string> values;
    while (readLine(in, line)) {
        if (line.empty() || line[0] == '/') continue;
        breakLinePlain(line, values);
        // A line of blanks or a trailing comment carries nothing, as in every other data file.
        if (values.empty() || values.size() == kScaledFontLineValues) continue;
        if (values.size() != kFontLineValues) {
            VOK::log().fatal("Incorrect font config data count in line: \"" + line + "\"", "main()");
        }
        if (toInt(values[9]) != 0) rows = std::max(rows, toInt(values[6]));
    }
    return rows;
}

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
