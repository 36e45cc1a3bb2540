/*
 * Finds the folder that holds the font configuration, then starts the engine's resource and font
 * objects over it without a window. executablePath() gives findDataFolder() a place to search
 * from, and the folder that returns is what loadConvertFonts() mounts. The steps in the loader
 * depend on their order: mount, check the configuration, load the sets, map glyphs, select a set.
 * The settings are written only after the last check has passed, so a failed call leaves them as
 * they were.
 */
#include "app/convert/ConvertData.h"

#include <physfs.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "app/document/GlyphMapping.h"
#include "app/io/ImageExport.h"
#include "engine/XFonts.h"
#include "engine/XGlyphLayout.h"
#include "engine/XResourceMgr.h"

#ifndef VELMORA_INSTALL_DATA
#define VELMORA_INSTALL_DATA ""
#endif

namespace {

namespace fs = std::filesystem;

constexpr char kFontFolder[] = "data/fonts";
constexpr char kFontConfig[] = "data/fonts/_config.zt";

// The error_code overload makes a missing or unreadable folder count as "no" instead of throwing,
// so candidates can be probed freely.
bool holdsFonts(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / "fonts" / "_config.zt", ec);
}

}  // namespace

std::string executablePath() {
    char buffer[PATH_MAX];
    // readlink() adds no terminating zero, so the string below is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string findDataFolder(const std::string& option, const std::string& executable, std::string& failure) {
    std::error_code ec;
    // An explicit option is final: if neither it nor its "data" subfolder holds the fonts, the
    // search fails and the default places are not tried.
    if (!option.empty()) {
        const fs::path given(option);
        if (holdsFonts(given)) return fs::absolute(given, ec).string();
        if (holdsFonts(given / "data")) return fs::absolute(given / "data", ec).string();
        failure = "no font configuration (fonts/_config.zt) in " + option;
        return "";
    }
    std::vector<fs::path> candidates;
    if (!executable.empty()) {
        const fs::path folder = fs::path(executable).parent_path();
        candidates.push_back(folder / "data");
        candidates.push_back(folder / ".." / "lib" / "velmora" / "data");
    }
    if (*VELMORA_INSTALL_DATA != '\0') candidates.emplace_back(VELMORA_INSTALL_DATA);
    // The first hit wins. For /opt/x/bin/velmora-convert the second candidate is
    // /opt/x/bin/../lib/velmora/data, returned as /opt/x/lib/velmora/data.
    for (const fs::path& c : candidates) {
        if (holdsFonts(c)) return fs::weakly_canonical(c, ec).string();
    }
    failure = "no data folder found beside the program or in the installed location; name it with --data DIR";
    return "";
}

bool loadConvertFonts(const std::string& dataFolder, const std::string& fontName, bool txtOutputUTF8,
                      ConvertSettings& settings, std::string& failure) {
    // The resource manager lives until the process ends, as in the editor.
    const std::string base = "-basedir:" + dataFolder + "/";
    const char* argv[] = {"velmora-convert", base.c_str()};
    static std::unique_ptr<XResourceMgr> resources;
    resources = std::make_unique<XResourceMgr>(2, argv, "", "");
    // The data folder may have any name; the font registry reads it as "data".
    if (PHYSFS_mount(dataFolder.c_str(), "data", 0) == 0) {
        failure = "cannot read the data folder " + dataFolder;
        return false;
    }
    const int artRows = checkFontConfig(kFontConfig, 16);
    // Static because its address goes to setInstance() below and must stay valid after this
    // function returns.
    static XFonts fonts;
    fonts.folder = kFontFolder;
    fonts.keyOverride = XColor(1, 1, 1);
    // No desktop: every set is kept, whatever its glyph size.
    fonts.filter = XFonts::FILTER_KEEP;
    XFonts::setInstance(&fonts);
    fonts.loadFonts({XGlyphLayout(XGlyphLayout::_STANDARD, 16, 16),
                     XGlyphLayout(XGlyphLayout::_STANDARD, 16, artRows)});
    mapFontGlyphs(false);
    int index = 0;
    if (!fontName.empty()) {
        index = fonts.findSet(fontName);
        if (index < 0) {
            std::string names;
            for (const auto& set : fonts.sets) names += (names.empty() ? "" : ", ") + set->name;
            failure = "unknown font set " + fontName + " (the sets are: " + names + ")";
            return false;
        }
    }
    // Must come before the next line, which reads the current set.
    fonts.makeCurrent(index);
    settings.text = textExportSettings(fonts.currentSet(), txtOutputUTF8);
    // Sixteen glyphs to a row: 16 rows give 256 glyphs, 32 rows give 512.
    settings.glyphCount = 16 * artRows;
    return true;
}
