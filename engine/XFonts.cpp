/*
 * Reads the font configuration into a list of sets and owns the sheets those sets share. Loading
 * depends on its order: layouts are checked and recorded, the folder is listed, configuration
 * lines become sets, and the preferred sets are picked from the result. Sets search the sheet list
 * before adding to it and keep plain pointers into it. Selecting a set with makeCurrent()
 * generates its scaled sheets. Names of sets refused for the desktop's size are remembered during
 * reading, so that sets scaled from them are left out without an error.
 */
#include "engine/XFonts.h"

#include <algorithm>

#include "engine/JLog.h"
#include "engine/PhysFScpp.h"
#include "engine/TextData.h"
#include "engine/XResourceMgr.h"

namespace {

XFonts* gFonts = nullptr;
const char* const kContext = "VOK::loadFonts()";

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The glyph height written after the last "x" of an image name ("...8x12" gives 12); 0 without one.
int heightFromName(const std::string& image) {
    // rfind() passes over an earlier "x" in the name. An image without one, such as AUTO, gives 0
    // and so gets past the height test in readConfig().
    const std::size_t x = image.rfind('x');
    return x == std::string::npos ? 0 : toInt(image.substr(x + 1));
}

}  // namespace

XFonts::XFonts() = default;

XFonts::~XFonts() {
    // Destroying a registry that is not the installed one leaves the installed one in place.
    if (gFonts == this) gFonts = nullptr;
}

XFonts* XFonts::instance() { return gFonts; }
void XFonts::setInstance(XFonts* fonts) { gFonts = fonts; }

// All three keys must match, since one image name can be registered at several factors and for
// several layouts. Callers ask for an unscaled sheet with factor 1.
XFontData* XFonts::findData(const std::string& dataName, int factor, int layoutIndex) const {
    for (const auto& d : data)
        if (d->name == dataName && d->autoscaleFactor == factor && d->layout == layoutIndex) return d.get();
    return nullptr;
}

XFontData* XFonts::addData() { return adoptData(std::make_unique<XFontData>(*this)); }

// Takes ownership and returns a borrowed pointer. The list holds unique_ptrs, so a sheet keeps its
// address when the vector grows, and the pointers kept in sets stay valid.
XFontData* XFonts::adoptData(std::unique_ptr<XFontData> sheet) {
    data.push_back(std::move(sheet));
    return data.back().get();
}

bool XFonts::isListedFile(const std::string& file) const {
    for (const std::string& f : fontFiles)
        if (f == file) return true;
    return false;
}

bool XFonts::desktopCheck(XFontSet& set, int w, int h, int filterValue) const {
    // An 8x12 glyph in a window of 160 by 60 cells needs 1280x720 pixels; an exact match with the
    // desktop still fits.
    const bool fits = static_cast<long long>(desktopWidth) >= static_cast<long long>(w) * windowColumns &&
                      static_cast<long long>(desktopHeight) >= static_cast<long long>(h) * windowRows;
    if (fits) return true;
    // The flag lets readConfig() tell a set dropped for its size from one that failed to load.
    // FILTER_MARK loads the set but has computePreferred() pass over it.
    if (filterValue == FILTER_DROP) {
        VOK::log().info("   (set removed, resolution exceeds desktop)");
        set.droppedForSize = true;
        return false;
    }
    if (filterValue == FILTER_MARK) {
        VOK::log().info(
            "   (set resolution exceeds desktop, but including for other potential applications)");
        set.unavailable = true;
    }
    return true;
}

XFontData* XFonts::currentSheet(int layoutIndex) const {
    const XFontSet* set = currentSet();
    if (set == nullptr || layoutIndex < 0 || static_cast<std::size_t>(layoutIndex) >= set->sheets.size())
        return nullptr;
    return set->sheets[static_cast<std::size_t>(layoutIndex)];
}

int XFonts::findSet(const std::string& setName) const {
    // The first set with the name is returned, so a later duplicate cannot be reached by name.
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (sets[i]->name == setName) return static_cast<int>(i);
    return -1;
}

bool XFonts::makeCurrent(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= sets.size()) return false;
    current = index;
    // Generation waits until a set is selected, which spares the work for sets that are not. The
    // call goes to every sheet of the set, scaled or not.
    for (XFontData* sheet : sets[static_cast<std::size_t>(index)]->sheets) sheet->generateAutoscaled();
    return true;
}

void XFonts::validateLayouts(const std::vector<XGlyphLayout>& layouts) {
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const XGlyphLayout& l = layouts[i];
        if (l.generatedSourceIndex < 0) continue;
        if (l.type != XGlyphLayout::_QUAD && l.type != XGlyphLayout::_OCT) {
            VOK::log().fatal(
                "Cannot use AUTO to generate a non-QUAD/OCT font (index " + std::to_string(i) + ")",
                kContext);
        }
        // addSheet() takes an AUTO source from the sheets already added, so it must come earlier
        // in the list: layout 2 may use 0 or 1.
        if (l.generatedSourceIndex >= static_cast<int>(i)) {
            VOK::log().fatal(
                "generatedSourceIndex must refer to a font type prior to the QUAD/OCT (font type " +
                    std::to_string(i) + ")",
                kContext);
        }
        const int sourceType = layouts[static_cast<std::size_t>(l.generatedSourceIndex)].type;
        // AUTO scales width and height alike, so a source of other proportions could not give the
        // glyph size that checkSheet() demands.
        if ((l.type == XGlyphLayout::_QUAD && sourceType != XGlyphLayout::_STANDARD) ||
            (l.type == XGlyphLayout::_OCT && sourceType != XGlyphLayout::_WIDE)) {
            VOK::log().fatal("Cannot use AUTO to generate a _QUAD/_OCT from a non-_STANDARD/_WIDE font (" +
                                 std::to_string(l.generatedSourceIndex) + ")",
                             kContext);
        }
    }
}

void XFonts::loadFonts(const std::vector<XGlyphLayout>& layouts) {
    VOK::log().info("Initializing font type data");
    validateLayouts(layouts);
    // resetMapping() is called on a copy, because the caller's list is const.
    std::vector<XGlyphLayout> recorded = layouts;
    allStandard = true;
    for (const XGlyphLayout& l : recorded)
        if (l.type != XGlyphLayout::_STANDARD) allStandard = false;
    VOK::log().info("Mapping standard ASCII values");
    for (XGlyphLayout& l : recorded) l.resetMapping();
    // Must come before readConfig(), which takes the layout count from the recorded layouts;
    // addSheet() also finds types and AUTO sources there.
    XGlyphLayout::setLayouts(std::move(recorded));

    VOK::log().taskStart("Loading fonts");
    fontFiles.clear();
    // The listing has to exist before readConfig(), because addSheet() refuses an image that is
    // not in it.
    if (XResourceMgr::instance() != nullptr) XResourceMgr::instance()->list(folder, "png", fontFiles);
    if (fontFiles.empty()) VOK::log().fatal("No fonts found in " + quoted(folder), kContext);
    readConfig();
    if (sets.empty()) VOK::log().fatal("Unable to load any fonts", kContext);
    computePreferred();
    VOK::log().taskEnd();
}

void XFonts::readConfig() {
    const std::string path = folder + "/_config.zt";
    PhysFScpp::ifstream in(path);
    if (!in.is_open()) VOK::log().fatal("Unable to open config file (" + path + ")", kContext);
    const std::size_t layoutCount = XGlyphLayout::layouts().size();
    // A full line holds the name, 3 values per layout, the UTF-8 file, the mirror file and the
    // availability flag: 2 layouts need 3 * 2 + 4 = 10 values. The sum is never 2, so a line of
    // two values can only be a scaled set.
    const std::size_t setValues = 3 * layoutCount + 4;
    bool firstSetLine = true;
    // Sets left out for the desktop's size: a scaled set built on one of them is left out too, which
    // says something about the desktop, not about the configuration.
    std::vector<std::string> droppedForSize;
    auto wasDropped = [&droppedForSize](const std::string& setName) {
        return std::find(droppedForSize.begin(), droppedForSize.end(), setName) != droppedForSize.end();
    };
    std::string line;
    std::vector<std::string> values;
    while (readLine(in, line)) {
        if (line.empty() || line[0] == '/') continue;
        values.clear();
        breakLinePlain(line, values);
        if (values.empty()) continue;
        if (values.size() == 2) {
            const std::string& spec = values[1];
            if (sets.empty())
                VOK::log().fatal("Default font cannot be autoscaled (" + quoted(spec) + ")", kContext);
            // "(" source "*" digit ")"
            const std::string inner = spec.size() >= 2 ? spec.substr(1, spec.size() - 2) : std::string();
            // "(abc*2)" becomes "abc*2" without its brackets; the last character gives factor 2,
            // and dropping two characters leaves the source name "abc".
            const int factor = inner.empty() ? 0 : digitValue(inner.back());
            const std::string sourceName =
                inner.size() >= 2 ? inner.substr(0, inner.size() - 2) : std::string();
            // Only sets loaded so far are searched, so a scaled set must stand below its source in
            // the file.
            const int source = findSet(sourceName);
            if (source < 0 && wasDropped(sourceName)) {
                VOK::log().info("[font set ignored: " + values[0] + "] (scaled from " + sourceName +
                                ", whose resolution exceeds desktop)");
                // Recorded in turn, so that a set scaled from this one is ignored for the same
                // reason.
                droppedForSize.push_back(values[0]);
                continue;
            }
            if (source < 0) {
                VOK::log().error("Unable to find scaled font source: " + quoted(sourceName), kContext);
                continue;
            }
            auto set = std::make_unique<XFontSet>(*this);
            if (!set->initAutoscaled(values[0], *sets[static_cast<std::size_t>(source)], factor, filter,
                                     static_cast<int>(layoutCount))) {
                if (set->droppedForSize) {
                    droppedForSize.push_back(values[0]);
                } else {
                    VOK::log().error("Unable to load font set " + quoted(values[0]), kContext);
                }
                continue;
            }
            sets.push_back(std::move(set));
            continue;
        }
        if (values.size() != setValues) {
            VOK::log().fatal("Incorrect font config data count in line: " + quoted(line), kContext);
        }
        const std::string setName = values[0];
        const bool first = firstSetLine;
        firstSetLine = false;
        // The first full line is the default set: neither its availability flag nor the height
        // test can leave it out.
        if (!first) {
            if (toInt(values.back()) == 0) {
                VOK::log().info("[font set skipped: " + setName + "] (unavailable)");
                continue;
            }
            // Testing the height in the image name avoids loading a sheet that is too tall. Width
            // is not tested here; desktopCheck() covers both once the sheet is known.
            if (filter == FILTER_DROP &&
                static_cast<long long>(heightFromName(values[1])) * windowRows > desktopHeight) {
                VOK::log().info("[font set ignored: " + setName + "] (resolution exceeds desktop)");
                droppedForSize.push_back(setName);
                continue;
            }
        }
        // Name and flag are cut off, so with 2 layouts 8 of the 10 values go to init(), which
        // takes the companion files from the back.
        std::vector<std::string> setData(values.begin() + 1, values.end() - 1);
        auto set = std::make_unique<XFontSet>(*this);
        set->isDefault = first;
        if (!set->init(setName, std::move(setData))) {
            if (sets.empty()) {
                VOK::log().fatal("Unable to load default font set (" + setName +
                                     ") (or any font sets if this is not the intended default)",
                                 kContext);
            }
            if (set->droppedForSize) {
                droppedForSize.push_back(setName);
            } else {
                VOK::log().error("Unable to load font set " + quoted(setName), kContext);
            }
            continue;
        }
        sets.push_back(std::move(set));
    }
}

void XFonts::computePreferred() {
    preferredWindow = -1;
    preferredFullscreen = -1;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const XFontSet& s = *sets[i];
        if (s.unavailable) continue;
        const long long needed = static_cast<long long>(s.glyphHeight) * windowRows;
        // The first available set is taken whatever its height. A later one replaces it only if it
        // is taller and its window stays below the desktop height; equal heights keep the earlier
        // set.
        if (preferredWindow < 0 ||
            (s.glyphHeight > sets[static_cast<std::size_t>(preferredWindow)]->glyphHeight &&
             needed < desktopHeight)) {
            preferredWindow = static_cast<int>(i);
        }
        // Full screen may use the whole height: 18 pixels times 60 rows is 1080, which passes here
        // on a desktop 1080 high but not in the window test. If no set fits, the index stays -1
        // and the name empty.
        if (needed <= desktopHeight &&
            (preferredFullscreen < 0 ||
             s.glyphHeight > sets[static_cast<std::size_t>(preferredFullscreen)]->glyphHeight)) {
            preferredFullscreen = static_cast<int>(i);
        }
    }
    preferredWindowName = preferredWindow >= 0 ? sets[static_cast<std::size_t>(preferredWindow)]->name : "";
    preferredFullscreenName =
        preferredFullscreen >= 0 ? sets[static_cast<std::size_t>(preferredFullscreen)]->name : "";
}
