/*
 * Builds a font set as a list of borrowed sheets, one per glyph layout, either from configuration
 * values or by scaling another set. A sheet is first looked up in the registry by name, factor and
 * layout, and is loaded or registered for scaling when that finds nothing, so sets can share
 * sheets. Layouts must be added in order: layout 0 fixes the base glyph size that later sheets are
 * measured against, and AUTO refers back to a sheet already in the list. Scaled sheets are made
 * from the unscaled original with the factors multiplied.
 */
#include "engine/XFontSet.h"

#include "engine/JLog.h"
#include "engine/PhysFScpp.h"
#include "engine/TextData.h"
#include "engine/XFontData.h"
#include "engine/XFonts.h"

namespace {

const char* const kContext = "XFontSet::init()";

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Stores both directions so that one lookup serves either glyph: the pair 4 and 5 gives 4 -> 5 and
// 5 -> 4. A later pair that names a glyph again replaces that glyph's entry.
void addPair(std::map<int, int>& pairs, int a, int b) {
    pairs[a] = b;
    pairs[b] = a;
}

int lookup(const std::map<int, int>& pairs, int glyph) {
    auto it = pairs.find(glyph);
    return it == pairs.end() ? glyph : it->second;
}

// The sheet a scaled sheet is made from: the unscaled original, so factors multiply instead of
// compounding pixel replication of already replicated sheets.
XFontData* originalOf(XFontData* data, int& factor) {
    // The loop multiplies into factor, so it has to start at 1. A sheet scaled by 3 from one
    // scaled by 2 ends at the unscaled sheet with factor 6; an unscaled sheet returns itself with
    // factor 1. data must not be null.
    factor = 1;
    while (data->autoscaleSource != nullptr) {
        factor *= data->autoscaleFactor;
        data = data->autoscaleSource;
    }
    return data;
}

// Whether the sheet made by scaling original would stay within the sheet size limit (ERROR if not).
// A factor of 0 is left to the generation, which reports it as the impossible sheet it is.
bool generatedFits(const XFontData& original, int factor) {
    // The sizes are widened before the multiplication, so a huge sheet reaches the limit check
    // with its true size instead of an overflowed int.
    return factor < 1 || XFontData::sheetSizeAllowed(
                             static_cast<std::int64_t>(original.sheetWidth()) * factor,
                             static_cast<std::int64_t>(original.sheetHeight()) * factor, original.name);
}

}  // namespace

int XFontSet::scaleFactor() const {
    // Layout 0's sheet stands for the whole set. A set without sheets counts as unscaled, which
    // keeps the product in initAutoscaled() unchanged.
    if (sheets.empty() || sheets[0] == nullptr) return 1;
    int factor = 1;
    originalOf(sheets[0], factor);
    return factor;
}

int XFontSet::mirrorH(int glyph) const { return lookup(mirrorPairsH, glyph); }
int XFontSet::mirrorV(int glyph) const { return lookup(mirrorPairsV, glyph); }

// kind and support only word the error message; read is the member that parses the opened stream.
// A missing file returns early and leaves the matching table as it was.
void XFontSet::readCompanion(const std::string& value, const char* kind, const char* support,
                             void (XFontSet::*read)(std::istream&, const std::string&)) {
    const std::string path = fonts_.folder + "/" + value + ".txt";
    PhysFScpp::ifstream in(path);
    if (!in.is_open()) {
        VOK::log().error(std::string("Could not find ") + kind + " file for font " + quoted(name) + ": " +
                             path + " (will have no " + support + " support for it)",
                         kContext);
        return;
    }
    (this->*read)(in, path);
}

void XFontSet::readCompanionLines(std::istream& in, const std::string& path, std::size_t wanted, bool exact,
                                  const std::function<void(const std::vector<std::string>&, int)>& use) {
    std::string line;
    std::vector<std::string> values;
    // The count goes up for blank lines too, so the number in a message is the line's position in
    // the file.
    for (int number = 1; readLine(in, line); ++number) {
        values.clear();
        breakLine(line, values);
        if (values.empty()) continue;
        // Mirror lines need exactly 3 values. UTF-8 lines need at least 2, and what follows those
        // is ignored. The test comes before use, which indexes the values without checking their
        // count.
        if (exact ? values.size() != wanted : values.size() < wanted) {
            VOK::log().error(path + " contains incorrect data count in line " + std::to_string(number) +
                                 ", skipping (expected " + std::to_string(wanted) + " values, found " +
                                 std::to_string(values.size()) + ")",
                             kContext);
            continue;
        }
        use(values, number);
    }
}

void XFontSet::readMirrorFile(const std::string& value) {
    readCompanion(value, "mirror", "mirror", &XFontSet::readMirrorPairs);
}

void XFontSet::readUtf8File(const std::string& value) {
    readCompanion(value, "UTF8", "UTF8 export", &XFontSet::readUtf8Table);
}

void XFontSet::readMirrorPairs(std::istream& in, const std::string& path) {
    readCompanionLines(in, path, 3, true, [&](const std::vector<std::string>& v, int number) {
        // The direction is a word of its own: anything else is a typo, not a vertical pair.
        if (v[0] != "h" && v[0] != "v") {
            VOK::log().error(path + " line " + std::to_string(number) + " has direction " + quoted(v[0]) +
                                 ", skipping (expected \"h\" or \"v\")",
                             kContext);
            return;
        }
        // The line "h 4 5" makes glyphs 4 and 5 each other's horizontal mirror.
        addPair(v[0] == "h" ? mirrorPairsH : mirrorPairsV, toInt(v[1]), toInt(v[2]));
    });
}

void XFontSet::readUtf8Table(std::istream& in, const std::string& path) {
    readCompanionLines(in, path, 2, false, [&](const std::vector<std::string>& v, int number) {
        const unsigned glyph = toUnsigned(v[0]);
        // A glyph number far beyond any sheet would make the table grow without bound.
        if (glyph >= kMaxGlyphEntries) {
            VOK::log().error(path + " names glyph " + v[0] + " in line " + std::to_string(number) +
                                 ", skipping (glyphs go up to " + std::to_string(kMaxGlyphEntries - 1) + ")",
                             kContext);
            return;
        }
        // Lines may come in any order: glyph 65 in an empty table grows it to 66 entries, and 0 to
        // 64 stay unknown until a line names them. A glyph listed twice keeps the last code point.
        if (utf8.size() <= glyph) utf8.resize(glyph + 1, kUnknownCodePoint);
        utf8[glyph] = toUnsigned(v[1]);
    });
}

bool XFontSet::checkSheet(int layoutIndex, const XFontData& data, const std::string& file, int columns,
                          int rows) {
    // A scaled sheet is compared with the grid of its source, so its configured columns and rows
    // must repeat those of the source.
    if (data.autoscaleSource != nullptr &&
        (data.autoscaleSource->columns != columns || data.autoscaleSource->rows != rows)) {
        VOK::log().error("Scaled font " + quoted(file) + " does not share same col/row count as source: " +
                             std::to_string(columns) + "x" + std::to_string(rows),
                         kContext);
        return false;
    }
    const int type = XGlyphLayout::typeOf(layoutIndex);
    // glyphWidth and glyphHeight must already hold layout 0's size. With a base of 8x12, a layout
    // whose type spans 2 by 2 needs glyphs of exactly 16x24.
    if (data.glyphWidth != glyphWidth * XGlyphLayout::spanX(type) ||
        data.glyphHeight != glyphHeight * XGlyphLayout::spanY(type)) {
        VOK::log().error("Font image " + quoted(file) +
                             " does not have required dimensions for col/row specifications: " +
                             std::to_string(columns) + "x" + std::to_string(rows),
                         kContext);
        return false;
    }
    return true;
}

// Resolves one image entry in one of three forms: AUTO doubles the sheet of the layout's source, a
// name and digit in angle brackets scale a registered sheet, and a plain name loads a PNG. On
// false nothing has joined sheets, but a newly registered sheet stays in the registry, where later
// sets can find it.
bool XFontSet::addSheet(int layoutIndex, const std::string& image, int columns, int rows) {
    XFontData* data = nullptr;
    std::string file = image;
    const auto& layouts = XGlyphLayout::layouts();
    if (columns <= 0 || rows <= 0) {
        VOK::log().error("Font image " + quoted(image) + " has no usable col/row specification: " +
                             std::to_string(columns) + "x" + std::to_string(rows),
                         kContext);
        return false;
    }
    if (image == "AUTO") {
        const int source = static_cast<std::size_t>(layoutIndex) < layouts.size()
                               ? layouts[static_cast<std::size_t>(layoutIndex)].generatedSourceIndex
                               : -1;
        // A source at or past the end of sheets has not been added yet, so it is refused before it
        // serves as an index.
        if (source < 0 || source >= static_cast<int>(sheets.size())) {
            VOK::log().error(
                "Used AUTO keyword on a font type with no specified generatedSourceIndex, only "
                "applicable to QUAD/OCT fonts",
                kContext);
            return false;
        }
        int baseFactor = 1;
        XFontData* original = originalOf(sheets[static_cast<std::size_t>(source)], baseFactor);
        // A source already scaled by 2 gives factor 4, applied to the original's pixels.
        const int factor = 2 * baseFactor;
        file = original->name;
        data = fonts_.findData(original->name, factor, layoutIndex);
        if (data != nullptr) {
            VOK::log().info("..." + original->name + " (copied)");
        } else {
            // Checked before addData(), so a sheet over the size limit is not registered.
            if (!generatedFits(*original, factor)) return false;
            data = fonts_.addData();
            data->setAutoscaled(layoutIndex, original, factor);
            VOK::log().info("..." + original->name + " (AUTO*" + std::to_string(factor) + ")");
        }
    } else if (image.size() >= 2 && image.front() == '<' && image.back() == '>') {
        std::string inner = image.substr(1, image.size() - 2);
        // The text between the brackets ends in a separator and one digit: "abc*3" gives factor 3
        // and file "abc". Only the last character is read as the factor.
        const int factor = inner.empty() ? 0 : digitValue(inner.back());
        file = inner.size() >= 2 ? inner.substr(0, inner.size() - 2) : std::string();
        if (factor > kMaxScaleFactor || factor < 0) {
            VOK::log().error("Scaling beyond a factor of 9 not currently supported (" + image + ")",
                             kContext);
            return false;
        }
        data = fonts_.findData(file, factor, layoutIndex);
        if (data != nullptr) {
            VOK::log().info("..." + file);
        } else {
            // The sheet to scale must already be registered unscaled for this same layout, so it
            // has to be loaded before this entry is reached.
            XFontData* original = fonts_.findData(file, 1, layoutIndex);
            if (original == nullptr) {
                VOK::log().error("Unable to find " + file + " among same type for source-specific scaling",
                                 kContext);
                return false;
            }
            if (!generatedFits(*original, factor)) return false;
            data = fonts_.addData();
            data->setAutoscaled(layoutIndex, original, factor);
            VOK::log().info("..." + file + " (*" + std::to_string(factor));
        }
    } else {
        data = fonts_.findData(image, 1, layoutIndex);
        if (data != nullptr) {
            VOK::log().info("..." + image + " (copied)");
        } else {
            const std::string png = image + ".png";
            if (!fonts_.isListedFile(png)) {
                VOK::log().error("Could not find font " + quoted(png), kContext);
                return false;
            }
            // Held locally until loadCharmap() succeeds: a failed sheet is freed here and never
            // enters the registry, where findData() could hand it out.
            auto loaded = std::make_unique<XFontData>(fonts_);
            if (!loaded->loadCharmap(layoutIndex, png, columns, rows)) {
                VOK::log().error("Could not load font " + quoted(png), kContext);
                return false;
            }
            data = fonts_.adoptData(std::move(loaded));
            VOK::log().info("..." + image);
        }
    }
    // The desktop test and checkSheet() both need the base size, so it is set first. The default
    // set is tested with FILTER_KEEP and passes at any size.
    if (layoutIndex == 0) {
        glyphWidth = data->glyphWidth;
        glyphHeight = data->glyphHeight;
        if (!fonts_.desktopCheck(*this, glyphWidth, glyphHeight,
                                 isDefault ? XFonts::FILTER_KEEP : fonts_.filter)) {
            return false;
        }
    }
    if (!checkSheet(layoutIndex, *data, file, columns, rows)) return false;
    sheets.push_back(data);
    return true;
}

bool XFontSet::init(const std::string& setName, std::vector<std::string> values) {
    name = setName;
    VOK::log().info("[font set: " + name + "]");
    // The last value names the mirror file and the one before it the UTF-8 file; "-" stands for
    // none. Both are popped so that only triples of image, columns and rows remain.
    if (!values.empty()) {
        if (values.back() != "-") readMirrorFile(values.back());
        values.pop_back();
    }
    if (!values.empty()) {
        if (values.back() != "-") readUtf8File(values.back());
        values.pop_back();
    }
    if (values.size() % 3 != 0)
        VOK::log().error("Font values not a multiple of three, missing data", kContext);
    const std::size_t layoutCount = XGlyphLayout::layouts().empty() ? 1 : XGlyphLayout::layouts().size();
    // A triple's position gives its layout: with 2 layouts, i takes the values 0 and 3 for layouts
    // 0 and 1. An incomplete triple at the end and triples past the last layout are ignored; a
    // layout left without a sheet fails the count below.
    for (std::size_t i = 0; i + 2 < values.size() && i / 3 < layoutCount; i += 3) {
        if (!addSheet(static_cast<int>(i / 3), values[i], toInt(values[i + 1]), toInt(values[i + 2])))
            return false;
    }
    if (sheets.size() < layoutCount) {
        VOK::log().error("Font set " + quoted(name) + " gives " + std::to_string(sheets.size()) + " of " +
                             std::to_string(layoutCount) + " sheets",
                         kContext);
        return false;
    }
    return true;
}

bool XFontSet::initAutoscaled(const std::string& setName, const XFontSet& source, int factor, int filterValue,
                              int layoutCount) {
    name = setName;
    VOK::log().info("[font set: " + name + "]");
    // Scaled sets may scale scaled sets; the limit holds for the sheets in the end, not for each step.
    const long long combined = static_cast<long long>(factor) * source.scaleFactor();
    if (factor < 1 || combined > kMaxScaleFactor) {
        VOK::log().error("Scaling beyond a factor of 9 not currently supported (" + quoted(name) +
                             " would scale its sheets " + std::to_string(combined) + " times)",
                         "XFontSet::initAutoscaled()");
        return false;
    }
    glyphWidth = factor * source.glyphWidth;
    glyphHeight = factor * source.glyphHeight;
    if (!fonts_.desktopCheck(*this, glyphWidth, glyphHeight, filterValue)) return false;
    for (int i = 0; i < layoutCount && static_cast<std::size_t>(i) < source.sheets.size(); ++i) {
        int baseFactor = 1;
        // The new factor is applied on top of the source sheet's total: a sheet at factor 2 scaled
        // by 3 becomes the original at factor 6, shared if it is already registered.
        XFontData* original = originalOf(source.sheets[static_cast<std::size_t>(i)], baseFactor);
        XFontData* data = fonts_.findData(original->name, baseFactor * factor, i);
        if (data == nullptr) {
            if (!generatedFits(*original, baseFactor * factor)) return false;
            data = fonts_.addData();
            data->setAutoscaled(i, original, baseFactor * factor);
        }
        sheets.push_back(data);
    }
    // Scaling changes the pixels but not the glyph numbers, so the source's tables hold here too.
    // They are copies: later changes to the source do not reach this set.
    utf8 = source.utf8;
    mirrorPairsH = source.mirrorPairsH;
    mirrorPairsV = source.mirrorPairsV;
    return true;
}
