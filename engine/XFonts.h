// XFonts: the engine's font registry: the glyph layouts, every prepared sheet, the font sets in
// configuration order (the first is the default) and the current set, read from the font folder's
// "_config.zt" through the virtual file system.
// Owns the sheets and the sets; one instance per process, owned by the engine (tests may make their own
// and install it with setInstance).
// Errors: configuration problems that leave no usable default are FATAL through the log; a broken later
// set is dropped with an ERROR and loading goes on.
// Threading: main thread only.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "engine/XColor.h"
#include "engine/XFontData.h"
#include "engine/XFontSet.h"
#include "engine/XGlyphLayout.h"

class XFonts {
public:
    enum Filter : int { FILTER_DROP = 0, FILTER_MARK = 1, FILTER_KEEP = 2 };
    // The largest window a set may make, whatever the filter: a screen surface of this size is
    // 256 MiB; beyond it the surface's own size arithmetic is no longer safe.
    static constexpr std::int64_t kMaxWindowSide = 16384;        // pixels
    static constexpr std::int64_t kMaxWindowPixels = 1LL << 26;  // pixels

    XFonts();
    ~XFonts();

    static XFonts* instance();
    static void setInstance(XFonts* fonts);

    // Records the layouts (validated, mapped to the standard ASCII placement) and loads every set.
    void loadFonts(const std::vector<XGlyphLayout>& layouts);
    // Makes a set current and generates its scaled sheets; false for an index outside the list.
    bool makeCurrent(int index);
    // Recomputes the preferred window and full-screen sets from the desktop height.
    void computePreferred();

    // Sheets registered under (name, factor, layout), or nullptr.
    XFontData* findData(const std::string& dataName, int factor, int layoutIndex) const;
    XFontData* addData();
    XFontData* adoptData(std::unique_ptr<XFontData> sheet);
    // Whether a set of this glyph size fits the desktop; applies the filter (may mark the set).
    bool desktopCheck(XFontSet& set, int w, int h, int filterValue) const;
    // Whether a set of this glyph size stays within the largest window (ERROR naming the set if not).
    bool windowAllowed(const XFontSet& set, int w, int h) const;
    bool isListedFile(const std::string& file) const;
    // Reads the set lines of a font configuration (path names it in messages) into the sets, with the
    // layouts already recorded and fontFiles listed; loadFonts() hands it the folder's "_config.zt".
    void readConfig(std::istream& in, const std::string& path);

    const XFontSet* currentSet() const {
        return current >= 0 ? sets[static_cast<std::size_t>(current)].get() : nullptr;
    }
    int glyphWidth() const { return currentSet() != nullptr ? currentSet()->glyphWidth : fallbackWidth; }
    int glyphHeight() const { return currentSet() != nullptr ? currentSet()->glyphHeight : fallbackHeight; }
    XFontData* currentSheet(int layoutIndex) const;
    int findSet(const std::string& setName) const;

    // Settings, given by the engine before loadFonts().
    std::string folder = "data/fonts";  // font folder on the virtual file system
    XColor keyOverride{1, 1, 1};        // fontKeyColorOverride; 1,1,1 = use each sheet's top-left pixel
    int filter = FILTER_DROP;           // 0 drop sets too big for the desktop, 1 mark, 2 keep
    int desktopWidth = 0;               // pixels
    int desktopHeight = 0;              // pixels
    int windowColumns = 0;              // base cells of the root console
    int windowRows = 0;                 // base cells of the root console
    int fallbackWidth = 6;              // pixels per cell while no set is current
    int fallbackHeight = 12;

    std::vector<std::unique_ptr<XFontData>> data;
    std::vector<std::unique_ptr<XFontSet>> sets;
    std::vector<std::string> fontFiles;  // "png" files listed in the folder
    int current = -1;
    bool allStandard = true;
    int preferredWindow = -1;
    int preferredFullscreen = -1;
    std::string preferredWindowName;
    std::string preferredFullscreenName;

private:
    void validateLayouts(const std::vector<XGlyphLayout>& layouts);
    void readConfig();
};
